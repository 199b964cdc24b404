// The real program plays the game headless, from the logo to the quit, on the
// sample game's packs with a short chain of scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/PlayProbe.h"
#include "tests/film/assembly/PlayData.h"
#include "tests/frame/app/ProgramLaunch.h"

namespace fs = std::filesystem;

using launch::ReadAll;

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

// A game folder (launch::GameFolder) with a copy of the sample game's packs,
// which each play adds its own files to; kept after a failing test (or when
// MERIDALUNE_KEEP_PLAY is set). The run is watched through a probe folder: the
// test reads its trace lines and frames and sends its input once the program
// has come to the screen the input is meant for, never after a fixed time.
class PlayFolder : public launch::GameFolder {
public:
    // How long one wait lasts at most: only a run that went wrong waits this
    // long (a sanitized program on a busy machine is slow, not stuck).
    static constexpr int kLimitSeconds = 120;
    // How long a sent input is given to show its effect before it is sent again.
    static constexpr int kRetrySeconds = 10;

    PlayFolder() : launch::GameFolder("play", launch::Packs::Copied) {}
    ~PlayFolder() {
        launch::Kill(m_pid);
        if (::testing::Test::HasFailure() || std::getenv("MERIDALUNE_KEEP_PLAY")) Keep();
    }

    // Starts the program; false when it could not be started.
    bool Start() {
        std::error_code ec;
        fs::create_directories(Probe(), ec);
        if (ec || !m_reader.Open(Probe().string())) return false;
        m_pid = launch::Spawn(Root(),
                              {
                                  std::string(probe::kEnvironment) + "=" + Probe().string(),
                                  "MERIDALUNE_FRAME_PNG=" + (Root() / "frame.png").string(),
                                  "MERIDALUNE_TRACE=1",  // the program's progress is read from the trace lines
                              },
                              Root() / "stderr.txt");
        return m_pid > 0;
    }

    // Input lines (in the form of the scripted input), taken as they come.
    void Send(const std::string& lines) const {
        const int fd = ::open((Probe() / probe::kInputFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        // One write: the program reads whole lines only, so a batch arrives whole.
        [[maybe_unused]] const ssize_t n = ::write(fd, lines.data(), lines.size());
        ::close(fd);
    }

    std::string Trace() const { return ReadAll(Root() / "stderr.txt"); }

    // Waits until the condition holds (true) or the program has ended or the
    // time is up (false).
    bool WaitUntil(const std::function<bool()>& condition, int seconds = kLimitSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (condition()) return true;
            if (Ended() || std::chrono::steady_clock::now() > end) return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool WaitForTrace(const std::string& text, int seconds = kLimitSeconds) {
        return WaitUntil([&] { return Trace().find(text) != std::string::npos; }, seconds);
    }
    // Sends the lines until the condition holds: a screen still fading in may
    // miss a key, and a key sent again after it took effect finds that
    // screen gone.
    bool SendUntil(const std::string& lines, const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
        while (std::chrono::steady_clock::now() < end && !Ended()) {
            Send(lines);
            if (WaitUntil(condition, kRetrySeconds)) return true;
        }
        return condition();
    }

    // The exit code once the program has ended (-1 when it was killed or had
    // to be, at the limit).
    int ExitCode() {
        WaitUntil([&] { return Ended(); });
        if (!Ended()) launch::Kill(m_pid), m_pid = -1;
        return m_exit;
    }
    bool Ended() {
        if (m_pid <= 0) return true;
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
        } else if (r < 0 && errno != EINTR) {
            m_pid = -1;  // not a child of this process (any more)
        }
        return m_pid <= 0;
    }

    bool ReadFrame(probe::Frame* f) const { return m_reader.ReadFrame(f); }

private:
    fs::path Probe() const { return Root() / "probe"; }

    probe::Reader m_reader;
    pid_t m_pid = -1;
    int m_exit = -1;
};

// How many pixels of the picture are not near black (grey level over 48, the
// grey of the PNG reader's conversion).
size_t LitPixels(const probe::Frame& f) {
    size_t lit = 0;
    for (uint32_t p : f.pixels) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        lit += (r * 2126 + g * 7152 + b * 722) / 10000 > 48;
    }
    return lit;
}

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

// False (with a test failure) when the game cannot be written.
bool WriteGame(const PlayFolder& g, const playdata::Options& data) {
    EXPECT_TRUE(g.Ready()) << g.Error();
    std::string error;
    bool ok = g.Ready() && playdata::WritePlayData(g.Root().string(), data, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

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
    std::string err = ReadAll(g.Root() / "stderr.txt");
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
    std::string config = ReadAll(g.Root() / "Config.DAT");
    ASSERT_GE(config.size(), 4u);
    EXPECT_EQ(config.substr(0, 4), "DFLT");
    EXPECT_GT(fs::file_size(g.Root() / playdata::kFlagFile), 0u);
}

TEST(PlayThrough, NewGameFromTheTitlePlaysScenesAndQuitsThroughTheExitPopup) {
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
    ASSERT_TRUE(g.Start());
    const std::string answer = "wait 1200\nkey right\nwait 300\nkey return\n";
    ASSERT_TRUE(g.WaitForTrace("Title/Title.cmap")) << g.Trace();
    ASSERT_TRUE(g.SendUntil(answer, [&] { return g.Trace().find("00/Start.tcs") != std::string::npos; }))
        << g.Trace();
    g.Send("key 4 ctrl\n");
    // The route library led from the start script through the next two scenes.
    ASSERT_TRUE(g.WaitForTrace("NextScript:00/00-01-A01")) << g.Trace();
    ASSERT_TRUE(g.WaitForTrace("NextScript:00/00-01-A02")) << g.Trace();
    g.Send("close\n");
    ASSERT_TRUE(g.WaitForTrace("Exit/Popup.cmap")) << g.Trace();
    ASSERT_TRUE(g.SendUntil(answer, [&] { return g.Ended(); })) << g.Trace();
    ExpectCleanEnd(g, g.ExitCode());
}

TEST(PlayThrough, AGameStartedAtOnceShowsItsText) {
    PlayFolder g;
    playdata::Options data;
    data.startMode = "Game";
    data.logo = false;
    data.scripts = {playdata::TextScript("00/Start", "The tide came in at night", 30)};
    ASSERT_TRUE(WriteGame(g, data));

    // The termination request ends the run while the last script's line is on
    // screen, so the last frame shows it.
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.WaitUntil([&] {
        probe::Frame f;
        return g.ReadFrame(&f) && LitPixels(f) > 500;
    })) << g.Trace();
    g.Send("quit\n");
    ExpectCleanEnd(g, g.ExitCode());
    EXPECT_GT(LitPixels(g.Root() / "frame.png"), 500u) << ReadAll(g.Root() / "stderr.txt");
}

}  // namespace
