// Damaged packs are left out cleanly: no crash, no huge allocation, and the
// program goes on without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "GameEngine/frame/files/ByteOrder.h"
#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Exception.h"
#include "common/IFaceHolder.h"
#include "resources/CipherCode.h"
#include "tests/frame/files/GameFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
const uint8_t* Key() { return resources::kCipherCode; }

// A base file from a data area, an index blob and the closing records.
Bytes BaseFile(const Bytes& data, const Bytes& blob, uint32_t announcedLength) {
    Bytes f = data;
    f.insert(f.end(), blob.begin(), blob.end());
    uint8_t rec[16];
    FileHeaderRecord{kFourCCPidx, announcedLength}.Serialize(rec);
    f.insert(f.end(), rec, rec + 16);
    FileHeaderRecord::PackTrailer().Serialize(rec);
    f.insert(f.end(), rec, rec + 16);
    return f;
}

Bytes BaseFile(const Bytes& data, const Bytes& blob) { return BaseFile(data, blob, uint32_t(blob.size())); }

PACKFILE::IndexEntry GoodEntry() {
    PACKFILE::IndexEntry e;
    e.name = u"a.txt";
    e.offset = 0;
    e.storedSize = 10;
    e.unpackedSize = 10;
    return e;
}

Bytes Blob(const std::vector<PACKFILE::IndexEntry>& entries) {
    return PACKFILE::PackIndexBlob(PACKFILE::EncodeIndexEntries(entries), Key(), 16);
}

struct CorruptCase {
    const char* what;
    std::function<Bytes()> make;
};

class PackCorruptTest : public ::testing::TestWithParam<CorruptCase> {
protected:
    GameFolder game;
};

TEST_P(PackCorruptTest, IsLeftOutWithoutCrashing) {
    game.WriteFile("Packs/Ini.GPK", GetParam().make());
    EXPECT_FALSE(OpenPatchFile(u"Ini"));
    EXPECT_EQ(FindPackSet(u"Ini"), nullptr);
    // Files of that pack are then looked for as loose files only.
    game.WriteFile("Ini/a.txt", GameFolder::Bytes("loose"));
    IFaceHolder<IFile> f;
    f.Attach(OpenGameFile(u"Ini/a.txt"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 5u);
}

const Bytes kData(10, 'd');

INSTANTIATE_TEST_SUITE_P(
    Damage, PackCorruptTest,
    ::testing::Values(
        CorruptCase{"empty file", [] { return Bytes{}; }},
        CorruptCase{"bad trailer",
                    [] {
                        Bytes f = BaseFile(kData, Blob({GoodEntry()}));
                        f[f.size() - 1] = 'X';
                        return f;
                    }},
        CorruptCase{"no index record",
                    [] {
                        Bytes f = BaseFile(kData, Blob({GoodEntry()}));
                        f[f.size() - 32] = 'X';
                        return f;
                    }},
        CorruptCase{"wrong key",
                    [] {
                        uint8_t other[16] = {1, 2, 3};
                        return BaseFile(kData, PACKFILE::PackIndexBlob(PACKFILE::EncodeIndexEntries({GoodEntry()}),
                                                                        other, 16));
                    }},
        CorruptCase{"index inflating to the wrong size",
                    [] {
                        Bytes blob = Blob({GoodEntry()});
                        // U is the first word of the unscrambled blob.
                        PACKFILE::ScrambleIndex(blob.data(), blob.size(), Key(), 16);
                        StoreU32LE(blob.data(), LoadU32LE(blob.data()) + 1);
                        PACKFILE::ScrambleIndex(blob.data(), blob.size(), Key(), 16);
                        return BaseFile(kData, blob);
                    }},
        CorruptCase{"huge announced index size",
                    [] {
                        Bytes blob = Blob({GoodEntry()});
                        PACKFILE::ScrambleIndex(blob.data(), blob.size(), Key(), 16);
                        StoreU32LE(blob.data(), 0xFFFFFFF0u);
                        PACKFILE::ScrambleIndex(blob.data(), blob.size(), Key(), 16);
                        return BaseFile(kData, blob);
                    }},
        CorruptCase{"index length beyond the file",
                    [] {
                        Bytes blob = Blob({GoodEntry()});
                        return BaseFile(kData, blob, uint32_t(blob.size() + kData.size() + 1));
                    }},
        CorruptCase{"index length of 0xFFFFFFFF", [] { return BaseFile(kData, Blob({GoodEntry()}), 0xFFFFFFFFu); }},
        CorruptCase{"entry beyond the data",
                    [] {
                        auto e = GoodEntry();
                        e.offset = 5;
                        return BaseFile(kData, Blob({e}));
                    }},
        CorruptCase{"entry at a 4 GiB offset",
                    [] {
                        auto e = GoodEntry();
                        e.offset = 0xFFFFFFF0u;
                        return BaseFile(kData, Blob({e}));
                    }},
        CorruptCase{"prefix longer than the entry",
                    [] {
                        auto e = GoodEntry();
                        e.storedSize = 2;
                        e.prefix = {1, 2, 3};
                        return BaseFile(kData, Blob({e}));
                    }},
        CorruptCase{"part number above 15",
                    [] {
                        auto e = GoodEntry();
                        e.part = 16;
                        return BaseFile(kData, Blob({e}));
                    }},
        CorruptCase{"compressed entry claiming a huge size",
                    [] {
                        auto e = GoodEntry();
                        e.compression = kFourCCDflt;
                        e.unpackedSize = 0xFFFFFFFFu;
                        return BaseFile(kData, Blob({e}));
                    }},
        CorruptCase{"entry cut off inside the index",
                    [] {
                        Bytes idx = PACKFILE::EncodeIndexEntries({GoodEntry()});
                        idx.resize(idx.size() - 6);
                        return BaseFile(kData, PACKFILE::PackIndexBlob(idx, Key(), 16));
                    }}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) {
        std::string s = info.param.what;
        for (auto& c : s)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    });

TEST(PackPartDamage, AnEntryBeyondItsPartFileDoesNotOpen) {
    GameFolder game;
    game.WritePack("Packs/Voice00.GPK", {Entry(u"v.ogg", GameFolder::Noise(4000, 1), packbuilder::Storage::Raw, 0, 3),
                                         Entry(u"w.ogg", GameFolder::Bytes("fine"))});
    std::filesystem::resize_file(game.Local() + "Voice00.GPK3", 1000);
    // Still a part file as far as its closing record goes.
    {
        std::ofstream f(game.Local() + "Voice00.GPK3", std::ios::binary | std::ios::app);
        uint8_t rec[16];
        FileHeaderRecord::PackTrailer().Serialize(rec);
        f.write(reinterpret_cast<char*>(rec), 16);
    }
    ASSERT_TRUE(OpenPatchFile(u"Voice00"));
    IFaceHolder<IFile> bad, good;
    bad.Attach(OpenGameFile(u"Voice00/v.ogg"));
    good.Attach(OpenGameFile(u"Voice00/w.ogg"));
    EXPECT_FALSE(bad);
    EXPECT_TRUE(good);
}

TEST(PackIndexFormat, HashKeysAndHeaderRecords) {
    EXPECT_EQ(PACKFILE::HashFileName(u""), 0);
    EXPECT_EQ(PACKFILE::HashFileName(u"A"), uint16_t(0x41 * 16 + 1));
    // The sum is kept to 16 bits before the multiplication.
    std::u16string big(2, char16_t(0x9000));
    EXPECT_EQ(PACKFILE::HashFileName(big), uint16_t(uint16_t(0x12000) * 16 + 2));

    uint8_t rec[16];
    FileHeaderRecord{kFourCCPidx, 0x12345678}.Serialize(rec);
    EXPECT_EQ(0, memcmp(rec, "CRVFile0PIDX\x78\x56\x34\x12", 16));
    EXPECT_EQ(FileHeaderRecord::Parse(rec).value, 0x12345678u);
    rec[7] = '1';
    EXPECT_THROW(FileHeaderRecord::Parse(rec), NotCorvaneFileHeaderException);
    EXPECT_EQ(FourCC("DFLT").code, 0x544C4644u);
    EXPECT_TRUE(FourCC(0u).IsEmpty());
    EXPECT_TRUE(kFourCCNone.IsEmpty());
}

}  // namespace
