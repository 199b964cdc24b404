// Saves on a file system that cannot sync folders (it answers EINVAL): the
// atomic writer syncs the folder of each file it replaces, and must close the
// folder whatever the sync answers, or every save leaves a descriptor open
// until the process runs out of them.
//
// The fault sits at the exact call: this test program defines fsync itself,
// failing it for folders while a test asks for it and handing every other call
// to the system's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/film/savedata/SaveTestSupport.h"

namespace {

std::atomic<bool> g_foldersRefuseSync{false};
std::atomic<int> g_refusedSyncs{0};

}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (g_foldersRefuseSync && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ++g_refusedSyncs;
        errno = EINVAL;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

using namespace FILM::test;
namespace fs = std::filesystem;

// While it lives, no folder can be synced.
class FoldersRefuseSync {
public:
    FoldersRefuseSync() {
        g_refusedSyncs = 0;
        g_foldersRefuseSync = true;
    }
    ~FoldersRefuseSync() { g_foldersRefuseSync = false; }
    int Refused() const { return g_refusedSyncs; }
};

// How many of this process's descriptors are open on one of the folders.
int OpenOn(const std::vector<fs::path>& folders) {
    int open = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec) continue;
        for (const fs::path& folder : folders)
            if (target == folder) ++open;
    }
    return open;
}

TEST(FolderSync, SavesWhoseFoldersCannotBeSyncedLeaveNoFolderOpen) {
    SaveFolder folder;
    ASSERT_FALSE(folder.root.empty());
    // The slots in Save/, the flag file in the game folder itself: both are synced.
    Start run(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/flags.dat"));
    const fs::path game = fs::canonical(folder.root);
    const std::vector<fs::path> folders = {game, game / "Save"};
    const int before = OpenOn(folders);
    {
        FoldersRefuseSync refuse;
        for (int slot = 0; slot < 6; ++slot)
            ASSERT_EQ(run.saves.SaveGame(slot, u"12/24/2026", u"01", u""), 1) << "slot " << slot;
        // Each save synced the folders of its slot and of its flag file.
        EXPECT_GE(refuse.Refused(), 12);
    }
    EXPECT_EQ(OpenOn(folders), before);
    EXPECT_TRUE(fs::is_regular_file(folder.root / "Save" / "save005.dat"));
    EXPECT_TRUE(fs::is_regular_file(folder.root / "flags.dat"));
}

}  // namespace
