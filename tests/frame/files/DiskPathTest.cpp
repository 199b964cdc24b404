// Finding names whatever their letter case: which spelling is found, and that
// the kept folder listings never change an answer when files come and go,
// whether the program itself or something else changes them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/files/FileHandle.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Text.h"
#include "tests/frame/system/TempDir.h"

namespace fs = std::filesystem;

namespace {

class DiskPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Ok()); }

    // Creates the files (and their folders) below the root.
    void Make(const std::vector<std::string>& files) const {
        for (const auto& f : files) {
            fs::create_directories((fs::path(root) / f).parent_path());
            std::ofstream(root + "/" + f) << f;
        }
    }
    // Gives every folder below the root (and the root) a change time a minute
    // back, as folders have that nobody has touched for a while.
    void Settle() const {
        const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, root.c_str(), past, 0);
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory()) ::utimensat(AT_FDCWD, e.path().c_str(), past, 0);
    }
    // What a lookup finds, relative to the root ("<none>" when nothing).
    std::string Find(const std::string& relative) const {
        auto p = FindPathNoCase(root + "/" + relative);
        return p ? p->substr(root.size() + 1) : "<none>";
    }

    TempDir folder;
    const std::string& root = folder.Path();
};

TEST_F(DiskPathTest, TheSpellingFoundForEachName) {
    Make({"Ini/Engine.ini", "Ini/engine.INI", "Ini/ENGINE.ini", "ini/only-lower.txt", "Data/Sub/deep.bin",
          "data/sub/other.bin", "Save/x.dat"});
    Settle();
    struct Case {
        const char* lookup;
        const char* found;
    } cases[] = {
        {"Ini/Engine.ini", "Ini/Engine.ini"},          // as spelled
        {"Ini/engine.ini", "Ini/ENGINE.ini"},          // the smallest spelling in byte order
        {"INI/ENGINE.INI", "Ini/ENGINE.ini"},
        {"Ini/only-lower.txt", "ini/only-lower.txt"},  // the other spelling of the folder is searched too
        {"DATA/SUB/OTHER.BIN", "data/sub/other.bin"},
        {"data/SUB/Deep.bin", "Data/Sub/deep.bin"},
        {"save", "Save"},
        {"Save/missing.dat", "<none>"},
        {"Nowhere/x.dat", "<none>"},
        {"Ini/./engine.ini", "Ini/./ENGINE.ini"},
    };
    // Twice: the second round answers from the kept listings.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) EXPECT_EQ(Find(c.lookup), c.found) << c.lookup << ", round " << round;
}

// Above the deepest folder that exists as spelled, the other spellings of the
// folders are searched when nothing is found below it.
TEST_F(DiskPathTest, OtherSpellingsOfTheFoldersAboveAreSearchedLast) {
    Make({"Game/Packs/a.gpk", "game/Packs/b.gpk", "game/packs/c.gpk", "GAME/Packs/c.gpk"});
    Settle();
    EXPECT_EQ(Find("Game/Packs/A.GPK"), "Game/Packs/a.gpk");
    EXPECT_EQ(Find("Game/Packs/b.gpk"), "game/Packs/b.gpk");
    // "GAME" sorts before "game": its spelling is tried first.
    EXPECT_EQ(Find("Game/Packs/c.gpk"), "GAME/Packs/c.gpk");
    EXPECT_EQ(Find("Game/Packs/d.gpk"), "<none>");
}

// Names that come and go between lookups are seen at the next lookup, whoever
// changes them: the program (its writes drop the kept listing) or something
// else (the folder's change time gives it away).
TEST_F(DiskPathTest, ChangesBetweenLookupsAreSeen) {
    Make({"Save/keep.dat"});
    Settle();
    const std::string save = root + "/Save/";
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* lookup;
        const char* found;
    } steps[] = {
        {"a miss first", [] {}, "save/NEW.DAT", "<none>"},
        {"created by the program after the miss",
         [&] {
             FileHandle f;
             ASSERT_TRUE(f.Open(Utf8ToWide(save + "New.dat").c_str(), FileHandle::kModeWrite));
         },
         "save/NEW.DAT", "Save/New.dat"},
        {"replaced atomically by the program under another spelling",
         [&] {
             fs::remove(save + "New.dat");
             ASSERT_TRUE(WriteFileAtomically(save + "NEW.dat", "x", 1));
         },
         "Save/new.dat", "Save/NEW.dat"},
        {"a second spelling made by someone else", [&] { std::ofstream(save + "New.dat") << "y"; }, "save/new.dat",
         "Save/NEW.dat"},
        {"the smaller spelling removed by someone else", [&] { fs::remove(save + "NEW.dat"); }, "save/new.dat",
         "Save/New.dat"},
        {"the folder renamed", [&] { fs::rename(root + "/Save", root + "/SAVE"); }, "Save/new.dat", "SAVE/New.dat"},
        {"the folder renamed by the program",
         [&] {
             fs::rename(root + "/SAVE", root + "/saves");
             ForgetFolderOf(root + "/SAVE");
             ForgetFolderOf(root + "/saves");
         },
         "Save/new.dat", "<none>"},
        {"the old spelling made anew by the program", [&] { ASSERT_TRUE(CreateDirectoryTree(Utf8ToWide(root + "/save"))); },
         "SAVE", "save"},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(Find(s.lookup), s.found) << s.what;
    }
}

// Where change times are coarse (or a clock is set back), a folder can keep
// its time through the program's own write: only the write itself drops the
// kept listing. Here the folder's time is put back after each write, and after
// a lookup made halfway through an atomic write (another thread looking for a
// slot while one is saved); a lookup in another letter case must still find
// the new name.
std::string g_halfwayFolder;
std::string g_halfwayLookup;
timespec g_settledTime{};

void PutTimeBack(const std::string& folder) {
    const timespec times[2] = {g_settledTime, g_settledTime};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

bool LookHalfway(AtomicFileStep step, const std::string&) {
    if (step == AtomicFileStep::Rename) {
        PutTimeBack(g_halfwayFolder);
        EXPECT_EQ(FindPathNoCase(g_halfwayLookup), std::nullopt) << "the file is not there yet";
    }
    return true;
}

TEST_F(DiskPathTest, TheProgramsOwnWritesAreSeenWhenTheFolderKeepsItsTime) {
    struct Way {
        const char* what;
        std::function<void(const std::string& path)> write;
    } ways[] = {
        {"a file opened for writing",
         [](const std::string& path) {
             FileHandle f;
             ASSERT_TRUE(f.Open(Utf8ToWide(path).c_str(), FileHandle::kModeWrite));
         }},
        {"a file written atomically, looked for halfway",
         [](const std::string& path) {
             const AtomicFileStepHook was = SetAtomicFileStepHook(&LookHalfway);
             EXPECT_TRUE(WriteFileAtomically(path, "s", 1));
             SetAtomicFileStepHook(was);
         }},
        {"a folder made", [](const std::string& path) { ASSERT_TRUE(CreateDirectoryTree(Utf8ToWide(path))); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        const std::string save = root + "/" + w.what + "/Save";
        fs::create_directories(save);
        std::ofstream(save + "/keep.dat") << "k";
        Settle();
        struct stat st {};
        ASSERT_EQ(::stat(save.c_str(), &st), 0);
        g_settledTime = st.st_mtim;
        g_halfwayFolder = save;
        g_halfwayLookup = root + "/" + w.what + "/SAVE/slot01.DAT";
        EXPECT_EQ(Find(std::string(w.what) + "/save/SLOT01.dat"), "<none>") << "listed and kept";

        w.write(save + "/Slot01.dat");
        PutTimeBack(save);
        EXPECT_EQ(Find(std::string(w.what) + "/SAVE/slot01.DAT"), std::string(w.what) + "/Save/Slot01.dat");
    }
}

TEST_F(DiskPathTest, AFolderUnchangedIsListedOnceForAnyNumberOfLookups) {
    Make({"Packs/Ini.GPK", "Packs/Script.GPK"});
    Settle();
    // Relative names, from inside the root: a miss never looks above it, so
    // only the folders of this test are listed.
    const fs::path was = fs::current_path();
    fs::current_path(root);
    const uint64_t before = FolderListingsMade();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(FindPathNoCase("Packs/Ini.GPK" + std::to_string(i % 16)), std::nullopt);
        EXPECT_EQ(FindPathNoCase("packs/script.gpk"), "Packs/Script.GPK");
    }
    // The pack folder and the root.
    EXPECT_EQ(FolderListingsMade() - before, 2u);

    // A file the program writes there makes the next lookup list the folder
    // again, and find it.
    {
        FileHandle f;
        ASSERT_TRUE(f.Open(Utf8ToWide(root + "/Packs/Ini.GPK3").c_str(), FileHandle::kModeWrite));
    }
    const uint64_t afterWrite = FolderListingsMade();
    EXPECT_EQ(FindPathNoCase("packs/ini.gpk3"), "Packs/Ini.GPK3");
    EXPECT_EQ(FolderListingsMade() - afterWrite, 1u);
    fs::current_path(was);
}

TEST_F(DiskPathTest, FolderNamesAnswerForEverySpellingOfTheFolder) {
    Make({"Packs/Ini.GPK", "Packs/Ini.GPK1", "packs/Voice00.GPK", "Other/x"});
    Settle();
    const FolderNames names = ListFolderNoCase(root + "/PACKS");
    struct Case {
        const char* name;
        bool mayHold;
    } cases[] = {
        {"Ini.GPK", true}, {"INI.gpk1", true}, {"voice00.gpk", true}, {"Ini.GPK2", false}, {"x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(names.MayHold(c.name), c.mayHold) << c.name;
    // A folder that is not there holds nothing; the empty folder is the current one.
    EXPECT_FALSE(ListFolderNoCase(root + "/Missing/Packs").MayHold("Ini.GPK"));
}

// Lookups on several threads while the program writes into the same folder:
// every answer is one the folder had at some moment.
TEST_F(DiskPathTest, LookupsOnSeveralThreadsWhileTheProgramWrites) {
    Make({"Save/Fixed.dat"});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                if (Find("save/fixed.DAT") != "Save/Fixed.dat") ++wrong;
                const std::string slot = Find("SAVE/SLOT.DAT");
                if (slot != "<none>" && slot != "Save/slot.dat") ++wrong;
            }
        });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(WriteFileAtomically(root + "/Save/slot.dat", "s", 1));
        EXPECT_EQ(Find("save/Slot.dat"), "Save/slot.dat");
        fs::remove(root + "/Save/slot.dat");
        ForgetFolderOf(root + "/Save/slot.dat");
        EXPECT_EQ(Find("save/Slot.dat"), "<none>");
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
