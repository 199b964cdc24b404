#pragma once
// The real program in its SDL window on a virtual X server of its own, as on a
// player's desktop, in a game folder of its own. Its error output, trace lines
// included, is read as it comes; the pointer is driven by xdotool as a
// player's mouse. The 800 x 600 window is centred on the 1024 x 768 screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/VirtualDisplay.h"

namespace windowed {

namespace fs = std::filesystem;

// The window's client area on the screen.
constexpr int kWindowLeft = (1024 - 800) / 2, kWindowTop = (768 - 600) / 2;

// Points of the client area: the title's buttons, the settings screen (a right
// click anywhere closes it), the menu bar that comes when the pointer is on
// the top rows in play, and the save screen.
struct Spot {
    int x, y;
};
constexpr Spot kNewGame{170, 447};
constexpr Spot kSettings{523, 447};
constexpr Spot kAnywhere{400, 300};
constexpr Spot kMenuBar{400, 40};
constexpr Spot kBarSave{505, 39};
constexpr Spot kFirstRow{400, 186};

class WindowedRun {
public:
    WindowedRun(const std::string& name, xtest::Renderer renderer) : m_display(renderer), m_folder(name) {}
    ~WindowedRun() {
        launch::Kill(m_pid);
        if (::testing::Test::HasFailure()) m_folder.Keep();
    }
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    // Starts the server and, once `prepare` has set up the game folder, the
    // program with its trace lines on.
    ::testing::AssertionResult Start(const std::function<void(const fs::path& root)>& prepare = {}) {
        if (!m_display.Start()) return ::testing::AssertionFailure() << "the virtual X server did not start";
        if (!m_folder.Ready()) return ::testing::AssertionFailure() << m_folder.Error();
        if (prepare) prepare(Root());
        std::vector<std::string> env = m_display.ProgramEnvironment();
        env.insert(env.end(), {"MERIDALUNE_HEADLESS=0", "MERIDALUNE_TRACE=1"});
        m_pid = launch::Spawn(Root(), env, Root() / "stderr.txt");
        if (m_pid <= 0) return ::testing::AssertionFailure() << "the program did not start";
        return ::testing::AssertionSuccess();
    }

    const fs::path& Root() const { return m_folder.Root(); }
    xtest::VirtualDisplay& Display() { return m_display; }
    std::string Output() const { return launch::ReadAll(Root() / "stderr.txt"); }

    // Whether the output holds the text, waiting for it while the program runs
    // (at most `seconds`, a look every `everyMs`); `meanwhile` runs between looks.
    bool WaitForOutput(const std::string& text, int seconds, const std::function<void()>& meanwhile = {},
                       int everyMs = 50) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
        }
        return true;
    }

    // The pointer rests on (x, y) of the client area, then the button (1 the
    // left, 3 the right) clicks there.
    static void Click(Spot at, int button = 1) {
        Move(at);
        xtest::XDo({"click", std::to_string(button)});
    }
    static void Move(Spot at) {
        for (int dx : {0, 1}) {
            xtest::XDo({"mousemove", "--sync", std::to_string(kWindowLeft + at.x + dx), std::to_string(kWindowTop + at.y)});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    // Clicks there again until the output holds the text (a click while a
    // screen fades in is not taken).
    bool ClickUntil(Spot at, const std::string& text, int button = 1, int seconds = 90) const {
        return WaitForOutput(text, seconds, [&] { Click(at, button); });
    }

    // Sends a termination signal to the program.
    void Terminate() const { kill(m_pid, SIGTERM); }
    // The program's exit code once it ends (at most `seconds`; -1 when a
    // signal ended it or it was still running and was killed).
    int WaitExit(int seconds) {
        const int code = launch::WaitExit(m_pid, seconds);
        m_pid = -1;
        return code;
    }

    // What every end of a run must leave: the user settings written and whole,
    // and no thread of the program left running at its exit.
    ::testing::AssertionResult SettingsSaved() const {
        std::u16string settings;
        if (Config::DecodeFile(launch::ReadAll(Root() / "Config.DAT"), &settings) != ConfigFileRead::Ok ||
            settings.find(u"[BgmVolume]") == std::u16string::npos)
            return ::testing::AssertionFailure() << "the settings were not saved";
        if (Output().find("threads still running") != std::string::npos)
            return ::testing::AssertionFailure() << "threads were left running";
        return ::testing::AssertionSuccess();
    }

private:
    xtest::VirtualDisplay m_display;
    launch::GameFolder m_folder;
    pid_t m_pid = -1;
};

}  // namespace windowed
