// A message box up when the program must end: a termination signal, or the X
// server going away, while the box waits for the player. The box is left with
// its cautious answer and the program ends within seconds the usual way, its
// settings saved, whether the box came from the main thread (the title's
// settings screen could not save the settings) or from the engine thread (a
// save in play failed). The box goes with it: off the screen, and no process
// of it left. The real program in a real window, with the renderer a player
// gets. Each case is a test of its own: a run on a busy machine with the
// checkers on takes a minute.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using launch::Within;
using windowed::WindowedRun;

// SDL draws its boxes on a dark grey.
constexpr uint32_t kBoxGrey = 0x383635;

// Whether the screen shows a box (a good part of it that grey).
bool BoxOnScreen(const xtest::VirtualDisplay& display) {
    xtest::Screen s;
    if (!display.ReadScreen(&s)) return false;
    size_t grey = 0;
    for (uint32_t p : s.pixels) grey += (p & 0xFFFFFF) == kBoxGrey;
    return grey > 10000;
}

// The processes of the program's message boxes that still run: the box's own
// and any it started carry the program's process id in their environment.
std::vector<pid_t> BoxProcesses(pid_t program) {
    const std::string mark = "MERIDALUNE_BOX_PARENT=" + std::to_string(program);
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0) continue;
        // A process that ends meanwhile has nothing to read.
        const std::string env = xtest::ReadProcFile(std::string("/proc/") + e->d_name + "/environ");
        for (size_t at = 0; at < env.size();) {
            size_t end = env.find('\0', at);
            if (end == std::string::npos) end = env.size();
            if (env.compare(at, end - at, mark) == 0) {
                found.push_back(pid);
                break;
            }
            at = end + 1;
        }
    }
    closedir(proc);
    return found;
}

enum class End {
    Signal,             // a termination signal
    ServerGone,         // the X server goes away; the box's process sees it too
    ServerGoneBoxHeld,  // the same, with the box's processes held still, so the program sees it first
};

const struct Case {
    const char* what;
    bool inPlay;  // the box of a failed save in play; else of the settings at the title
    End end;
} kCases[] = {
    {"the settings not saved at the title, a termination signal", false, End::Signal},
    {"a save in play failed, a termination signal", true, End::Signal},
    {"a save in play failed, the X server gone", true, End::ServerGone},
    {"the settings not saved at the title, the X server gone under the box", false, End::ServerGoneBoxHeld},
    {"a save in play failed, the X server gone under the box", true, End::ServerGoneBoxHeld},
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// The case's test name: "SaveInPlay_ServerGone"...
std::string Name(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    const char* end = c.end == End::Signal       ? "Signal"
                      : c.end == End::ServerGone ? "ServerGone"
                                                 : "ServerGoneUnderTheBox";
    return std::string(c.inPlay ? "SaveInPlay_" : "SettingsAtTitle_") + end;
}

class BoxAtEnd : public ::testing::TestWithParam<Case> {};

TEST_P(BoxAtEnd, TheProgramEndsWithinSecondsWithItsSettingsSavedAndTheBoxGoesWithIt) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    if (!xtest::HasFonts()) ML_SKIP_OR_FAIL(xtest::kNoFonts);
    const Case& c = GetParam();
    WindowedRun run("box-at-end", xtest::Renderer::Default);
    // The first slot cannot be written: a folder stands in its way.
    ASSERT_TRUE(run.Start([](const fs::path& root) { fs::create_directories(root / "Save" / "Slot00.dat"); }));
    const pid_t program = run.Pid();
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.Output();
    const fs::path settingsFile = run.Root() / "Config.DAT";
    if (c.inPlay) {
        ASSERT_TRUE(run.ClickUntil(windowed::kNewGame, "00-01-A00")) << run.Output();
        // The menu bar comes with the pointer on it.
        ASSERT_TRUE(run.WaitForOutput("SaveLoad/SaveLoad.cmap", 90, [] {
            WindowedRun::Move(windowed::kMenuBar);
            WindowedRun::Click(windowed::kBarSave);
        })) << run.Output();
        ASSERT_TRUE(run.ClickUntil(windowed::kFirstRow, "[Script Engine] The game could not be saved"))
            << run.Output();
    } else {
        ASSERT_TRUE(run.ClickUntil(windowed::kSettings, "Option/Option_Def.cmap")) << run.Output();
        // Closed, the settings screen saves the settings, which a folder keeps from it.
        fs::remove(settingsFile);
        fs::create_directory(settingsFile);
        ASSERT_TRUE(run.ClickUntil(windowed::kAnywhere, "[Script Engine] The settings could not be saved", 3))
            << run.Output();
    }
    ASSERT_TRUE(Within(60, [&] { return BoxOnScreen(run.Display()); })) << "the box is up; " << run.Output();
    const std::vector<pid_t> boxes = BoxProcesses(program);
    ASSERT_FALSE(boxes.empty()) << "the box has a process of its own";
    // Nothing stands in the way of the settings at the end.
    if (fs::is_directory(settingsFile)) fs::remove(settingsFile);

    switch (c.end) {
        case End::Signal: run.Terminate(); break;
        case End::ServerGoneBoxHeld:
            // The box's processes (its own group) cannot notice the loss and
            // end before the program does.
            for (pid_t box : boxes)
                if (const pid_t group = getpgid(box); group > 0) kill(-group, SIGSTOP);
            [[fallthrough]];
        case End::ServerGone: run.Display().Kill(); break;
    }
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    if (c.end == End::Signal) {
        EXPECT_TRUE(ended.exited && ended.code == 0) << "the program ends within seconds; " << run.OutputTail();
        EXPECT_TRUE(run.SettingsSaved()) << run.OutputTail();
        EXPECT_TRUE(Within(5, [&] { return !BoxOnScreen(run.Display()); })) << "the box left the screen";
    } else {
        EXPECT_TRUE(run.EndedAsAfterALoss(ended));
    }
    EXPECT_TRUE(Within(5, [&] { return BoxProcesses(program).empty(); }))
        << "no process of the box is left: " << testing::PrintToString(BoxProcesses(program));
    for (pid_t box : BoxProcesses(program)) kill(box, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxAtEnd, ::testing::ValuesIn(kCases), Name);

}  // namespace
