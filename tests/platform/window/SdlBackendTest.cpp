// The SDL backend in a real X session: a virtual X server (Xvfb) of its own,
// with the pointer moved and clicked by xdotool as a user's mouse would. Only
// built with SDL; skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#if MERIDALUNE_HAVE_SDL
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/sdl/SdlBackend.h"

extern char** environ;

// The desktop bus library SDL brings up keeps a buffer for the life of the
// process; the leak checker is told so (other builds never call this).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace wnd;

bool Installed(const char* path) { return access(path, X_OK) == 0; }

pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Runs a command to its end; true when it exited with 0.
bool RunToEnd(std::vector<std::string> args) {
    pid_t pid = Spawn(std::move(args));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X server on a free display number, named in DISPLAY while it runs.
class VirtualDisplay {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // The server writes its display number to the descriptor once it takes connections.
        m_pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp"},
                      &fa);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        const char* old = std::getenv("DISPLAY");
        m_oldDisplay = old ? old : "";
        m_hadDisplay = old != nullptr;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_hadDisplay) setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
    }

private:
    pid_t m_pid = -1;
    std::string m_oldDisplay;
    bool m_hadDisplay = false;
};

struct Seen {
    uint32_t message;
    WParam wParam;
    LParam lParam;
};
std::vector<Seen> g_seen;

LResult Record(Handle h, uint32_t m, WParam w, LParam l) {
    g_seen.push_back({m, w, l});
    return DefWindowProc(h, m, w, l);
}

// Pumps the window's messages until one matches (at most 10 s).
bool PumpUntil(const std::function<bool(const Seen&)>& match) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t checked = 0;
    while (std::chrono::steady_clock::now() < end) {
        Msg m;
        while (PeekMessage(&m)) DispatchMessage(&m);
        for (; checked < g_seen.size(); ++checked)
            if (match(g_seen[checked])) return true;
        WaitForInput(20);
    }
    return false;
}

Point ClientCursor(Handle h) {
    Point p{-1, -1};
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_TRUE(ScreenToClient(h, &p));
    return p;
}

class SdlBackendTest : public testing::Test {
protected:
    // The backend goes before its X server.
    void TearDown() override { ResetWindowSystem(); }
    VirtualDisplay display;
};

TEST_F(SdlBackendTest, PointerPositionAndClicksInARealWindowComeFromTheWindowsEvents) {
    if (!Installed("/usr/bin/Xvfb") || !Installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup-deps.sh installs them for the tests)";
    ASSERT_TRUE(display.Start());
    ResetWindowSystem();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SetBackend(std::move(backend));
    g_seen.clear();
    ASSERT_NE(RegisterClass({u"SdlTestClass", &Record, 0}), 0);
    // A window away from the screen's corner and centre, so a position taken
    // from anywhere but the window's own events shows.
    const int left = 60, top = 40;
    Handle h = CreateWindow(u"SdlTestClass", u"pointer", WS_POPUP | WS_VISIBLE, 0, left, top, 640, 480);
    ASSERT_NE(h, nullptr);
    auto at = [](uint32_t message, int x, int y) {
        return [=](const Seen& s) {
            return s.message == message && SignedLoWord(s.lParam) == x && SignedHiWord(s.lParam) == y;
        };
    };
    auto move = [&](int x, int y) {
        return RunToEnd({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(left + x), std::to_string(top + y)});
    };

    // Hover: each move is seen where the pointer is, and the cursor follows.
    ASSERT_TRUE(move(100, 70));
    ASSERT_TRUE(PumpUntil(at(WM_MOUSEMOVE, 100, 70)));
    Point p = ClientCursor(h);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 70);
    ASSERT_TRUE(move(500, 400));
    ASSERT_TRUE(PumpUntil(at(WM_MOUSEMOVE, 500, 400)));
    p = ClientCursor(h);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 400);

    // A click acts where the pointer is, and the cursor stays there.
    ASSERT_TRUE(move(320, 30));
    ASSERT_TRUE(RunToEnd({"/usr/bin/xdotool", "click", "1"}));
    ASSERT_TRUE(PumpUntil(at(WM_LBUTTONDOWN, 320, 30)));
    ASSERT_TRUE(PumpUntil(at(WM_LBUTTONUP, 320, 30)));
    p = ClientCursor(h);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 30);

    // The wheel turns at the pointer (its message carries screen positions).
    ASSERT_TRUE(RunToEnd({"/usr/bin/xdotool", "click", "5"}));
    ASSERT_TRUE(PumpUntil([&](const Seen& s) {
        return s.message == WM_MOUSEWHEEL && SignedHiWord(s.wParam) == -WHEEL_DELTA &&
               SignedLoWord(s.lParam) == left + 320 && SignedHiWord(s.lParam) == top + 30;
    }));
}

// The window's present target repeats the picture it shows, at the display's
// pace, until the window is resized (or uncovered): then it asks for the
// pixels again.
TEST_F(SdlBackendTest, APictureIsRepeatedUntilTheWindowChanges) {
    if (!Installed("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/setup-deps.sh installs it for the tests)";
    ScopedClockSource realTime(nullptr);  // the display's pace is real time
    ASSERT_TRUE(display.Start());
    ResetWindowSystem();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    SetBackend(std::move(backend));
    g_seen.clear();
    ASSERT_NE(RegisterClass({u"SdlTestClass", &Record, 0}), 0);
    Handle h = CreateWindow(u"SdlTestClass", u"frames", WS_POPUP | WS_VISIBLE, 0, 50, 50, 320, 240);
    ASSERT_NE(h, nullptr);
    // SDL's own software renderer: a GL driver of the virtual server would
    // bring threads of its own that the thread checker cannot see into.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto target = sdl->CreatePresentTarget(h);
    ASSERT_TRUE(target);
    const std::vector<uint32_t> frame(64 * 48, 0xFF3060C0u);
    // Shows the frame until the window takes a repeat of it (the window's
    // first exposure asks for the pixels once more).
    auto showUntilRepeated = [&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (!target->PresentFrame(frame.data(), 64, 48, 64 * 4)) return false;
            Msg m;
            while (PeekMessage(&m)) DispatchMessage(&m);
            if (target->RepeatFrame()) return true;
        }
        return false;
    };
    ASSERT_TRUE(showUntilRepeated());

    // Repeats come no faster than the display shows pictures.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(target->RepeatFrame());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30 * 1000 / 240));

    // A resized window wants the picture drawn again.
    ASSERT_TRUE(SetWindowPos(h, 50, 50, 400, 300));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool asked = false;
    while (!asked && std::chrono::steady_clock::now() < end) {
        Msg m;
        while (PeekMessage(&m)) DispatchMessage(&m);
        asked = !target->RepeatFrame();
        if (!asked) WaitForInput(20);
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(showUntilRepeated());
    target.reset();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "");
}

}  // namespace

#endif
