/*
 * Tests the script window, run on a headless backend. Each fixture run resets the window system,
 * installs a 1920x1080 screen, clears the message registry, sets engine settings for an 800x600
 * window named Meridalune, and creates the window; TearDown undoes these steps in reverse order.
 * The tests cover where the window is placed and what it is titled, style replacement, and how the
 * registry sends a message to the listeners, then the single handler, then default handling. They
 * also cover the pool of user message numbers, how the pump ends, and sends that wait on a nested
 * pump while the main thread keeps serving messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/frame/window/UserMessages.h"
#include "platform/window/HeadlessBackend.h"

using namespace wnd;

namespace {

// Records what reaches it, in a shared log, and answers with its own tag.
struct Recorder : WinMessInterface {
    // All recorders write to one shared log, so the order of calls across recorders can be seen.
    std::vector<std::pair<int, uint32_t>>* log;
    int tag;
    Recorder(std::vector<std::pair<int, uint32_t>>* l, int t) : log(l), tag(t) {}
    LResult OnMessage(Handle, uint32_t m, WParam, LParam) override {
        log->push_back({tag, m});
        // The answer is the tag, so a test can tell which recorder answered a send.
        return tag;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    HeadlessBackend* backend = nullptr;
    std::vector<std::pair<int, uint32_t>> log;

    void SetUp() override {
        // The reset runs before the backend is installed, so nothing from an earlier test carries
        // over.
        ResetWindowSystem();
        auto b = std::make_unique<HeadlessBackend>();
        b->SetScreenSize(Point{1920, 1080});
        backend = b.get();
        SetBackend(std::move(b));
        ClearMessageRegistry();
        SetEngineSettingsText(u"[Name]=\"Meridalune\"\r\n[Width]=\"800\"\r\n[Height]=\"600\"\r\n");
        ASSERT_TRUE(CreateScriptWindow(nullptr, &MainWindowProc));
    }
    void TearDown() override {
        // The runner is cleared first because tests install lambdas that capture their own locals
        // by reference.
        SetCommentDialogRunner(nullptr);
        DestroyScriptWindow();
        ClearMessageRegistry();
        ResetWindowSystem();
    }
};

TEST_F(MainWindowTest, WindowIsCentredTitledAndMadeOnce) {
    Handle h = GetMainWindow();
    ASSERT_NE(h, nullptr);
    Rect r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    // Centred on the 1920x1080 screen: left is (1920-800)/2 = 560 and top is (1080-600)/2 = 240.
    EXPECT_EQ(r.left, (1920 - 800) / 2);
    EXPECT_EQ(r.top, (1080 - 600) / 2);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(GetWindowText(h), u"Meridalune");
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), kScriptWindowStyle);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(CreateScriptWindow(nullptr, &MainWindowProc));  // the class exists
    EXPECT_EQ(SetWindowSubTitle(u"Chapter 1"), 1);
    EXPECT_EQ(GetWindowText(h), u"Meridalune - Chapter 1");
    Rect outer;
    // A negative width is refused. With false as the last argument, the outer rect is exactly the
    // size asked for.
    EXPECT_FALSE(CalcWindowSize(&outer, -1, 600, false));
    ASSERT_TRUE(CalcWindowSize(&outer, 1024, 576, false));
    EXPECT_EQ(outer.right, 1024);
    EXPECT_EQ(outer.bottom, 576);
}

TEST_F(MainWindowTest, StyleChangesClearTheBitsAppliedBefore) {
    Handle h = GetMainWindow();
    // Each call replaces both styles rather than adding bits, so the second call clears the popup
    // and topmost bits.
    SetMainWindowStyle(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), WS_EX_TOPMOST);
    SetMainWindowStyle(kScriptWindowStyle, 0);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), kScriptWindowStyle);
    EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), 0u);
}

TEST_F(MainWindowTest, RegistryTable) {
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    const uint32_t m1 = 0x8001, m2 = 0x8002, m3 = 0x8003;
    // Duplicate handler: refused, the first stays; the counted form goes on.
    EXPECT_TRUE(RegisterMessageHandler(&a, m1));
    // A second handler for m1 is refused. The counted form also returns false, but it still
    // registers m2, as the send of m2 below shows.
    EXPECT_FALSE(RegisterMessageHandler(&b, m1));
    EXPECT_FALSE(RegisterMessageHandlers(&b, {m1, m2}));
    // Wrong owner: refused, nothing changes.
    EXPECT_FALSE(UnregisterMessageHandler(&b, m1));
    EXPECT_FALSE(UnregisterMessageHandler(&a, m3));
    // Listeners: no duplicates, called in order, before the handler.
    EXPECT_TRUE(AddMessageListener(&c, m1));
    EXPECT_TRUE(AddMessageListener(&b, m1));
    EXPECT_FALSE(AddMessageListener(&c, m1));
    // Listeners run in the order they were added (c, then b), then handler a, whose tag 1 becomes
    // the answer.
    EXPECT_EQ(SendToMainWindow(m1), 1);
    EXPECT_EQ(log, (std::vector<std::pair<int, uint32_t>>{{3, m1}, {2, m1}, {1, m1}}));
    EXPECT_EQ(SendToMainWindow(m2), 2);  // registered by the counted form
    // Only listeners: they run, then the default handling answers.
    log.clear();
    EXPECT_TRUE(AddMessageListener(&a, m3));
    // With only a listener, the listener runs and default handling gives the answer 0.
    EXPECT_EQ(SendToMainWindow(m3), 0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(RemoveMessageListener(&a, m3));
    EXPECT_FALSE(RemoveMessageListener(&a, m3));
    EXPECT_TRUE(UnregisterMessageHandlers(&a, {m1}));
    EXPECT_TRUE(UnregisterMessageHandler(&b, m2));
    // Neither: default handling.
    log.clear();
    EXPECT_TRUE(RemoveMessageListener(&c, m1));
    EXPECT_TRUE(RemoveMessageListener(&b, m1));
    EXPECT_EQ(SendToMainWindow(m1), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(MainWindowTest, TheProcedureAnswersDestroyCommandAndUserItself) {
    Recorder a(&log, 5);
    // Both messages get a handler and a listener, yet neither recorder is called. Across the two
    // sends the dialog runner is called exactly once.
    for (uint32_t m : {WM_COMMAND, WM_USER}) {
        RegisterMessageHandler(&a, m);
        AddMessageListener(&a, m);
    }
    int dialogs = 0;
    SetCommentDialogRunner([&] { ++dialogs; });
    EXPECT_EQ(SendToMainWindow(WM_COMMAND), 0);
    EXPECT_EQ(SendToMainWindow(WM_USER), 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(log.empty());
    UnregisterMessageHandlers(&a, {WM_COMMAND, WM_USER});
    RemoveMessageListener(&a, WM_COMMAND);
    RemoveMessageListener(&a, WM_USER);
}

TEST_F(MainWindowTest, UserMessagesRunOutAfter1024) {
    std::vector<uint32_t> got;
    uint32_t n;
    while (AllocUserMessage(&n)) got.push_back(n);
    ASSERT_EQ(got.size(), 1024u);
    EXPECT_EQ(got.front(), 0x8100u);
    EXPECT_EQ(got.back(), 0x84FFu);
    EXPECT_TRUE(FreeUserMessage(0x8200));
    EXPECT_FALSE(FreeUserMessage(0x8200));  // not in use any more
    EXPECT_FALSE(FreeUserMessage(0x80FF));  // outside the range
    EXPECT_FALSE(FreeUserMessage(0x8500));
    ASSERT_TRUE(AllocUserMessage(&n));
    // After 0x8200 is freed it is the lowest free number, so the next allocation reuses it.
    EXPECT_EQ(n, 0x8200u);  // the lowest free one
}

TEST_F(MainWindowTest, PumpEndsOnQuitAfterDestroyAndWakesForTheWaitMode) {
    // Wait mode queues kWakeMessage, so a pump that blocks for messages returns at once.
    SetWaitMessageMode(true);
    EXPECT_TRUE(GetWaitMessageMode());
    Msg m;
    // The wake message is queued: a waiting pump returns at once.
    EXPECT_TRUE(PumpMessages(true, &m));
    EXPECT_EQ(m.message, kWakeMessage);
    SetWaitMessageMode(false);
    // Destroying the window leads to WM_QUIT. The pump returns false with that message, and the
    // main window handle becomes null.
    DestroyWindow(GetMainWindow());
    EXPECT_FALSE(PumpMessages(false, &m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(MainWindowTest, CrossThreadSendToTheCommentDialogWithItsOwnLoop) {
    // The engine thread sends WM_USER and waits; the dialog runs a nested pump on
    // the main thread, during which a second send (from another thread) is served.
    Recorder other(&log, 7);
    RegisterMessageHandler(&other, 0x8050);
    std::atomic<bool> dialogOpen{false};
    SetCommentDialogRunner([&] {
        dialogOpen = true;
        Msg m;
        // The nested pump runs until the pump returns false or 0x8060 arrives.
        while (PumpMessages(true, &m) && m.message != 0x8060) {
        }
    });
    // -1 marks a send that has not been answered yet.
    std::atomic<LResult> r1{-1}, r2{-1};
    std::thread engine([&] {
        r1 = SendToMainWindow(WM_USER);
        PostToMainWindow(0x8070);  // wakes the outer pump
    });
    std::thread second([&] {
        while (!dialogOpen.load()) std::this_thread::yield();
        r2 = SendToMainWindow(0x8050);
        PostToMainWindow(0x8060);  // closes the dialog
    });
    Msg m;
    while (r1.load() == -1) PumpMessages(true, &m);
    engine.join();
    second.join();
    EXPECT_EQ(r1.load(), 0);
    // 7 is the tag of the handler, which answered while the dialog's nested pump was running.
    EXPECT_EQ(r2.load(), 7);
    UnregisterMessageHandler(&other, 0x8050);
}

}  // namespace
