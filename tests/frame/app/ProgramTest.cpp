// The real program, started on a generated data folder without a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/samplegame/SampleGame.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HasErrorLog(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("Err", 0) == 0 && e.path().extension() == ".txt") return true;
    return false;
}

// A data folder with the program copied into it (the program finds its packs and
// its user settings next to itself), and a private place for the instance lock
// and the registry store, so tests never meet a program the user runs.
class GameFolder {
public:
    explicit GameFolder(bool withPacks = true) {
        root = fs::temp_directory_path() / ("meridalune-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++s_n));
        fs::remove_all(root);
        fs::create_directories(root / "runtime");
        fs::create_directories(root / "home");
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(MERIDALUNE_PROGRAM, root / "meridalune");
        if (withPacks) {
            std::string error;
            EXPECT_TRUE(samplegame::WriteSampleGame(root.string(), {}, &error)) << error;
        }
    }
    ~GameFolder() { fs::remove_all(root); }

    void WriteInput(const std::string& text) { std::ofstream(root / "input.txt") << text; }

    // Starts the program; stderr goes to a file.
    pid_t Start(const std::string& errName = "stderr.txt", const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env = {
            "MERIDALUNE_HEADLESS=1",
            "MERIDALUNE_AUDIO=null",
            "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
            "XDG_CONFIG_HOME=" + (root / "home").string(),
            "HOME=" + (root / "home").string(),
            "PATH=/usr/bin:/bin",
        };
        if (fs::exists(root / "input.txt")) env.push_back("MERIDALUNE_INPUT=" + (root / "input.txt").string());
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // Sanitizer settings of the test run apply to the program too.
        for (char** e = environ; *e; ++e) {
            std::string v(*e);
            for (const char* prefix : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "TSAN_OPTIONS=", "LSAN_OPTIONS="})
                if (v.rfind(prefix, 0) == 0) env.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = (root / "meridalune").string();
        std::string err = (root / errName).string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {exe.data(), nullptr};
        pid_t pid = -1;
        // The program runs in its own folder, as a player would start it.
        std::error_code ec;
        fs::path old = fs::current_path();
        fs::current_path(root);
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
        fs::current_path(old, ec);
        posix_spawn_file_actions_destroy(&fa);
        EXPECT_EQ(rc, 0);
        return pid;
    }

    // Waits for the program's end (at most 30 s); its exit code, or -1.
    static int Wait(pid_t pid) {
        for (int i = 0; i < 3000; ++i) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    std::string Stderr(const std::string& name = "stderr.txt") { return ReadAll(root / name); }

    fs::path root;

private:
    static inline int s_n = 0;
};

void ExpectCleanEnd(GameFolder& g, const std::string& err) {
    // The user settings were written, in the compressed form.
    std::string config = ReadAll(g.root / "Config.DAT");
    ASSERT_GE(config.size(), 4u) << err;
    EXPECT_EQ(config.substr(0, 4), "DFLT");
    // "[LogCreate]" is on in the sample game, but a run without errors leaves no log.
    EXPECT_FALSE(HasErrorLog(g.root));
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
}

// The processors a process may run on (the main thread's list, as /proc shows it).
std::string AllowedProcessors(const std::string& pid) {
    std::istringstream status(ReadAll("/proc/" + pid + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
    return "";
}

// The close button during the logo does nothing; on the title it opens the quit
// question, which the keys answer: left moves to "yes", return takes it. Should
// the close come before the title is up, left and return on the title reach the
// same question through its exit button (left from no item lands on the last
// one), so the answer is repeated until the program has ended.
std::string CloseAndAnswerYes() {
    std::string script = "wait 200\nkey s ctrl\nclick left 10 10\nwheel -120\nwait 4000\nclose\n";
    for (int i = 0; i < 8; ++i) script += "wait 1200\nkey left\nwait 300\nkey return\n";
    return script;
}

TEST(Program, HeadlessRunEndsCleanlyWhenTheWindowIsClosed) {
    GameFolder g;
    g.WriteInput(CloseAndAnswerYes());
    int code = GameFolder::Wait(g.Start());
    std::string err = g.Stderr();
    EXPECT_EQ(code, 0) << err;
    ExpectCleanEnd(g, err);
    // Nothing went wrong, so nothing is said: trace lines are not asked for.
    EXPECT_EQ(err, "");
}

TEST(Program, SecondInstanceEndsAtOnceAndATerminationSignalRunsTheShutDown) {
    GameFolder g;
    // Trace lines asked for: the first instance is up once it says it started.
    pid_t first = g.Start("stderr.txt", {"MERIDALUNE_TRACE=1"});
    for (int i = 0; i < 3000 && g.Stderr().find(" started\n") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string trace = g.Stderr();
    ASSERT_NE(trace.find("Meridalune Ver1.00 started\n"), std::string::npos) << trace;
    // Every path in them uses '/'; the packs the sample game does not ship
    // (movies 1 to 5, commentary, extras) are noted, not reported as errors.
    EXPECT_EQ(trace.find('\\'), std::string::npos) << trace;
    EXPECT_NE(trace.find("OpenPatchFile[ Commentary.GPK ]\n...not present.\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("error"), std::string::npos) << trace;
    // The program may run on every processor the test may run on.
    EXPECT_EQ(AllowedProcessors(std::to_string(first)), AllowedProcessors("self"));

    int second = GameFolder::Wait(g.Start("second.txt"));
    EXPECT_EQ(second, 1);
    std::string secondErr = g.Stderr("second.txt");
    EXPECT_NE(secondErr.find("another instance"), std::string::npos) << secondErr;
    EXPECT_FALSE(fs::exists(g.root / "Config.DAT"));  // the second wrote nothing
    kill(first, SIGTERM);
    int code = GameFolder::Wait(first);
    std::string err = g.Stderr();
    EXPECT_EQ(code, 0) << err;
    ExpectCleanEnd(g, err);
}

TEST(Program, StartUpFailureStopsItsThreadsAndSaysWhy) {
    GameFolder g(false);  // no packs: the graphics settings cannot be read
    g.WriteInput("wait 5000\nclose\n");
    int code = GameFolder::Wait(g.Start());
    std::string err = g.Stderr();
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("meridalune: cannot start the engine"), std::string::npos) << err;
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(g.root / "Config.DAT"));
}

TEST(Program, ABrokenInputScriptIsAStartUpFailure) {
    GameFolder g;
    g.WriteInput("wait 100\nfly away\n");
    int code = GameFolder::Wait(g.Start());
    std::string err = g.Stderr();
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
}

}  // namespace

namespace {

// A damaged or incomplete game names the file at fault in one line on stderr.
TEST(Program, ADamagedGameNamesTheFileAtFault) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& packs)> damage;
        std::string said;
    } cases[] = {
        {"no settings pack", [](const fs::path& p) { fs::remove(p / "Ini.GPK"); },
         "the sound settings file Ini/DX8Sound.ini is missing, damaged or longer than 1024 bytes"},
        {"a damaged settings pack", [](const fs::path& p) { std::ofstream(p / "Ini.GPK", std::ios::trunc) << "junk"; },
         "/Packs/Ini.GPK is damaged and cannot be opened"},
        {"a cut system pack",
         [](const fs::path& p) { fs::resize_file(p / "System.GPK", fs::file_size(p / "System.GPK") / 2); },
         "/Packs/System.GPK is damaged and cannot be opened"},
        {"no pack folder", [](const fs::path& p) { fs::remove_all(p); }, "does not exist"},
    };
    // One game, damaged afresh for each case.
    GameFolder g;
    fs::copy(g.root / "Packs", g.root / "pristine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(g.root / "Packs");
        fs::copy(g.root / "pristine", g.root / "Packs");
        c.damage(g.root / "Packs");
        g.WriteInput("wait 200\nquit\n");
        GameFolder::Wait(g.Start());
        const std::string err = g.Stderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // A pack folder spelled in another letter case is found like the packs in it.
    fs::remove_all(g.root / "Packs");
    fs::copy(g.root / "pristine", g.root / "packs");
    g.WriteInput("wait 200\nquit\n");
    EXPECT_EQ(GameFolder::Wait(g.Start()), 0);
    EXPECT_EQ(g.Stderr(), "");
}

}  // namespace
