// Damaged packs: a pack whose index cannot be read is left out cleanly (no
// crash, no huge allocation, the program goes on without it); a damaged entry
// of a readable index is refused alone and the rest of the pack stays usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "GameEngine/frame/files/ByteOrder.h"
#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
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

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.what; }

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

// The same damage in a patch leaves out the patch alone: the base pack stays in
// use, with its own bytes.
TEST_P(PackCorruptTest, InAPatchLeavesTheBaseInUse) {
    game.WritePack("Packs/Ini.GPK", {Entry(u"a.txt", GameFolder::Bytes("base"))});
    game.WriteFile("Packs/Ini.GPK.000", GetParam().make());
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    IFaceHolder<IFile> f;
    f.Attach(OpenGameFile(u"Ini/a.txt"));
    ASSERT_TRUE(f);
    std::string s(size_t(f->GetSize()), '\0');
    s.resize(f->Read(s.data(), uint32_t(s.size())));
    EXPECT_EQ(s, "base");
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
        CorruptCase{"index length of 0xFFFFFFFF", [] { return BaseFile(kData, Blob({GoodEntry()}), 0xFFFFFFFFu); }}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) {
        std::string s = info.param.what;
        for (auto& c : s)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    });

// ---- Damaged entries ---------------------------------------------------------

// Three entries, "a.txt", "b.txt" (the one damaged) and "c.txt", each with ten
// bytes of data in the base file (or, for b.txt, in part 1 when it says so).
struct EntryDamage {
    const char* what;
    std::function<void(PACKFILE::IndexEntry&)> damage;  // to b.txt's entry
    std::function<void(Bytes&)> damageIndex;            // to the unpacked index
    bool inPart;     // b.txt lies in part file 1
    bool cutsIndex;  // the index cannot be read past b.txt: c.txt is lost too
    // Damage found only when b.txt is opened: the line that names it ("@" is
    // the pack folder), and what b.txt then reads as.
    std::string namedOnOpen = "";
    std::string bReads = "(none)";
    bool partMissing = false;
};

void PrintTo(const EntryDamage& c, std::ostream* os) { *os << c.what; }

EntryDamage BadEntry(const char* what, std::function<void(PACKFILE::IndexEntry&)> damage, bool inPart = false) {
    return {what, std::move(damage), [](Bytes&) {}, inPart, false};
}

EntryDamage CutIndex(const char* what, std::function<void(Bytes&)> damageIndex) {
    return {what, [](PACKFILE::IndexEntry&) {}, std::move(damageIndex), false, true};
}

EntryDamage FoundOnOpen(const char* what, std::function<void(PACKFILE::IndexEntry&)> damage, bool inPart,
                        std::string named, std::string bReads = "(none)", bool partMissing = false) {
    return {what, std::move(damage), [](Bytes&) {}, inPart, false, std::move(named), std::move(bReads), partMissing};
}

const char kBeyondPart[] =
    "The pack file @Ini.GPK1, entry Ini/b.txt: it is damaged (its data runs past the end of the file) and cannot be "
    "used.";

class PackEntryDamageTest : public ::testing::TestWithParam<EntryDamage> {
protected:
    void SetUp() override {
        previous = SetDebugSink([this](std::u16string_view line) { traces.push_back(WideToUtf8(line)); });
    }
    void TearDown() override { SetDebugSink(previous); }
    bool Traced(const std::string& text) const {
        for (const auto& t : traces)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Read(const char16_t* path) {
        IFaceHolder<IFile> f;
        f.Attach(OpenGameFile(path));
        if (!f) return "(none)";
        std::string s(size_t(f->GetSize()), '\0');
        s.resize(f->Read(s.data(), uint32_t(s.size())));
        return s;
    }

    GameFolder game;
    DebugSink previous;
    std::vector<std::string> traces;
};

TEST_P(PackEntryDamageTest, CostsOnlyThatEntry) {
    const EntryDamage& c = GetParam();
    std::vector<PACKFILE::IndexEntry> entries;
    Bytes data, part;
    const char* contents[] = {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc"};
    const char16_t* names[] = {u"a.txt", u"b.txt", u"c.txt"};
    for (int i = 0; i < 3; ++i) {
        PACKFILE::IndexEntry e;
        e.name = names[i];
        Bytes& into = (i == 1 && c.inPart) ? part : data;
        e.part = (i == 1 && c.inPart) ? 1 : 0;
        e.offset = uint32_t(into.size());
        e.storedSize = e.unpackedSize = 10;
        into.insert(into.end(), contents[i], contents[i] + 10);
        if (i == 1) c.damage(e);
        entries.push_back(e);
    }
    Bytes index = PACKFILE::EncodeIndexEntries(entries);
    c.damageIndex(index);
    game.WriteFile("Packs/Ini.GPK", BaseFile(data, PACKFILE::PackIndexBlob(index, Key(), 16)));
    if (c.inPart && !c.partMissing) {
        uint8_t rec[16];
        FileHeaderRecord::PackTrailer().Serialize(rec);
        part.insert(part.end(), rec, rec + 16);
        game.WriteFile("Packs/Ini.GPK1", part);
    }

    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    const std::string said = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(u"Ini/a.txt"), "aaaaaaaaaa");
    EXPECT_EQ(Read(u"Ini/b.txt"), c.bReads);
    EXPECT_EQ(Read(u"Ini/B.TXT"), c.bReads);
    EXPECT_EQ(Read(u"Ini/c.txt"), c.cutsIndex ? "(none)" : "cccccccccc");
    const std::string saidOnOpen = testing::internal::GetCapturedStderr();
    // The player is told which pack lost what, in one line, however often the
    // entry is asked for; the entry is named as it was first asked for.
    const std::string pack = "meridalune: The pack " + game.Root() + "/Packs/Ini.GPK is damaged: ";
    if (!c.namedOnOpen.empty()) {
        std::string named = c.namedOnOpen;
        named.replace(named.find('@'), 1, game.Root() + "/Packs/");
        EXPECT_EQ(said, "");
        EXPECT_EQ(saidOnOpen, "meridalune: " + named + "\n");
    } else if (c.cutsIndex) {
        EXPECT_TRUE(Traced("the pack index ends inside an entry; the entries before it (1) are kept"));
        EXPECT_EQ(said, pack + "its index ends inside an entry; the 1 entries before it are used.\n");
    } else if (!c.inPart) {
        EXPECT_TRUE(Traced("pack entry b.txt refused"));
        EXPECT_EQ(said.rfind(pack + "1 of its entries cannot be used and are left out, the first b.txt (", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    ForgetReportedFiles();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PackEntryDamageTest,
    ::testing::Values(
        BadEntry("data beyond the base file", [](auto& e) { e.offset = 25; }),
        BadEntry("stored size too big", [](auto& e) { e.storedSize = e.unpackedSize = 1000; }),
        BadEntry("offset 0xFFFFFFFF", [](auto& e) { e.offset = 0xFFFFFFFFu; }),
        BadEntry("part 16", [](auto& e) { e.part = 16; }),
        BadEntry("prefix longer than the stored size",
                 [](auto& e) {
                     e.storedSize = 2;
                     e.prefix = {'b', 'b', 'b'};
                 }),
        BadEntry("unpacked size 0x7FFFFFFF",
                 [](auto& e) {
                     e.compression = kFourCCDflt;
                     e.unpackedSize = 0x7FFFFFFFu;
                 }),
        CutIndex("cut last entry",
                 [](Bytes& index) {
                     // Drop c.txt and the end entry, then cut b.txt short.
                     index.resize(index.size() - 2 - (2 + 10 + 23) - 6);
                 }),
        CutIndex("name length past the index",
                 [](Bytes& index) {
                     // b.txt's name length claims more units than the index holds.
                     StoreU16LE(index.data() + 2 + 10 + 23, 0x7FFF);
                 }),
        // The same damage in a part file is found when the entry is opened.
        FoundOnOpen("offset 0xFFFFFFFF in a part file", [](auto& e) { e.offset = 0xFFFFFFFFu; }, true, kBeyondPart),
        FoundOnOpen("stored size too big in a part file", [](auto& e) { e.storedSize = e.unpackedSize = 1000; },
                    true, kBeyondPart),
        FoundOnOpen("part file missing", [](auto&) {}, true,
                    "The pack @Ini.GPK is damaged: its entry b.txt lies in the part file Ini.GPK1, which is missing.",
                    "(none)", true),
        // Said to be compressed, but no zlib stream: delivered as stored.
        FoundOnOpen("compressed entry that does not unpack", [](auto& e) { e.compression = kFourCCDflt; }, false,
                    "The pack file @Ini.GPK, entry Ini/b.txt: it is damaged and does not unpack; its stored bytes are "
                    "used as they are.",
                    "bbbbbbbbbb")),
    [](const ::testing::TestParamInfo<EntryDamage>& info) {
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

// An index that refuses entries and then ends inside one: the one line that
// names the pack tells both, with the first entry refused.
TEST(PackIndexDamage, ACutIndexStillNamesTheEntriesItRefused) {
    GameFolder game;
    std::vector<PACKFILE::IndexEntry> entries;
    Bytes data;
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt", u"d.txt"}) {
        PACKFILE::IndexEntry e;
        e.name = name;
        e.offset = uint32_t(data.size());
        e.storedSize = e.unpackedSize = 10;
        data.insert(data.end(), 10, 'x');
        entries.push_back(e);
    }
    entries[1].part = 16;
    entries[2].prefix = {'x', 'x', 'x'};
    entries[2].storedSize = 2;
    Bytes index = PACKFILE::EncodeIndexEntries(entries);
    index.resize(index.size() - 2 - 6);  // no end entry, and d.txt cut short
    game.WriteFile("Packs/Ini.GPK", BaseFile(data, PACKFILE::PackIndexBlob(index, Key(), 16)));

    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The pack " + game.Root() +
                  "/Packs/Ini.GPK is damaged: its index ends inside an entry, and 2 of the entries before it cannot "
                  "be used and are left out, the first b.txt (part number above 15); the other 1 entries are used.\n");
    ForgetReportedFiles();
}

}  // namespace
