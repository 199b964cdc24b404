// The real program plays the game headless, from the logo to the quit, on the
// sample game's packs with a short chain of scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/film/assembly/PlayData.h"
#include "tools/samplegame/SampleGame.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program copied into a data folder, with its own places for the instance
// lock and the registry store.
class PlayFolder {
public:
    PlayFolder() {
        static int count = 0;
        root = fs::temp_directory_path() /
               ("meridalune-play-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        fs::remove_all(root);
        fs::create_directories(root / "runtime");
        fs::create_directories(root / "home");
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(MERIDALUNE_PROGRAM, root / "meridalune");
    }
    ~PlayFolder() {
        if (!::testing::Test::HasFailure() && !std::getenv("MERIDALUNE_KEEP_PLAY")) fs::remove_all(root);
    }

    // Runs the program with the input script to its end (at most limitMs); the
    // exit code, or -1 when it had to be killed.
    int Run(const std::string& input, int limitMs) {
        std::ofstream(root / "input.txt") << input;
        std::vector<std::string> env = {
            "MERIDALUNE_HEADLESS=1",
            "MERIDALUNE_AUDIO=null",
            "MERIDALUNE_INPUT=" + (root / "input.txt").string(),
            "MERIDALUNE_FRAME_PNG=" + (root / "frame.png").string(),
            "MERIDALUNE_TRACE=1",  // the scene changes are read from the trace lines
            "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
            "XDG_CONFIG_HOME=" + (root / "home").string(),
            "HOME=" + (root / "home").string(),
            "PATH=/usr/bin:/bin",
        };
        for (char** e = environ; *e; ++e) {
            std::string v(*e);
            for (const char* p : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "TSAN_OPTIONS=", "LSAN_OPTIONS="})
                if (v.rfind(p, 0) == 0) env.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = (root / "meridalune").string(), err = (root / "stderr.txt").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, root.c_str());
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {exe.data(), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return -2;
        for (int waited = 0; waited < limitMs; waited += 10) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    fs::path root;
};

// How many pixels of the picture are not near black.
size_t LitPixels(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.string().c_str())) return 0;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return 0;
    size_t lit = 0;
    for (uint8_t g : grey) lit += g > 48;
    return lit;
}

// The sample game's packs are written once for all tests; each play copies
// them and adds its own files on top.
class PlayThrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sample = fs::temp_directory_path() / ("meridalune-sample-" + std::to_string(getpid()));
        fs::remove_all(s_sample);
        s_ok = samplegame::WriteSampleGame(s_sample.string(), {}, &s_error);
    }
    static void TearDownTestSuite() { fs::remove_all(s_sample); }

    // False (with a test failure) when the game cannot be written.
    static bool WriteGame(const PlayFolder& g, const playdata::Options& data) {
        EXPECT_TRUE(s_ok) << s_error;
        std::error_code ec;
        fs::copy(s_sample / "Packs", g.root / "Packs", fs::copy_options::recursive, ec);
        EXPECT_FALSE(ec) << ec.message();
        std::string error;
        bool ok = s_ok && !ec && playdata::WritePlayData(g.root.string(), data, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

private:
    static inline fs::path s_sample;
    static inline bool s_ok = false;
    static inline std::string s_error;
};

// The scripts the route library leads through from the start script of a new
// game; the last one runs long enough to be still playing at the quit.
std::vector<playdata::Script> OpeningScripts(int lastSeconds) {
    return {
        playdata::TextScript("00/Start", "The tide came in at night", 1),
        playdata::TextScript("00/00-01-A01", "Lanterns along the harbour wall", 1),
        playdata::TextScript("00/00-01-A02", "A bell rang twice", 1),
        playdata::TextScript("00/00-01-A03", "Nobody answered the door", lastSeconds),
    };
}

void ExpectCleanEnd(const PlayFolder& g, int code) {
    std::string err = ReadFile(g.root / "stderr.txt");
    EXPECT_EQ(code, 0) << err;
    // The thread sanitizer keeps a thread of its own in the program, which the
    // program's count at exit cannot tell apart.
    if (!kThreadSanitizer) {
        EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
    }
    // Under the sanitizers the program's own findings fail the run too.
    for (const char* finding : {"runtime error", "Sanitizer"}) {
        EXPECT_EQ(err.find(finding), std::string::npos) << err;
    }
    // The user settings, in their compressed form, and the flag file.
    std::string config = ReadFile(g.root / "Config.DAT");
    ASSERT_GE(config.size(), 4u);
    EXPECT_EQ(config.substr(0, 4), "DFLT");
    EXPECT_GT(fs::file_size(g.root / playdata::kFlagFile), 0u);
}

TEST_F(PlayThrough, NewGameFromTheTitlePlaysScenesAndQuitsThroughTheExitPopup) {
    PlayFolder g;
    playdata::Options data;
    data.scripts = OpeningScripts(30);
    ASSERT_TRUE(WriteGame(g, data));

    // The logo has no picture: a fade in and a fade out of a second each. The
    // title fades in over a second; right and decide pick "new game", which
    // fades out over a second before the engine primes the first script. The
    // game then runs at four times the speed through the short scripts; the
    // close button asks through the exit popup, and "yes" quits. Nothing else
    // ends the run: without the popup's answer it would be killed at the limit.
    // Each pair of keys is sent twice, a while apart: under load the first
    // may come before the screen is open, and the second is harmless after a
    // first that worked (the title and the popup are gone by then).
    int code = g.Run(
        "wait 3500\n"
        "key right\nwait 300\nkey return\n"
        "wait 1500\nkey right\nwait 300\nkey return\n"
        "wait 1500\nkey 4 ctrl\n"
        "wait 3000\nclose\n"
        "wait 1500\nkey right\nwait 300\nkey return\n"
        "wait 1500\nkey right\nwait 300\nkey return\n",
        40000);
    ExpectCleanEnd(g, code);
    // The route library led from the start script through the next two scenes.
    std::string err = ReadFile(g.root / "stderr.txt");
    EXPECT_NE(err.find("NextScript:00/00-01-A01"), std::string::npos) << err;
    EXPECT_NE(err.find("NextScript:00/00-01-A02"), std::string::npos) << err;
}

TEST_F(PlayThrough, AGameStartedAtOnceShowsItsText) {
    PlayFolder g;
    playdata::Options data;
    data.startMode = "Game";
    data.logo = false;
    data.scripts = {playdata::TextScript("00/Start", "The tide came in at night", 30)};
    ASSERT_TRUE(WriteGame(g, data));

    // The termination request ends the run while the last script's line is on
    // screen, so the last frame shows it.
    int code = g.Run("wait 5000\nquit\n", 30000);
    ExpectCleanEnd(g, code);
    EXPECT_GT(LitPixels(g.root / "frame.png"), 500u) << ReadFile(g.root / "stderr.txt");
}

}  // namespace
