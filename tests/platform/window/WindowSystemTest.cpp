#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "WindowTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/PlayProbe.h"
#include "platform/core/Thread.h"
#include "platform/window/DeviceInput.h"

WindowTest* WindowTest::current = nullptr;

using namespace wnd;

TEST_F(WindowTest, PostedMessagesComeInOrderThenQuitWithItsCode) {
    PostMessage(hwnd, 0x8001, 1, 2);
    PostMessage(hwnd, 0x8002, 3, 4);
    PostQuitMessage(5);
    PostMessage(hwnd, 0x8003, 0, 0);  // posted after the quit, still taken first
    Msg m;
    std::vector<uint32_t> order;
    while (GetMessage(&m) > 0) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<uint32_t>{0x8001, 0x8002, 0x8003}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(PeekMessage(&m));
}

TEST_F(WindowTest, CloseDestroysTheWindowAndAltF4AsksToClose) {
    DeviceInput::Key(VK_MENU, true);
    DeviceInput::Key(VK_F4, true);
    DeviceInput::Key(VK_F4, false);
    DeviceInput::Key(VK_MENU, false);
    Drain();
    auto msgs = Messages();
    // Alt+F4 reaches the default handling, which turns it into a close request.
    ASSERT_GE(msgs.size(), 4u);
    EXPECT_EQ(msgs[0], WM_SYSKEYDOWN);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_SYSCOMMAND), msgs.end());
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CLOSE), msgs.end());
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_DESTROY), msgs.end());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, KeysBecomeKeyAndSystemKeyMessagesWithTheirState) {
    struct Case {
        std::vector<std::pair<uint32_t, bool>> keys;  // device key, down
        uint32_t message;                              // message of the last press
        uint32_t vk;
        bool altContext;
    };
    const Case cases[] = {
        {{{'S', true}}, WM_KEYDOWN, 'S', false},
        {{{VK_CONTROL, true}, {'S', true}}, WM_KEYDOWN, 'S', false},
        {{{VK_MENU, true}, {'S', true}}, WM_SYSKEYDOWN, 'S', true},
        {{{VK_F10, true}}, WM_SYSKEYDOWN, VK_F10, false},
    };
    for (const Case& c : cases) {
        seen.clear();
        for (auto [vk, down] : c.keys) DeviceInput::Key(vk, down);
        Drain();
        ASSERT_FALSE(seen.empty());
        const Recorded& last = seen.back();
        EXPECT_EQ(last.message, c.message);
        EXPECT_EQ(last.wParam, c.vk);
        EXPECT_EQ((static_cast<uint32_t>(last.lParam) & kKeyContextAlt) != 0, c.altContext);
        // The key state follows the messages taken from the queue.
        EXPECT_LT(GetKeyState(c.vk), 0);
        DeviceInput::ReleaseAll();
        Drain();
        EXPECT_EQ(GetKeyState(c.vk), 0);
    }
}

TEST_F(WindowTest, PointerMessagesCarryClientPositionsAndWheelDeltas) {
    DeviceInput::MouseMove(-3, 40);
    DeviceInput::Button(MouseButton::X2, true, 5, 6);
    DeviceInput::Wheel(-240, 5, 6);
    Drain();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(SignedLoWord(seen[0].lParam), -3);
    EXPECT_EQ(SignedHiWord(seen[0].lParam), 40);
    EXPECT_EQ(seen[1].message, WM_XBUTTONDOWN);
    EXPECT_EQ(HiWord(seen[1].wParam), XBUTTON2);
    EXPECT_EQ(seen[2].message, WM_MOUSEWHEEL);
    EXPECT_EQ(SignedHiWord(seen[2].wParam), -240);
    // Wheel positions are on the screen: the window's client starts at (10, 20).
    EXPECT_EQ(SignedLoWord(seen[2].lParam), 15);
    Point p;
    ASSERT_TRUE(GetCursorPos(&p));
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
}

TEST_F(WindowTest, TimerFiresByTheProgramClock) {
    ManualClock clock(1000000);
    ScopedClockSource use(&clock);
    ASSERT_EQ(SetTimer(hwnd, 7, 500), 7u);
    Drain();
    EXPECT_TRUE(seen.empty());
    clock.AdvanceMs(499);
    Drain();
    EXPECT_TRUE(seen.empty());
    clock.AdvanceMs(1);
    Drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_TIMER);
    EXPECT_EQ(seen[0].wParam, 7u);
    clock.AdvanceMs(500);
    Drain();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    clock.AdvanceMs(5000);
    Drain();
    EXPECT_EQ(seen.size(), 2u);
}

// A watching program's input line wakes the owner waiting for a message: the
// file's change ends the wait, with nothing to look at in between.
TEST_F(WindowTest, ALiveInputLineWakesTheWaitingOwner) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("live-wake-" + std::to_string(getpid()));
    fs::create_directories(folder);
    backend->SetProbe(folder.string());
    Drain();
    const uint64_t waits = backend->Waits();
    std::atomic<bool> taken{false};
    std::thread watcher([&] {
        // Once the owner waits; and if the line never wakes it, a message ends
        // the wait so the test fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (backend->Waits() == waits && std::chrono::steady_clock::now() < deadline) SleepMs(1);
        std::ofstream(folder / probe::kInputFile, std::ios::app) << "key a\n";
        while (!taken.load() && std::chrono::steady_clock::now() < deadline) SleepMs(1);
        if (!taken.load()) PostMessage(hwnd, 0x8400, 0, 0);
    });
    Msg m;
    ASSERT_EQ(GetMessage(&m), 1);
    taken = true;
    watcher.join();
    fs::remove_all(folder);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, WParam('A'));
}

TEST_F(WindowTest, SendFromTheOwningThreadRunsDirectly) {
    onMessage = [](Handle, uint32_t m, WParam w, LParam) -> LResult { return m == 0x8100 ? LResult(w * 2) : 0; };
    EXPECT_EQ(SendMessage(hwnd, 0x8100, 21, 0), 42);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WindowTest, SendFromAnotherThreadBlocksUntilTheOwnerHandlesIt) {
    std::atomic<bool> returned{false};
    std::atomic<LResult> result{0};
    onMessage = [](Handle h, uint32_t m, WParam w, LParam) -> LResult {
        if (m != 0x8100) return 0;
        PostMessage(h, 0x8200, 0, 0);
        return LResult(w + 1);
    };
    std::thread sender([&] {
        result = SendMessage(hwnd, 0x8100, 41, 0);
        returned = true;
    });
    WaitForQueuedSends(1);
    // Nobody on the owning thread has waited yet: the sender is still blocked.
    EXPECT_FALSE(returned.load());
    // GetMessage handles the send while it waits, then takes what the handler posted.
    Msg m;
    ASSERT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(m.message, 0x8200u);
    sender.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result.load(), 42);
}

TEST_F(WindowTest, NestedLoopInAHandlerServesFurtherSendsWithoutDeadlock) {
    // The first send opens a nested loop (like a modal dialog) that runs until a
    // posted message ends it; a second thread's send is handled inside that loop.
    Event nested(true, false);
    onMessage = [&](Handle h, uint32_t m, WParam, LParam) -> LResult {
        if (m == 0x8101) {
            nested.Set();
            Msg msg;
            while (GetMessage(&msg) > 0 && msg.message != 0x8300) DispatchMessage(&msg);
            return 1;
        }
        if (m == 0x8102) {
            PostMessage(h, 0x8300, 0, 0);  // closes the nested loop
            return 2;
        }
        return 0;
    };
    std::atomic<LResult> r1{0}, r2{0};
    std::thread first([&] {
        r1 = SendMessage(hwnd, 0x8101, 0, 0);
        PostMessage(hwnd, 0x8500, 0, 0);  // ends the outer loop below
    });
    std::thread second([&] {
        nested.Wait();
        r2 = SendMessage(hwnd, 0x8102, 0, 0);
    });
    Msg m;
    while (GetMessage(&m) > 0 && m.message != 0x8500) DispatchMessage(&m);
    first.join();
    second.join();
    EXPECT_EQ(r1.load(), 1);
    EXPECT_EQ(r2.load(), 2);
}

TEST_F(WindowTest, WaitServicingSendsHandlesSendsOfTheThreadItWaitsFor) {
    // The owner waits for a thread that itself sends to the window: the wait must
    // serve the send, or both would wait forever.
    onMessage = [](Handle, uint32_t m, WParam, LParam) -> LResult { return m == 0x8100 ? 9 : 0; };
    Event finished(true, false);
    std::atomic<LResult> got{0};
    std::thread worker([&] {
        got = SendMessage(hwnd, 0x8100, 0, 0);
        finished.Set();
    });
    Waitable* w = &finished;
    EXPECT_EQ(WaitServicingSends(&w, 1, kInfinite), kWaitObject0);
    worker.join();
    EXPECT_EQ(got.load(), 9);
}

TEST_F(WindowTest, DestroyingTheWindowReleasesBlockedSenders) {
    std::atomic<LResult> got{-1};
    std::thread sender([&] { got = SendMessage(hwnd, 0x8100, 0, 0); });
    WaitForQueuedSends(1);
    DestroyWindow(hwnd);
    sender.join();
    EXPECT_EQ(got.load(), 0);
    EXPECT_EQ(PendingSends(), 0u);
}

TEST_F(WindowTest, ClassesAndWindowsAreCheckedAndStylesKept) {
    EXPECT_EQ(RegisterClass({u"TestClass", &Proc, 0}), 0);  // taken
    EXPECT_EQ(CreateWindow(u"NoSuchClass", u"", 0, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE), WS_VISIBLE | WS_CAPTION);
    EXPECT_EQ(SetWindowLong(hwnd, GWL_STYLE, WS_POPUP), WS_VISIBLE | WS_CAPTION);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    Rect r;
    ASSERT_TRUE(GetClientRect(hwnd, &r));
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_TRUE(SetWindowText(hwnd, u"Title"));
    EXPECT_EQ(GetWindowText(hwnd), u"Title");
    EXPECT_FALSE(PostMessage(nullptr, 0x8000, 0, 0));
}

TEST_F(WindowTest, CursorCounterShowsWhileNotNegative) {
    EXPECT_TRUE(backend->CursorVisible());
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_FALSE(backend->CursorVisible());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_FALSE(backend->CursorVisible());
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_TRUE(backend->CursorVisible());
}

TEST_F(WindowTest, AWindowProcedureCanRefuseCreation) {
    onMessage = [](Handle h, uint32_t m, WParam w, LParam l) -> LResult {
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    EXPECT_EQ(CreateWindow(u"TestClass", u"refused", 0, 0, 0, 0, 10, 10), nullptr);
}
