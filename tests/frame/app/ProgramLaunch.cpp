/*
 * Makes a private game folder for each test run and starts the real program in it. GameFolder
 * copies the program in, adds owner-only "runtime" and "home" folders and, if asked, links or
 * copies the sample game's packs, and deletes it all on destruction. Spawn runs the program in
 * that folder with an environment built from fixed defaults plus the caller's changes, and with
 * its standard descriptors set up as Streams asks. WaitEnd and WaitExit wait for it through
 * procwait and kill it if it overruns. ReadAll and Within let tests read the files it leaves and
 * poll for a condition.
 */
#include "tests/frame/app/ProgramLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/ProcessWait.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

// Read only to pass the test run's sanitizer settings on; no other variable of the test's
// environment reaches the program.
extern char** environ;

namespace launch {

GameFolder::GameFolder(const std::string& name, Packs packs) {
    // The process id plus this counter keep names unique between folders in one test process and
    // between test processes running at once, e.g. "meridalune-no-window-4242-3".
    static std::atomic<int> folders{0};
    m_root = fs::temp_directory_path() /
             ("meridalune-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(++folders));
    std::error_code ec;
    // Clears anything left under the same name; a failure here is ignored.
    fs::remove_all(m_root, ec);
    // Each step runs only if the one before it succeeded, so ec holds the first failure.
    fs::create_directories(m_root / "runtime", ec);
    if (!ec) fs::create_directories(m_root / "home", ec);
    // Replaces the mode with owner-only access, so only the owner reaches the lock and registry
    // store kept there.
    if (!ec) fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec) fs::copy_file(MERIDALUNE_PROGRAM, m_root / "meridalune", ec);
    if (ec) {
        m_error = "cannot make the game folder " + m_root.string() + ": " + ec.message();
        return;
    }
    if (packs != Packs::None) {
        const std::string sample = sampletest::GameFolder();
        if (sample.empty()) {
            m_error = "the sample game was not written: " + sampletest::Error();
            return;
        }
        const fs::path from = fs::path(sample) / "Packs";
        // A link shares the one written sample game; a copy belongs to this folder, so it can be
        // changed or damaged.
        if (packs == Packs::Linked)
            fs::create_directory_symlink(from, m_root / "Packs", ec);
        else
            fs::copy(from, m_root / "Packs", fs::copy_options::recursive, ec);
        if (ec) {
            m_error = "cannot put the sample game's packs into " + m_root.string() + ": " + ec.message();
            return;
        }
    }
    // Reached only when every step worked; an early return leaves Ready() false with the reason in
    // m_error.
    m_ready = true;
}

GameFolder::~GameFolder() {
    if (m_keep) return;
    std::error_code ec;
    fs::remove_all(m_root, ec);  // a link to the shared packs goes, not what it leads to
}

pid_t Spawn(const fs::path& folder, const std::vector<std::string>& environment, const Streams& streams) {
    // The defaults come first so that entries from the caller can replace them below.
    std::vector<std::string> env = {
        "MERIDALUNE_HEADLESS=1",
        "MERIDALUNE_AUDIO=null",
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        "XDG_CONFIG_HOME=" + (folder / "home").string(),
        "HOME=" + (folder / "home").string(),
        "PATH=/usr/bin:/bin",
    };
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        for (const char* prefix : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "TSAN_OPTIONS=", "LSAN_OPTIONS="})
            if (v.rfind(prefix, 0) == 0) env.push_back(v);
    }
    for (const std::string& e : environment) {
        // A variable given replaces the default of the same name; a name alone
        // takes it away.
        const size_t eq = e.find('=');
        // The name keeps its "=", so "DISPLAY" never removes "DISPLAY_X=…"; a bare
        // "MERIDALUNE_HEADLESS" removes the default and adds nothing.
        const std::string name = eq == std::string::npos ? e + "=" : e.substr(0, eq + 1);
        std::erase_if(env, [&](const std::string& d) { return d.rfind(name, 0) == 0; });
        if (eq != std::string::npos) env.push_back(e);
    }
    std::vector<char*> envp;
    // These pointers point into the strings of env, which stays alive until posix_spawn returns.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = (folder / "meridalune").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto closed = [&](int fd) {
        return std::find(streams.closed.begin(), streams.closed.end(), fd) != streams.closed.end();
    };
    // For stderr, closed takes precedence over errorFd, and errorFd over the file; the file is
    // created or truncated with mode 0644.
    if (closed(2))
        posix_spawn_file_actions_addclose(&actions, 2);
    else if (streams.errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.errorFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, streams.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (closed(1))
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Unless closed, stdin is inherited from the test.
    if (closed(0)) posix_spawn_file_actions_addclose(&actions, 0);
    // The program runs in its own folder, as a player starts it.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting pid, so any failure maps to -1.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Ended WaitEnd(pid_t pid, int seconds, const std::function<void()>& late) {
    Ended ended;
    ended.seconds = seconds;
    int status = 0;
    switch (procwait::WaitEnd(pid, seconds, &status)) {
        case procwait::Wait::Ended:
            ended.exited = WIFEXITED(status);
            if (ended.exited) ended.code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
            return ended;
        // Returns the defaults: not exited, not timed out, code -1.
        case procwait::Wait::NotAChild: return ended;  // none, or not a child of this process (any more)
        case procwait::Wait::Running: break;
    }
    // Runs before Kill, so late sees the process still running.
    if (late) late();
    Kill(pid);
    ended.timedOut = true;
    return ended;
}

std::string HowItEnded(const Ended& ended) {
    return ended.timedOut ? "it did not end within " + std::to_string(ended.seconds) + " s; it was killed"
           : ended.exited ? "exit code " + std::to_string(ended.code)
                          : "ended by signal " + std::to_string(ended.signal);
}

int WaitExit(pid_t pid, int seconds, const std::function<void()>& late) {
    const Ended ended = WaitEnd(pid, seconds, late);
    // Also gives -1 for a timeout or a process that is not a child.
    return ended.exited ? ended.code : -1;
}

void Kill(pid_t pid) { procwait::Kill(pid, "the program"); }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Within(int seconds, const std::function<bool()>& holds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The condition is tested before the deadline, so it is checked at least once even when
        // seconds is 0.
        if (holds()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace launch
