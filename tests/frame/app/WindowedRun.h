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
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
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
// the top rows in play, the save screen and the question before the end.
struct Spot {
    int x, y;
};
constexpr Spot kNewGame{170, 447};
constexpr Spot kSettings{523, 447};
constexpr Spot kAnywhere{400, 300};
constexpr Spot kMenuBar{400, 40};
constexpr Spot kBarSave{505, 39};
constexpr Spot kFirstRow{400, 186};
// The exit popup's "Yes".
constexpr Spot kExitYes{313, 428};

// The names of the program's windows shown on the display named in DISPLAY,
// one a line.
inline std::string ShownWindowNames() {
    return xtest::XDoOutput({"search", "--onlyvisible", "--name", "^Meridalune", "getwindowname", "%@"});
}

class WindowedRun {
public:
    WindowedRun(const std::string& name, xtest::Renderer renderer) : m_display(renderer), m_folder(name) {}
    ~WindowedRun() {
        launch::Kill(m_pid);
        if (::testing::Test::HasFailure()) m_folder.Keep();
    }
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    // Starts the server (unless the test started it, through Display(), with
    // screens of its own) and, once `prepare` has set up the game folder, the
    // program with its trace lines on. With `hook` steps the program runs
    // with the test's fault hook preloaded (hook/DisplayFaultHook.cpp): the
    // first step acts at its call once Arm() was called, or from the start
    // when `armed`. `more` adds variables, or replaces these.
    ::testing::AssertionResult Start(const std::function<void(const fs::path& root)>& prepare = {},
                                     const std::string& hook = {}, bool armed = false,
                                     const std::vector<std::string>& more = {}) {
        if (m_display.Pid() <= 0 && !m_display.Start())
            return ::testing::AssertionFailure() << "the virtual X server did not start: " << m_display.Error();
        if (!m_folder.Ready()) return ::testing::AssertionFailure() << m_folder.Error();
        if (prepare) prepare(Root());
        std::vector<std::string> env = m_display.ProgramEnvironment();
        env.insert(env.end(), {"MERIDALUNE_HEADLESS=0", "MERIDALUNE_TRACE=1"});
        if (!hook.empty()) {
#ifdef MERIDALUNE_FAULT_HOOK
            env.insert(env.end(), {std::string("LD_PRELOAD=") + MERIDALUNE_FAULT_HOOK, "MERIDALUNE_TEST_HOOK=" + hook,
                                   "MERIDALUNE_TEST_XSERVER=" + std::to_string(m_display.Pid()),
                                   "MERIDALUNE_TEST_ARM=" + (Root() / "arm").string()});
            if (armed) Arm();
#else
            return ::testing::AssertionFailure() << "the fault hook is built with the SDL backend only";
#endif
        }
        env.insert(env.end(), more.begin(), more.end());
        launch::Streams streams(Root() / "stderr.txt");
        streams.closed = m_closed;
        m_pid = launch::Spawn(Root(), env, streams);
        if (m_pid <= 0) return ::testing::AssertionFailure() << "the program did not start";
        return ::testing::AssertionSuccess();
    }

    // Arms the first step of the hook: it acts at the next call of its function.
    void Arm() const { std::ofstream(Root() / "arm") << "armed"; }
    // The program is started with these standard descriptors (of 0, 1 and 2)
    // closed; its output is then not read.
    void LeaveClosed(std::vector<int> fds) { m_closed = std::move(fds); }

    const fs::path& Root() const { return m_folder.Root(); }
    pid_t Pid() const { return m_pid; }
    // The last lines of the output, for a failure's message.
    std::string OutputTail(size_t lines = 40) const {
        const std::string err = Output();
        size_t at = err.size();
        for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = err.rfind('\n', at - 1);
        return at == std::string::npos ? err : err.substr(at + 1);
    }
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
    // How the program ended (at most `seconds`, else it is killed).
    launch::Ended WaitEnd(int seconds) {
        const launch::Ended ended = launch::WaitEnd(m_pid, seconds);
        m_pid = -1;
        return ended;
    }

    // The usual end after a lost display: exit code `code` (0 unless the end
    // is a failure), the loss told (by `told`, a line of its own), the user
    // settings and the flag file written, no thread left.
    ::testing::AssertionResult EndedAsAfterALoss(
        const launch::Ended& ended,
        const std::string& told = "meridalune: the connection to the display was lost; the program ends\n",
        int code = 0) const {
        const std::string err = Output(), tail = OutputTail();
        if (!ended.exited || ended.code != code)
            return ::testing::AssertionFailure() << launch::HowItEnded(ended) << "; " << tail;
        if (err.find(told) == std::string::npos) return ::testing::AssertionFailure() << "the loss was not told; " << tail;
        if (!fs::exists(Root() / "Save" / "Flag.dat")) return ::testing::AssertionFailure() << "no flag file; " << tail;
        return SettingsSaved() << "; " << tail;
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
    std::vector<int> m_closed;
};

}  // namespace windowed
