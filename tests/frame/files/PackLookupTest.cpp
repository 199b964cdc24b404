// Opening game files by path: packs, parts, patches, the two pack folders, loose
// files, letter case and names from data that are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackNameTable.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "tests/frame/files/GameFolder.h"

using packbuilder::Storage;

namespace {

std::vector<uint8_t> ReadAll(IFile* f) {
    std::vector<uint8_t> out(size_t(f->GetSize()));
    EXPECT_EQ(f->Read(out.data(), uint32_t(out.size())), out.size());
    return out;
}

// Contents of a file opened by path, or "<none>".
std::string Contents(const char16_t* path) {
    IFaceHolder<IFile> f;
    f.Attach(OpenGameFile(path));
    if (!f) return "<none>";
    auto bytes = ReadAll(f.Get());
    return std::string(bytes.begin(), bytes.end());
}

class PackLookupTest : public ::testing::Test {
protected:
    GameFolder game;
};

TEST_F(PackLookupTest, PackAndEntryNamesMatchInAnyLetterCase) {
    // The pack files on disk are spelled in lower case; data names them otherwise.
    game.WritePack("Packs/ini.gpk", {Entry(u"FILMEngine.ini", GameFolder::Bytes("engine"))});
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    EXPECT_EQ(Contents(u"Ini/FILMEngine.ini"), "engine");
    EXPECT_EQ(Contents(u"INI/filmengine.INI"), "engine");
    EXPECT_EQ(Contents(u"ini\\FilmEngine.ini"), "engine");
    EXPECT_EQ(Contents(u"Ini/Missing.ini"), "<none>");
    EXPECT_EQ(Contents(u"Other/FILMEngine.ini"), "<none>");
}

TEST_F(PackLookupTest, NonAsciiSmallLettersAreStoredUnfoldedSoTheLookupMissesThem) {
    game.WritePack("Packs/Ini.GPK", {Entry(u"caf\u00e9.txt", GameFolder::Bytes("small")),
                                     Entry(u"CAF\u00c9S.txt", GameFolder::Bytes("capital"))});
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    EXPECT_EQ(Contents(u"Ini/caf\u00e9.txt"), "<none>");
    EXPECT_EQ(Contents(u"Ini/CAF\u00c9.TXT"), "<none>");
    EXPECT_EQ(Contents(u"Ini/caf\u00e9s.txt"), "capital");
}

TEST_F(PackLookupTest, HighestPatchWinsOverLowerPatchesAndTheBase) {
    game.WritePack("Packs/Script.GPK", {Entry(u"a.tcs", GameFolder::Bytes("base a")),
                                        Entry(u"b.tcs", GameFolder::Bytes("base b"))});
    game.WritePack("Packs/Script.GPK.001", {Entry(u"a.tcs", GameFolder::Bytes("patch 1 a")),
                                            Entry(u"c.tcs", GameFolder::Bytes("patch 1 c"))});
    game.WritePack("Packs/script.gpk.003", {Entry(u"a.tcs", GameFolder::Bytes("patch 3 a"))});
    ASSERT_TRUE(OpenPatchFile(u"Script"));
    ASSERT_EQ(FindPackSet(u"script")->GetPatches().size(), 2u);
    EXPECT_EQ(Contents(u"Script/a.tcs"), "patch 3 a");
    EXPECT_EQ(Contents(u"Script/b.tcs"), "base b");
    EXPECT_EQ(Contents(u"Script/c.tcs"), "patch 1 c");
}

// Names stored more than once (in any letter case) answer with the first entry
// in index order whose part file is there; without any, the name is missing.
TEST_F(PackLookupTest, ANameStoredMoreThanOnceAnswersTheFirstEntryWhosePartIsThere) {
    const std::vector<packbuilder::PackInput> entries = {
        Entry(u"d.txt", GameFolder::Bytes("first, part 1"), Storage::Raw, 0, 1),
        Entry(u"D.TXT", GameFolder::Bytes("second, base"), Storage::Raw, 0, 0),
        Entry(u"d.Txt", GameFolder::Bytes("third, part 2"), Storage::Raw, 0, 2),
        Entry(u"only1.txt", GameFolder::Bytes("only in part 1"), Storage::Raw, 0, 1),
    };
    struct Case {
        const char* removed;  // part files taken away before the pack opens
        const char* want;     // what "d.txt" reads
    } cases[] = {
        {"", "first, part 1"},
        {"1", "second, base"},
    };
    for (const auto& c : cases) {
        GameFolder folder;
        folder.WritePack("Packs/Dup.GPK", entries);
        for (const char* p = c.removed; *p; ++p) std::filesystem::remove(folder.Local() + "Dup.GPK" + *p);
        ASSERT_TRUE(OpenPatchFile(u"Dup"));
        EXPECT_EQ(Contents(u"Dup/d.txt"), c.want) << "without parts \"" << c.removed << "\"";
        EXPECT_EQ(Contents(u"Dup/D.TXT"), c.want);
        EXPECT_EQ(Contents(u"Dup/only1.txt"), *c.removed ? "<none>" : "only in part 1");
    }
}

// Names of one length whose units add up alike (the pack's 16-bit name key is
// the same for all of them) each find their own entry, and only a stored name
// is found.
TEST_F(PackLookupTest, AlikeNamesEachFindTheirOwnEntry) {
    std::vector<packbuilder::PackInput> entries;
    std::vector<std::u16string> names;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            // Every name holds the digits a, b, 9 - a and 9 - b: one sum for all.
            std::u16string name = u"v/";
            for (int d : {a, b, 9 - a, 9 - b}) name += char16_t(u'0' + d);
            name += u".ogg";
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            entries.push_back(Entry(name, GameFolder::Bytes("entry " + std::string(name.begin(), name.end()))));
        }
    game.WritePack("Packs/Voice00.GPK", entries);
    ASSERT_TRUE(OpenPatchFile(u"Voice00"));
    ASSERT_EQ(FindPackSet(u"Voice00")->GetBase().GetEntryCount(), names.size());
    for (const auto& name : names) {
        std::u16string upper = name;
        for (auto& c : upper)
            if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        EXPECT_EQ(Contents((u"Voice00/" + upper).c_str()), "entry " + std::string(name.begin(), name.end()));
    }
    // Never stored: one of the same length and sum, and one of another sum.
    EXPECT_EQ(Contents(u"Voice00/v/0288.ogg"), "<none>");
    EXPECT_EQ(Contents(u"Voice00/v/9999.ogg"), "<none>");
}

// Two names filed alike in the pack's name table (the same tag, the same first
// slot in any table of up to 1024 slots) each find their own entry, whichever
// was stored first.
TEST_F(PackLookupTest, NamesFiledAlikeEachFindTheirOwnEntry) {
    const std::u16string a = u"SCENE3934839.PNG", b = u"SCENE7470584.PNG";
    const uint64_t ha = PACKFILE::PackNameTable::Hash(a), hb = PACKFILE::PackNameTable::Hash(b);
    ASSERT_EQ(ha >> 32, hb >> 32) << "the names must share their tag";
    ASSERT_EQ(ha & 1023, hb & 1023) << "and their first slot";
    ASSERT_NE(ha, hb);
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "a stored first" : "b stored first");
        std::vector<packbuilder::PackInput> entries = {Entry(u"Scene3934839.png", GameFolder::Bytes("a")),
                                                       Entry(u"Scene7470584.png", GameFolder::Bytes("b"))};
        if (!aFirst) std::swap(entries[0], entries[1]);
        GameFolder folder;
        folder.WritePack("Packs/Event00.GPK", entries);
        ASSERT_TRUE(OpenPatchFile(u"Event00"));
        EXPECT_EQ(Contents(u"Event00/scene3934839.png"), "a");
        EXPECT_EQ(Contents(u"Event00/scene7470584.png"), "b");
        // A name of that tag never stored finds nothing.
        EXPECT_EQ(Contents(u"Event00/scene0000000.png"), "<none>");
    }
}

TEST_F(PackLookupTest, PartsAreFoundInEitherFolderPreferringTheLocalOne) {
    auto two = GameFolder::Noise(3000, 2), ten = GameFolder::Noise(5000, 10);
    game.WritePack("Packs/Event00.GPK", {Entry(u"base.png", GameFolder::Bytes("in base")),
                                         Entry(u"two.png", two, Storage::Raw, 7, 2),
                                         Entry(u"ten.png", ten, Storage::Deflate, 7, 10)});
    // Part 2 only in the second folder; part A in both, the local copy intact.
    std::filesystem::rename(game.Local() + "Event00.GPK2", game.Second() + "EVENT00.GPK2");
    std::filesystem::copy_file(game.Local() + "Event00.GPKA", game.Second() + "Event00.GPKA");
    {
        std::ofstream spoil(game.Second() + "Event00.GPKA", std::ios::binary | std::ios::in);
        spoil.write("XXXXXXXX", 8);
    }
    ASSERT_TRUE(OpenPatchFile(u"Event00"));
    const PackGroup& g = FindPackSet(u"Event00")->GetBase();
    EXPECT_EQ(g.GetLocalMask(), (1u << 0) | (1u << 10));
    EXPECT_EQ(g.GetSecondMask(), 1u << 2);
    EXPECT_EQ(Contents(u"Event00/base.png"), "in base");
    EXPECT_EQ(Contents(u"Event00/two.png"), std::string(two.begin(), two.end()));
    EXPECT_EQ(Contents(u"Event00/ten.png"), std::string(ten.begin(), ten.end()));
}

// Opening a pack finds its base file, its parts and its patches with their
// parts from one listing of each pack folder, not a search per file.
TEST_F(PackLookupTest, APackIsFoundFromOneListingOfEachPackFolder) {
    game.WritePack("Packs/Voice01.GPK", {Entry(u"a.ogg", GameFolder::Bytes("base a"), Storage::Raw, 0, 1),
                                         Entry(u"b.ogg", GameFolder::Bytes("base b"), Storage::Raw, 0, 3)});
    game.WritePack("Packs/voice01.gpk.002", {Entry(u"a.ogg", GameFolder::Bytes("patch a"), Storage::Raw, 0, 2)});
    game.WritePack("CD/Voice01.GPK.007", {Entry(u"c.ogg", GameFolder::Bytes("patch c"))});
    // The folders as a player's are: unchanged for a while. They are named
    // from inside the program folder, so that nothing above it is looked at.
    const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    for (const std::string& folder : {game.Root(), game.Local(), game.Second()})
        ::utimensat(AT_FDCWD, folder.c_str(), past, 0);
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(game.Root());
    ConfigureFileSystem({u".GPK", u"Packs/", u"CD/", false});
    // An earlier test's folders, gone now, may have had these folders' numbers
    // and the same time stamp, so their listings would pass for these.
    ForgetFolderListings();

    const uint64_t before = FolderListingsMade();
    ASSERT_TRUE(OpenPatchFile(u"Voice01"));
    // The two pack folders, and the program folder for other spellings of them.
    EXPECT_EQ(FolderListingsMade() - before, 3u);
    const PackFileSet* set = FindPackSet(u"Voice01");
    EXPECT_EQ(set->GetBase().GetLocalMask(), (1u << 0) | (1u << 1) | (1u << 3));
    ASSERT_EQ(set->GetPatches().size(), 2u);
    EXPECT_EQ(set->GetPatches()[0]->GetLocalMask(), (1u << 0) | (1u << 2));
    EXPECT_EQ(set->GetPatches()[1]->GetSecondMask(), 1u << 0);
    EXPECT_EQ(Contents(u"Voice01/a.ogg"), "patch a");
    EXPECT_EQ(Contents(u"Voice01/b.ogg"), "base b");
    EXPECT_EQ(Contents(u"Voice01/c.ogg"), "patch c");
    std::filesystem::current_path(was);
}

TEST_F(PackLookupTest, ABaseFileOnlyInTheSecondFolderIsUsed) {
    game.WritePack("CD/Bgm.GPK", {Entry(u"title.ogg", GameFolder::Bytes("music"))});
    ASSERT_TRUE(OpenPatchFile(u"Bgm"));
    EXPECT_EQ(Contents(u"BGM/Title.ogg"), "music");
}

TEST_F(PackLookupTest, UseLocalFileFirstDecidesBetweenLooseFileAndPack) {
    game.WritePack("Packs/Ini.GPK", {Entry(u"FILMEngine.ini", GameFolder::Bytes("from pack"))});
    game.WriteFile("ini/filmengine.ini", GameFolder::Bytes("loose"));
    game.WriteFile("Ini/OnlyLoose.ini", GameFolder::Bytes("only loose"));
    ASSERT_TRUE(OpenPatchFile(u"Ini"));
    EXPECT_EQ(Contents(u"Ini/FILMEngine.ini"), "from pack");
    EXPECT_EQ(Contents(u"Ini/OnlyLoose.ini"), "only loose");
    SetUseLocalFileFirst(true);
    EXPECT_EQ(Contents(u"Ini/FILMEngine.ini"), "loose");
    EXPECT_EQ(Contents(u"Ini/OnlyLoose.ini"), "only loose");
    SetUseLocalFileFirst(false);
}

TEST_F(PackLookupTest, LooseFilesWithAndWithoutAHeaderRecord) {
    auto text = GameFolder::Text(20000, 1);
    std::vector<uint8_t> dflt(16);
    FileHeaderRecord{kFourCCDflt, uint32_t(text.size())}.Serialize(dflt.data());
    uLongf n = compressBound(uLong(text.size()));
    std::vector<uint8_t> z(n);
    ASSERT_EQ(compress2(z.data(), &n, text.data(), uLong(text.size()), 6), Z_OK);
    dflt.insert(dflt.end(), z.begin(), z.begin() + std::ptrdiff_t(n));
    game.WriteFile("Data/packed.txt", dflt);
    game.WriteFile("Data/short.bin", GameFolder::Bytes("CRVFile0"));
    std::vector<uint8_t> tagged(16);
    FileHeaderRecord{FourCC("OGGV"), 1}.Serialize(tagged.data());
    tagged.push_back('!');
    game.WriteFile("Data/tagged.bin", tagged);
    // A DFLT header whose size is beyond any inflation is read raw, not allocated.
    std::vector<uint8_t> liar(16);
    FileHeaderRecord{kFourCCDflt, 0xFFFFFFF0u}.Serialize(liar.data());
    liar.insert(liar.end(), 10, 'z');
    game.WriteFile("Data/liar.bin", liar);

    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Contents(u"Data/packed.txt"), std::string(text.begin(), text.end()));
    EXPECT_EQ(Contents(u"Data/short.bin"), "CRVFile0");
    EXPECT_EQ(Contents(u"Data/tagged.bin"), "!");
    EXPECT_EQ(Contents(u"Data/liar.bin"), std::string(10, 'z'));
    EXPECT_EQ(Contents(u"Data/liar.bin"), std::string(10, 'z'));
    // Only the damaged one is named, once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The file " + game.Root() +
                  "/Data/liar.bin: it is damaged and does not unpack; its stored bytes are used as they are.\n");
    ForgetReportedFiles();
}

TEST_F(PackLookupTest, NamesFromDataCannotLeaveTheGame) {
    game.WriteFile("Ini/inside.ini", GameFolder::Bytes("inside"));
    game.WriteFile("Config.DAT", GameFolder::Bytes("settings"));
    for (const char16_t* bad : {u"/Config.DAT", u"\\Config.DAT", u"C:Config.DAT", u"../x", u"Ini/../Ini/inside.ini",
                                u"Ini\\..\\..\\etc\\passwd", u".."}) {
        EXPECT_EQ(Contents(bad), "<none>") << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
        IFaceHolder<IStreamFile> s;
        s.Attach(OpenStreamFile(bad, 0));
        EXPECT_FALSE(s);
        EXPECT_EQ(OpenFileReader(bad), nullptr);
    }
    EXPECT_EQ(Contents(u"Ini/inside.ini"), "inside");
    EXPECT_EQ(Contents(u"Ini/./inside.ini"), "inside");
    // Paths the program builds itself keep working.
    IFaceHolder<WritableFile> w;
    w.Assign(new WritableFile);
    ASSERT_TRUE(w->Open(u"/Config.DAT", 0));
    char buf[16] = {};
    EXPECT_EQ(w->Read(buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "settings");
}

TEST_F(PackLookupTest, PrefixedRawAndCompressedEntriesReadSeekAndStopAtTheEnd) {
    auto raw = GameFolder::Noise(1000, 3);
    auto text = GameFolder::Text(4000, 4);
    game.WritePack("Packs/Se00.GPK", {Entry(u"raw0", raw, Storage::Raw, 0), Entry(u"raw7", raw, Storage::Raw, 7),
                                      Entry(u"tiny", GameFolder::Bytes("abc"), Storage::Raw, 7),
                                      Entry(u"text7", text, Storage::Deflate, 7)});
    ASSERT_TRUE(OpenPatchFile(u"Se00"));
    struct Case {
        const char16_t* path;
        std::vector<uint8_t> data;
    } cases[] = {{u"Se00/raw0", raw}, {u"Se00/raw7", raw}, {u"Se00/tiny", GameFolder::Bytes("abc")},
                 {u"Se00/text7", text}};
    for (const auto& c : cases) {
        IFaceHolder<IFile> f;
        f.Attach(OpenGameFile(c.path));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->GetSize(), c.data.size());
        // Across the prefix boundary, then past the end.
        std::vector<uint8_t> buf(c.data.size() + 10);
        ASSERT_TRUE(f->Seek(2));
        EXPECT_EQ(f->Read(buf.data(), 3), std::min<size_t>(3, c.data.size() - 2));
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 1, c.data.begin() + 2));
        ASSERT_TRUE(f->Seek(1));
        EXPECT_EQ(f->Read(buf.data(), uint32_t(buf.size())), c.data.size() - 1);
        EXPECT_TRUE(std::equal(c.data.begin() + 1, c.data.end(), buf.begin()));
        EXPECT_EQ(f->Tell(), c.data.size());
        EXPECT_EQ(f->Read(buf.data(), 1), 0u);
        EXPECT_TRUE(f->SeekRelative(-1));
        EXPECT_EQ(f->Read(buf.data(), 5), 1u);
        EXPECT_FALSE(f->SeekRelative(-int64_t(c.data.size()) - 1));
    }
    // Two files of one entry keep their own positions.
    IFaceHolder<IFile> a, b;
    a.Attach(OpenGameFile(u"Se00/raw7"));
    b.Attach(OpenGameFile(u"se00/RAW7"));
    uint8_t x[10], y[4];
    a->Read(x, 10);
    b->Read(y, 4);
    EXPECT_EQ(a->Tell(), 10u);
    EXPECT_EQ(b->Tell(), 4u);
    EXPECT_EQ(0, memcmp(x, y, 4));
}

}  // namespace
