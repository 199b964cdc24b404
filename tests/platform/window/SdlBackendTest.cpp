// The SDL backend in a real X session: a virtual X server (Xvfb) of its own,
// with the pointer moved and clicked by xdotool as a user's mouse would. Only
// built with SDL; skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#if MERIDALUNE_HAVE_SDL
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/window/Letterbox.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/sdl/SdlBackend.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

// The desktop bus library SDL brings up keeps a buffer for the life of the
// process; the leak checker is told so (other builds never call this).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace wnd;
using xtest::RunToEnd;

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

// A pointer or button message at a client position.
std::function<bool(const Seen&)> At(uint32_t message, Point p) {
    return [=](const Seen& s) {
        return s.message == message && SignedLoWord(s.lParam) == p.x && SignedHiWord(s.lParam) == p.y;
    };
}

class SdlBackendTest : public testing::Test {
protected:
    void SetUp() override {
        if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    }
    // The backend goes before its X server.
    void TearDown() override { ResetWindowSystem(); }

    // The X server with a screen of that size, the SDL backend on it, and a
    // window class whose procedure records every message.
    void Open(int screenW, int screenH) {
        ASSERT_TRUE(display.Start(screenW, screenH));
        ResetWindowSystem();
        std::string error;
        auto backend = SdlBackend::Create(&error);
        ASSERT_TRUE(backend) << error;
        SetBackend(std::move(backend));
        g_seen.clear();
        ASSERT_NE(RegisterClass({u"SdlTestClass", &Record, 0}), 0);
    }

    xtest::VirtualDisplay display;
};

TEST_F(SdlBackendTest, PointerPositionAndClicksInARealWindowComeFromTheWindowsEvents) {
    ASSERT_NO_FATAL_FAILURE(Open(1024, 768));
    // A window away from the screen's corner and centre, so a position taken
    // from anywhere but the window's own events shows.
    const int left = 60, top = 40;
    Handle h = CreateWindow(u"SdlTestClass", u"pointer", WS_POPUP | WS_VISIBLE, 0, left, top, 640, 480);
    ASSERT_NE(h, nullptr);
    auto at = [](uint32_t message, int x, int y) { return At(message, Point{x, y}); };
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


// A test picture of four quarters: red, green (top), blue, white (bottom).
constexpr int kPictureW = 800, kPictureH = 600;
uint32_t QuarterColour(int x, int y) {
    if (y < kPictureH / 2) return x < kPictureW / 2 ? 0xFF0000u : 0x00FF00u;
    return x < kPictureW / 2 ? 0x0000FFu : 0xFFFFFFu;
}
std::vector<uint32_t> QuarterPicture() {
    std::vector<uint32_t> p(size_t(kPictureW) * kPictureH);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) p[size_t(y) * kPictureW + size_t(x)] = 0xFF000000u | QuarterColour(x, y);
    return p;
}

// Pumps the window's messages until the screen passes the check (at most 10 s).
bool PumpUntilScreen(const xtest::VirtualDisplay& display, const std::function<bool(const xtest::Screen&)>& check) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    xtest::Screen screen;
    while (std::chrono::steady_clock::now() < end) {
        Msg m;
        while (PeekMessage(&m)) DispatchMessage(&m);
        if (display.ReadScreen(&screen) && check(screen)) return true;
        WaitForInput(20);
    }
    return false;
}

// A request the X server refuses (here: destroying a window that does not
// exist) is told on stderr, once, and the program goes on; Xlib's own handler
// would end the process there and then.
TEST_F(SdlBackendTest, ARequestTheServerRefusesIsToldOnceAndTheProgramGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Open(1024, 768));
    Handle h = CreateWindow(u"SdlTestClass", u"refused", WS_POPUP | WS_VISIBLE, 0, 50, 50, 320, 240);
    ASSERT_NE(h, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetBackend()->NativeWindow(h)), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(xlib, nullptr);
    auto destroy = reinterpret_cast<int (*)(Display*, Window)>(dlsym(xlib, "XDestroyWindow"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
    ASSERT_TRUE(destroy && sync);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        destroy(info.info.x11.display, 0x1FFFFFFF);
        sync(info.info.x11.display, False);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: the display refused a request (error 3, request 4.0); further refusals are not told\n");
    // The window still takes input.
    ASSERT_TRUE(RunToEnd({"/usr/bin/xdotool", "mousemove", "--sync", "150", "120"}));
    EXPECT_TRUE(PumpUntil(At(WM_MOUSEMOVE, Point{100, 70})));
    dlclose(xlib);
}

// Every picture pixel at the centre of each quarter, and at points near the
// picture's corners, shows where the picture is placed on the screen at
// `fit`; the screen outside it is black.
bool ShowsPictureAt(const xtest::Screen& s, const Rect& fit) {
    const int w = fit.right - fit.left, h = fit.bottom - fit.top;
    const int probes[][2] = {{200, 150}, {600, 150}, {200, 450}, {600, 450}, {8, 8}, {791, 8}, {8, 591}, {791, 591}};
    for (const auto& p : probes) {
        const int x = fit.left + int((p[0] + 0.5) * w / kPictureW), y = fit.top + int((p[1] + 0.5) * h / kPictureH);
        if (s.At(x, y) != QuarterColour(p[0], p[1])) return false;
    }
    // Beside the picture, on every side that has room.
    if (fit.top > 0 && s.At(s.width / 2, fit.top - 1) != 0) return false;
    if (fit.bottom < s.height && s.At(s.width / 2, fit.bottom) != 0) return false;
    if (fit.left > 0 && s.At(fit.left - 1, s.height / 2) != 0) return false;
    if (fit.right < s.width && s.At(fit.right, s.height / 2) != 0) return false;
    return true;
}

TEST_F(SdlBackendTest, FullScreenWindowFillsTheScreenAndPointerPositionsStayInClientPixels) {
    // A screen of another shape than the picture, with no mode of the picture's size.
    const int screenW = 1280, screenH = 1024;
    ASSERT_NO_FATAL_FAILURE(Open(screenW, screenH));
    const int left = 60, top = 40;
    Handle h = CreateWindow(u"SdlTestClass", u"full", WS_POPUP | WS_VISIBLE, 0, left, top, kPictureW, kPictureH);
    ASSERT_NE(h, nullptr);
    auto target = GetBackend()->CreatePresentTarget(h);
    ASSERT_NE(target, nullptr);
    const std::vector<uint32_t> picture = QuarterPicture();
    ASSERT_TRUE(target->PresentFrame(picture.data(), kPictureW, kPictureH, kPictureW * 4));
    const Rect windowed{left, top, left + kPictureW, top + kPictureH};
    ASSERT_TRUE(PumpUntilScreen(display, [&](const xtest::Screen& s) { return ShowsPictureAt(s, windowed); }));

    // Full screen: the picture is scaled to the screen's width and centred, with
    // black bars above and below, without being presented again.
    SetWindowLong(h, GWL_EXSTYLE, WS_EX_TOPMOST);
    const Rect fit = FitPicture(screenW, screenH, kPictureW, kPictureH);
    ASSERT_EQ(fit.right - fit.left, screenW);
    ASSERT_EQ(fit.top, (screenH - screenW * 3 / 4) / 2);
    ASSERT_TRUE(PumpUntilScreen(display, [&](const xtest::Screen& s) { return ShowsPictureAt(s, fit); }));
    // The program's client area is still the picture's.
    Rect client;
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ(client.right, kPictureW);
    EXPECT_EQ(client.bottom, kPictureH);

    // The pointer on the screen arrives as the picture pixel drawn under it, on
    // the picture and on a bar alike; a click acts there.
    for (const Point screen : {Point{1000, 900}, Point{640, 512}, Point{10, 5}}) {
        const Point inPicture = AreaToPicture(screen, fit, kPictureW, kPictureH);
        SCOPED_TRACE(std::to_string(inPicture.x) + "," + std::to_string(inPicture.y));
        ASSERT_TRUE(xtest::XDo({"mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y)}));
        ASSERT_TRUE(PumpUntil(At(WM_MOUSEMOVE, inPicture)));
    }
    EXPECT_EQ(AreaToPicture({1000, 900}, fit, kPictureW, kPictureH).x, 625);
    ASSERT_TRUE(xtest::XDo({"mousemove", "--sync", "1000", "900", "click", "1"}));
    ASSERT_TRUE(PumpUntil(At(WM_LBUTTONDOWN, Point{625, 542})));

    // Back to the window: its own size and place, shown 1:1, the pointer 1:1.
    SetWindowLong(h, GWL_EXSTYLE, 0);
    ASSERT_TRUE(PumpUntilScreen(display, [&](const xtest::Screen& s) { return ShowsPictureAt(s, windowed); }));
    ASSERT_TRUE(xtest::XDo({"mousemove", "--sync", std::to_string(left + 100), std::to_string(top + 70)}));
    ASSERT_TRUE(PumpUntil(At(WM_MOUSEMOVE, Point{100, 70})));
    target.reset();
}

// The window's present target repeats the picture it shows, at the display's
// pace, until the window is resized (or uncovered): then it asks for the
// pixels again.
TEST_F(SdlBackendTest, APictureIsRepeatedUntilTheWindowChanges) {
    ScopedClockSource realTime(nullptr);  // the display's pace is real time
    ASSERT_NO_FATAL_FAILURE(Open(1024, 768));
    Handle h = CreateWindow(u"SdlTestClass", u"frames", WS_POPUP | WS_VISIBLE, 0, 50, 50, 320, 240);
    ASSERT_NE(h, nullptr);
    auto target = GetBackend()->CreatePresentTarget(h);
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
}

// Another thread wakes the main thread's wait for input (the engine thread
// does so for every frame it has shown and every message it posts), whether it
// waits already or is about to: the wait ends though the display has nothing
// to say. Should it not, the pointer is moved after a long while to end it,
// and the test fails.
TEST_F(SdlBackendTest, AWakeFromAnotherThreadEndsTheWaitForInput) {
    ASSERT_NO_FATAL_FAILURE(Open(1024, 768));
    Handle h = CreateWindow(u"SdlTestClass", u"wake", WS_POPUP | WS_VISIBLE, 0, 50, 50, 320, 240);
    ASSERT_NE(h, nullptr);
    // What the window's appearance brought is taken first.
    for (int quiet = 0; quiet < 5;) {
        const size_t seen = g_seen.size();
        Msg m;
        while (PeekMessage(&m)) DispatchMessage(&m);
        WaitForInput(50);
        quiet = g_seen.size() == seen ? quiet + 1 : 0;
    }
    std::atomic<bool> woken{false}, poked{false};
    std::thread watchdog([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!woken && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int x = 100; !woken; x ^= 1) {
            poked = true;
            RunToEnd({"/usr/bin/xdotool", "mousemove", std::to_string(x), "100"});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int round = 0; round < 2; ++round) {
        std::thread waker([] { GetBackend()->Wake(); });
        // The first wake may come before the wait; the second in it as well.
        if (round == 0) waker.join();
        GetBackend()->WaitInput(kInfinite);
        if (round == 1) waker.join();
    }
    woken = true;
    watchdog.join();
    EXPECT_FALSE(poked) << "a wait for input took no wake from another thread";
}

}  // namespace

#endif
