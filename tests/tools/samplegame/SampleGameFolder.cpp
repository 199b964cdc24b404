/*
 * Supplies the sample game to the tests. On first use, one function-local static Folder creates
 * the shared folder and takes an exclusive flock on its ".lock" file. It then compares a stamp of
 * the writer (path, size, modification time) with the one stored in "stamp", and reruns the writer
 * when they differ or "Packs/Ini.GPK" is missing. GameFolder and Error both read that one Folder.
 * OpenSamplePacks points the engine's directories and file system at its packs once per process,
 * and ReadGameFile and GameFileExists then go through OpenGameFile, so they need it first.
 */
#include "tests/tools/samplegame/SampleGameFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"

// Passed to posix_spawn so the writer inherits this process's environment.
extern char** environ;

namespace sampletest {

namespace fs = std::filesystem;

namespace {

// The writer: the sample game tool of this build. Every test program of the
// build shares the one folder it writes, so the game is written once per build
// rather than once per test program.
constexpr const char* kWriter = MERIDALUNE_SAMPLE_WRITER;
// Both paths come from build definitions, so every test program of a build uses the same writer
// and folder.
constexpr const char* kFolder = MERIDALUNE_SAMPLE_FOLDER;

// What identifies the writer: a new build of it writes the game again.
std::string WriterStamp() {
    // With an error_code the size and time queries do not throw; a missing writer still yields a
    // stamp, and RunWriter then reports that it cannot start.
    std::error_code ec;
    const fs::path writer(kWriter);
    std::ostringstream s;
    s << writer.string() << ' ' << fs::file_size(writer, ec) << ' '
      << fs::last_write_time(writer, ec).time_since_epoch().count();
    return s.str();
}

// Runs the writer on the folder; false with the reason when it failed.
bool RunWriter(const fs::path& base, std::string* error) {
    const fs::path log = base / "writer.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The writer's stdout is discarded and its stderr goes to writer.log, truncated per run, which
    // is read back only on failure.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string exe = kWriter, folder = base.string();
    char* argv[] = {exe.data(), folder.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno; any nonzero result means the
    // writer never ran.
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = "cannot start " + exe;
        return false;
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure gives up.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            *error = "lost the writer " + exe;
            return false;
        }
    // Success needs a normal exit with status 0; death by a signal or a nonzero status reports the
    // log's text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::ostringstream said;
    said << std::ifstream(log).rdbuf();
    *error = exe + " failed: " + said.str();
    return false;
}

struct Folder {
    std::string root;
    std::string error;

    Folder() {
        const fs::path base(kFolder);
        std::error_code ec;
        fs::create_directories(base, ec);
        // One writer at a time; the others wait and then find it written.
        const int lock = ::open((base / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        const std::string stamp = WriterStamp();
        std::string written;
        std::getline(std::ifstream(base / "stamp"), written);
        // The stamp is removed before writing and written only after the writer succeeds, so an
        // interrupted or failed write leaves no stamp and the next run writes again.
        if (written != stamp || !fs::exists(base / "Packs" / "Ini.GPK")) {
            fs::remove(base / "stamp", ec);
            fs::remove_all(base / "Packs", ec);
            if (RunWriter(base, &error)) std::ofstream(base / "stamp") << stamp << '\n';
        }
        if (lock >= 0) {
            ::flock(lock, LOCK_UN);
            ::close(lock);
        }
        // root stays empty on any writer failure; GameFolder() returning empty is how the tests
        // detect it.
        if (error.empty()) root = base.string();
    }
};

Folder& TheFolder() {
    // Built on the first call only, so the check and any write happen once per process.
    static Folder folder;
    return folder;
}

}  // namespace

const std::string& GameFolder() { return TheFolder().root; }
const std::string& Error() { return TheFolder().error; }

std::u16string Widen(const std::string& ascii) { return Utf8ToWide(ascii); }

void OpenSamplePacks() {
    // Runs once per process; if the folder is missing then, it is never configured later in that
    // process.
    static bool opened = [] {
        const std::string root = GameFolder();
        if (root.empty()) return false;
        SetModuleDirectory(Utf8ToWide(root + "/"));
        SetStartDirectory(Utf8ToWide(root + "/"));
        ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), Utf8ToWide(root + "/CD/"), false});
        // The directories and file system are set before the packs are opened.
        OpenPackFiles();
        return true;
    }();
    (void)opened;
}

bool ReadGameFile(const std::u16string& path, std::vector<uint8_t>* bytes) {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(path.c_str()));
    if (!file) return false;
    const uint64_t size = file->GetSize();
    // The buffer is sized to the file first; an empty file succeeds without a Read, and a short
    // read returns false.
    bytes->assign(static_cast<size_t>(size), 0);
    return size == 0 || file->Read(bytes->data(), static_cast<uint32_t>(size)) == size;
}

bool GameFileExists(const std::u16string& path) {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(path.c_str()));
    // The file is opened only to test it, and the holder releases it on return.
    return static_cast<bool>(file);
}

}  // namespace sampletest
