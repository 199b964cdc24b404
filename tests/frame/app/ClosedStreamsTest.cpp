// A program started with its standard error, output or input closed (as a
// launcher may leave them) gives none of those numbers to a file or a
// connection of its own: they lead to /dev/null, its lines go nowhere, its
// instance lock file and its display connection stay clean, the window shows
// the title, and a termination signal ends it with its settings and flags
// saved. The real program, with its trace lines on, headless and in a real
// window.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using launch::Within;
using windowed::WindowedRun;

// The descriptors left closed: each case a test of its own, as a windowed run
// on a busy machine with the checkers on takes a minute.
const struct Case {
    const char* what;
    const char* name;
    std::vector<int> closed;
} kCases[] = {
    {"standard error closed", "Error", {2}},
    {"standard output and error closed", "OutputAndError", {1, 2}},
    {"standard input, output and error closed", "All", {0, 1, 2}},
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }
std::string Name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// What the run in `root` must leave: its lock file (in the run's runtime
// folder) as it was made, empty; its settings written and whole; its flags.
::testing::AssertionResult LeftClean(const fs::path& root) {
    const fs::path lock = root / "runtime" / "_CorvaneScriptEngine_.lock";
    if (!fs::exists(lock)) return ::testing::AssertionFailure() << "no lock file";
    if (const std::string held = launch::ReadAll(lock); !held.empty())
        return ::testing::AssertionFailure() << "the lock file holds " << held.substr(0, 200);
    std::u16string settings;
    if (Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) != ConfigFileRead::Ok ||
        settings.find(u"[BgmVolume]") == std::u16string::npos)
        return ::testing::AssertionFailure() << "the settings were not saved";
    if (!fs::exists(root / "Save" / "Flag.dat")) return ::testing::AssertionFailure() << "no flag file";
    return ::testing::AssertionSuccess();
}

// Whether each descriptor the program of `pid` was started without leads to
// /dev/null while it runs.
::testing::AssertionResult OnDevNull(pid_t pid, const std::vector<int>& fds) {
    for (int fd : fds) {
        std::error_code ec;
        const fs::path to = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
        if (ec || to != "/dev/null")
            return ::testing::AssertionFailure() << "descriptor " << fd << " leads to " << (ec ? "nothing" : to.string());
    }
    return ::testing::AssertionSuccess();
}

class ClosedStreams : public ::testing::TestWithParam<Case> {};

TEST_P(ClosedStreams, Headless) {
    const Case& c = GetParam();
    launch::GameFolder folder("closed-streams");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root(), probeFolder = root / "probe";
    fs::create_directories(probeFolder);
    std::ofstream(root / "input.txt") << "wait 600000\n";
    launch::Streams streams;
    streams.closed = c.closed;
    const pid_t pid = launch::Spawn(root,
                                    {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1",
                                     std::string(probe::kEnvironment) + "=" + probeFolder.string()},
                                    streams);
    ASSERT_GT(pid, 0);
    // The logo and the title: the start is behind it.
    EXPECT_TRUE(Within(90, [&] {
        probe::Reader reader;
        probe::Frame frame;
        return reader.Open(probeFolder.string()) && reader.ReadFrame(&frame) && frame.presented >= 120;
    })) << "the play stood still";
    EXPECT_TRUE(OnDevNull(pid, c.closed));
    kill(pid, SIGTERM);
    const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
    EXPECT_TRUE(LeftClean(root));
    if (::testing::Test::HasFailure()) folder.Keep();
}

// The colour inside the title background's moon.
constexpr uint32_t kMoon = 0xECE6C8;

// Whether the window shows the title: the moon of its background, whole.
bool TitleShown(const xtest::VirtualDisplay& display) {
    xtest::Screen s;
    if (!display.ReadScreen(&s)) return false;
    size_t moon = 0;
    for (int y = windowed::kWindowTop; y < windowed::kWindowTop + 600; ++y)
        for (int x = windowed::kWindowLeft; x < windowed::kWindowLeft + 800; ++x) moon += (s.At(x, y) & 0xFFFFFF) == kMoon;
    return moon > 5000;
}

TEST_P(ClosedStreams, InAWindow) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const Case& c = GetParam();
    WindowedRun run("closed-streams", xtest::Renderer::Software);
    run.LeaveClosed(c.closed);
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(Within(90, [&] { return TitleShown(run.Display()); })) << "the window does not show the title";
    EXPECT_TRUE(OnDevNull(run.Pid(), c.closed));
    run.Terminate();
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
    EXPECT_TRUE(LeftClean(run.Root()));
}

INSTANTIATE_TEST_SUITE_P(Started, ClosedStreams, ::testing::ValuesIn(kCases), Name);

}  // namespace
