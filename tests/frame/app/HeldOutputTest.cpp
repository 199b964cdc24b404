// The program's own output never holds it up, nor ends it: its error output
// led to a terminal whose output the player stopped (Ctrl+S), to a launcher's
// pipe or socket that is full because nobody reads it (a socket, as a
// session's log has, cannot be opened anew), or to a pipe whose reader has
// gone. The game plays on (the lines wait in the program's buffer, and what
// finds no room there is left out), and a termination signal ends it within
// seconds with its flags and settings saved. The real program, headless, with
// its trace lines on. The route library's lines, which a new game starts
// with, go the same way as the program's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/CheckedBuild.h"
#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/OwnedFd.h"

namespace {

namespace fs = std::filesystem;

using testfd::Fd;

enum class Hold { StoppedTerminal, FullPipe, FullSocket, ReaderGone };

// Where the program's error output is to go, held as `hold` says; the holder
// keeps what holds it open.
struct HeldOutput {
    fs::path path;  // what the program's error output opens
    Fd master;      // the terminal's other side, which never reads
    Fd reader;      // the pipe's or the socket's reader, which never reads
    Fd given;       // else what the program's error output is, as it is given
    std::string problem;

    // Where Spawn is to lead the program's error output.
    launch::Streams Streams() const {
        launch::Streams streams(path);
        streams.errorFd = given.Get();
        return streams;
    }

    HeldOutput(Hold hold, const fs::path& folder) {
        if (hold == Hold::FullSocket) {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
                problem = "no socket can be made";
                return;
            }
            given.Reset(ends[0]);
            reader.Reset(ends[1]);
            // Full before the program starts; its description waits, as the
            // launcher made it.
            const std::string block(4096, 'x');
            while (::send(given.Get(), block.data(), block.size(), MSG_DONTWAIT) > 0) {
            }
            return;
        }
        if (hold == Hold::StoppedTerminal) {
            master.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
            if (master.Get() < 0 || grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0) {
                problem = "no terminal can be made";
                return;
            }
            path = ptsname(master.Get());
            // The player's Ctrl+S: the terminal takes no more output.
            if (::write(master.Get(), "\x13", 1) != 1) problem = "the terminal was not stopped";
            return;
        }
        path = folder / "errors.pipe";
        if (mkfifo(path.c_str(), 0600) != 0) {
            problem = "no pipe can be made";
            return;
        }
        reader.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (hold == Hold::ReaderGone) return;
        // Full before the program starts.
        Fd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        const std::string block(4096, 'x');
        while (writer.Get() >= 0 && ::write(writer.Get(), block.data(), block.size()) > 0) {
        }
        if (reader.Get() < 0 || writer.Get() < 0) problem = "the pipe was not filled";
    }
};

// Starts the program in `root` with its trace lines on and its error output
// held, watched through the probe in `probeFolder`. Its scripted input only
// waits: the test gives what else it takes through the probe.
pid_t Start(const fs::path& root, const fs::path& probeFolder, const HeldOutput& output) {
    fs::create_directories(probeFolder);
    std::ofstream(root / "input.txt") << "wait 600000\n";
    return launch::Spawn(root,
                         {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1",
                          std::string(probe::kEnvironment) + "=" + probeFolder.string()},
                         output.Streams());
}

// The frames presented so far by a run with the probe in `folder` (0 before the first).
uint64_t FramesPresented(const fs::path& folder) {
    probe::Reader reader;
    probe::Frame frame;
    return reader.Open(folder.string()) && reader.ReadFrame(&frame) ? frame.presented : 0;
}

// Bright pixels (each channel at least 180) in a place of a frame.
int BrightPixels(const probe::Frame& f, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h && j < int(f.height); ++j)
        for (int i = x; i < x + w && i < int(f.width); ++i) {
            const uint32_t p = f.At(i, j);
            n += ((p >> 16) & 255) >= 180 && ((p >> 8) & 255) >= 180 && (p & 255) >= 180;
        }
    return n;
}

// The title: the game's name, large, across the middle of the picture.
bool TitleShown(const probe::Frame& f) { return BrightPixels(f, 220, 195, 360, 65) >= 1500; }

// A scene of the story: the title's name gone, and a line of text in the
// message window under the picture (which a fade to white covers all over).
bool StoryShown(const probe::Frame& f) {
    const int text = BrightPixels(f, 0, 470, 800, 55);
    return !f.pixels.empty() && !TitleShown(f) && text >= 150 && text < 800 * 55 / 4;
}

// The flags and the settings were written at the end.
::testing::AssertionResult SavedEverything(const fs::path& root) {
    if (!fs::exists(root / "Save" / "Flag.dat")) return ::testing::AssertionFailure() << "no flag file";
    std::u16string settings;
    if (Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) != ConfigFileRead::Ok ||
        settings.find(u"[BgmVolume]") == std::u16string::npos)
        return ::testing::AssertionFailure() << "the settings were not saved";
    return ::testing::AssertionSuccess();
}

TEST(HeldOutput, ThePlayGoesOnAndAQuitEndsWithEverythingSaved) {
    const struct {
        const char* what;
        Hold hold;
        int signal;
    } cases[] = {
        {"a terminal whose output was stopped, SIGTERM", Hold::StoppedTerminal, SIGTERM},
        {"a full pipe nobody reads, SIGINT", Hold::FullPipe, SIGINT},
        {"a full socket nobody reads, SIGTERM", Hold::FullSocket, SIGTERM},
        {"a pipe whose reader has gone, SIGHUP", Hold::ReaderGone, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("held-output");
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        const fs::path root = folder.Root(), probeFolder = root / "probe";
        HeldOutput output(c.hold, root);
        ASSERT_EQ(output.problem, "");
        const pid_t pid = Start(root, probeFolder, output);
        ASSERT_GT(pid, 0);
        // The program has its error output open once it runs: from here on
        // nobody reads it.
        if (c.hold == Hold::ReaderGone) output.reader.Close();

        // The logo and the title, a few seconds of frames, each with its lines.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (FramesPresented(probeFolder) < 300 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_GE(FramesPresented(probeFolder), 300u) << "the play stood still";

        kill(pid, c.signal);
        const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
        EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
        EXPECT_TRUE(SavedEverything(root));
        if (::testing::Test::HasFailure()) folder.Keep();
    }
}

// A new game begins with the route library reading its settings, and its
// trace lines about them. With the error output a full pipe nobody reads,
// the story starts all the same, and a termination signal ends the program
// within seconds with everything saved.
TEST(HeldOutput, ANewGameStartsAndEndsAtOnceWithEverythingSaved) {
    using Clock = std::chrono::steady_clock;
    launch::GameFolder folder("held-output-new-game");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root(), probeFolder = root / "probe";
    HeldOutput output(Hold::FullPipe, root);
    ASSERT_EQ(output.problem, "");
    const pid_t pid = Start(root, probeFolder, output);
    ASSERT_GT(pid, 0);
    probe::Reader reader;
    ASSERT_TRUE(reader.Open(probeFolder.string()));
    auto shown = [&] {
        probe::Frame frame;
        reader.ReadFrame(&frame);
        return frame;
    };

    // New Game, clicked (again, while the title does not take it yet) until
    // the story shows. The pointer rests on the button a moment first.
    EXPECT_TRUE(launch::Within(90, [&] { return TitleShown(shown()); })) << "the title never showed";
    Clock::time_point clicked{};
    const bool story = launch::Within(90, [&] {
        const probe::Frame frame = shown();
        if (StoryShown(frame)) return true;
        if (TitleShown(frame) && Clock::now() - clicked > std::chrono::seconds(3)) {
            std::ofstream(probeFolder / probe::kInputFile, std::ios::app)
                << "move 170 447\nwait 250\nmove 171 447\nwait 250\nclick left 171 447\n";
            clicked = Clock::now();
        }
        return false;
    });
    EXPECT_TRUE(story) << "the story never showed: the play stood still at New Game";

    kill(pid, SIGTERM);
    const Clock::time_point signalled = Clock::now();
    const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
    const double took = std::chrono::duration<double>(Clock::now() - signalled).count();
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
    EXPECT_LE(took, 3.0 * kCheckedBuildSlowness) << "the end took " << took << " s";
    EXPECT_TRUE(SavedEverything(root));
    if (::testing::Test::HasFailure()) folder.Keep();
}

}  // namespace
