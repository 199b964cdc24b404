// The program's own output never holds it up, nor ends it: its error output
// led to a terminal whose output the player stopped (Ctrl+S), to a launcher's
// pipe that is full because nobody reads it, or to a pipe whose reader has
// gone. The game plays on (what cannot be written is dropped), and a
// termination signal ends it within seconds with its flags and settings
// saved. The real program, headless, with its trace lines on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"

namespace {

namespace fs = std::filesystem;

// A descriptor closed with its holder.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

enum class Hold { StoppedTerminal, FullPipe, ReaderGone };

// Where the program's error output is to go, held as `hold` says; the holder
// keeps what holds it open.
struct HeldOutput {
    fs::path path;  // what the program's error output opens
    Fd master;      // the terminal's other side, which never reads
    Fd reader;      // the pipe's reader, which never reads
    std::string problem;

    HeldOutput(Hold hold, const fs::path& folder) {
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
        if (hold != Hold::FullPipe) return;
        // Full before the program starts.
        Fd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        const std::string block(4096, 'x');
        while (writer.Get() >= 0 && ::write(writer.Get(), block.data(), block.size()) > 0) {
        }
        if (reader.Get() < 0 || writer.Get() < 0) problem = "the pipe was not filled";
    }
};

// The frames presented so far by a run with the probe in `folder` (0 before the first).
uint64_t FramesPresented(const fs::path& folder) {
    probe::Reader reader;
    probe::Frame frame;
    return reader.Open(folder.string()) && reader.ReadFrame(&frame) ? frame.presented : 0;
}

TEST(HeldOutput, ThePlayGoesOnAndAQuitEndsWithEverythingSaved) {
    const struct {
        const char* what;
        Hold hold;
        int signal;
    } cases[] = {
        {"a terminal whose output was stopped, SIGTERM", Hold::StoppedTerminal, SIGTERM},
        {"a full pipe nobody reads, SIGINT", Hold::FullPipe, SIGINT},
        {"a pipe whose reader has gone, SIGHUP", Hold::ReaderGone, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("held-output");
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        const fs::path root = folder.Root(), probeFolder = root / "probe";
        fs::create_directories(probeFolder);
        HeldOutput output(c.hold, root);
        ASSERT_EQ(output.problem, "");
        std::ofstream(root / "input.txt") << "wait 600000\n";
        const pid_t pid = launch::Spawn(root,
                                        {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1",
                                         std::string(probe::kEnvironment) + "=" + probeFolder.string()},
                                        output.path);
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
        EXPECT_TRUE(fs::exists(root / "Save" / "Flag.dat")) << "no flag file";
        std::u16string settings;
        EXPECT_TRUE(Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) == ConfigFileRead::Ok &&
                    settings.find(u"[BgmVolume]") != std::u16string::npos)
            << "the settings were not saved";
        if (::testing::Test::HasFailure()) folder.Keep();
    }
}

}  // namespace
