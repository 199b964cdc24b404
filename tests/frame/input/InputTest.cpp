/*
 * Tests feed keyboard and mouse events through DeviceInput into a headless main window and check
 * what the accelerator, keyboard and mouse modules latch or report. The fixture swaps in a
 * hand-driven clock, so latch expiry and the cursor's auto-hide move only when a test steps time.
 * SetUp installs the backend, gives the window an 800 by 600 client area, creates it and takes a
 * reference on each of the three modules. TearDown releases any held inputs and pumps before
 * dropping those references, then destroys the window. Every test pumps messages after feeding
 * input and before reading any module.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameEngine/frame/input/InputKeybord.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "platform/core/Clock.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/HeadlessBackend.h"

using namespace wnd;

namespace {

// Records each code passed to OnKey in order, so a test can compare the whole delivery with one
// expected code.
struct KeyLog : KeyAcceleratorCallBack {
    std::vector<uint32_t> codes;
    void OnKey(uint32_t code) override { codes.push_back(code); }
};

// The three input modules started over a headless main window, on a hand-driven clock.
class InputTest : public ::testing::Test {
protected:
    // Declared before useClock, so it is built first and outlives the source that points at it.
    ManualClock clock{10'000'000};
    ScopedClockSource useClock{&clock};
    // Kept only to query cursor visibility; SetBackend takes ownership.
    HeadlessBackend* backend = nullptr;

    void SetUp() override {
        ResetWindowSystem();
        auto b = std::make_unique<HeadlessBackend>();
        backend = b.get();
        SetBackend(std::move(b));
        ClearMessageRegistry();
        // The 800 by 600 size is what CursorPositionIsNormalisedByTheClientSize divides by.
        SetEngineSettingsText(u"[Width]=\"800\"\r\n[Height]=\"600\"\r\n");
        ASSERT_TRUE(CreateScriptWindow(nullptr, &MainWindowProc));
        KeyAccelerator::Instance().AddRef();
        InputKeybord::Instance().AddRef();
        InputMouse::Instance().AddRef();
    }
    void TearDown() override {
        // The releases are pumped while the modules still hold their references, so whatever they
        // queue is handled before the modules are released.
        DeviceInput::ReleaseAll();
        Pump();
        KeyAccelerator::Instance().Release();
        InputKeybord::Instance().Release();
        InputMouse::Instance().Release();
        DestroyScriptWindow();
        ClearMessageRegistry();
        ResetWindowSystem();
    }
    void Pump() {
        Msg m;
        PumpMessages(false, &m);
    }
    // Modifiers go down in order, the key goes down and up, the modifiers come up, and only then
    // is the queue pumped once. For example, {VK_CONTROL} with 'S' gives Ctrl down, S down, S up,
    // Ctrl up.
    void Press(std::initializer_list<uint32_t> modifiers, uint32_t vk) {
        for (uint32_t m : modifiers) DeviceInput::Key(m, true);
        DeviceInput::Key(vk, true);
        DeviceInput::Key(vk, false);
        for (uint32_t m : modifiers) DeviceInput::Key(m, false);
        Pump();
    }
};

// In the table, Ctrl adds 0x40000000 and Shift adds 0x20000000 to the key code. Alt or F10 gives
// 0x80000000 with no Ctrl or Shift bit.
TEST_F(InputTest, KeyCodes) {
    KeyLog log;
    struct Case {
        std::initializer_list<uint32_t> modifiers;
        uint32_t vk;
        uint32_t code;
    } cases[] = {
        {{}, 'S', 0x53},
        {{VK_CONTROL}, 'S', 0x40000053},
        {{VK_CONTROL, VK_SHIFT}, 'S', 0x60000053},
        {{VK_SHIFT}, 'S', 0x20000053},
        {{VK_MENU}, 'S', 0x80000053},
        {{VK_MENU, VK_CONTROL}, 'S', 0x80000053},  // system keys carry no Ctrl or Shift bit
        {{}, VK_F10, 0x80000079},
        {{VK_MENU}, VK_RETURN, 0x8000000D},
    };
    for (const Case& c : cases) {
        log.codes.clear();
        // Each case registers only its expected code, so the log gets exactly that code only if
        // the chord maps to it.
        KeyAccelerator::Register(&log, c.code);
        Press(c.modifiers, c.vk);
        EXPECT_EQ(log.codes, std::vector<uint32_t>{c.code}) << std::hex << c.code;
        // Unregistering keeps the cases apart; two of them share 0x80000053.
        KeyAccelerator::Unregister(&log, c.code);
    }
}

// Return is registered, so it goes to the accelerator and button 0 stays unlatched. Space and
// Numpad 8 are not registered and reach the keyboard latches.
TEST_F(InputTest, AcceleratorsAreKeptFromTheLatchesAndOthersReachThem) {
    KeyLog log;
    KeyAccelerator::Register(&log, VK_RETURN);
    Press({}, VK_RETURN);
    EXPECT_EQ(log.codes.size(), 1u);
    EXPECT_EQ(InputKeybord::GetButtonPressed(0), 0);
    Press({}, VK_SPACE);
    Press({}, VK_NUMPAD8);
    EXPECT_EQ(InputKeybord::GetButtonPressed(3), 1);
    EXPECT_EQ(InputKeybord::GetButtonPressed(3), 0);  // read once
    EXPECT_EQ(InputKeybord::GetDirectionPressed(0), 1);
    // Direction 4 and button -1 fall outside the latches and read 0.
    EXPECT_EQ(InputKeybord::GetDirectionPressed(4), 0);
    EXPECT_EQ(InputKeybord::GetButtonPressed(-1), 0);
    KeyAccelerator::Unregister(&log, VK_RETURN);
}

TEST_F(InputTest, RegistrationKeepsTheFirstAndOnlyItsOwnerRemovesIt) {
    KeyLog first, second;
    EXPECT_TRUE(KeyAccelerator::Register(&first, 'Q'));
    // The first registrant keeps the code; another owner can neither take it nor remove it.
    EXPECT_FALSE(KeyAccelerator::Register(&second, 'Q'));
    EXPECT_FALSE(KeyAccelerator::Unregister(&second, 'Q'));
    Press({}, 'Q');
    EXPECT_EQ(first.codes.size(), 1u);
    EXPECT_TRUE(second.codes.empty());
    EXPECT_TRUE(KeyAccelerator::Unregister(&first, 'Q'));
    // The keyboard module is the key-down fallback already.
    EXPECT_FALSE(KeyAccelerator::SetKeyDownFallback(&InputMouse::Instance()));
    // Clearing fails too, as the mouse module does not hold the fallback.
    EXPECT_FALSE(KeyAccelerator::ClearKeyDownFallback(&InputMouse::Instance()));
    // A mapped key refuses a second action.
    const uint32_t keys[] = {VK_UP, 'W', 0};
    EXPECT_FALSE(InputKeybord::SetDirectionKeys(0, keys));
    Press({}, 'W');
    // 'W' still latches direction 0, so the refused call left the earlier mapping in place.
    EXPECT_EQ(InputKeybord::GetDirectionPressed(0), 1);
}

TEST_F(InputTest, UnregisteredAltF4KeepsItsSystemMeaning) {
    // No accelerator is registered for Alt+F4, so it closes the window; TearDown then runs with no
    // main window.
    Press({VK_MENU}, VK_F4);
    EXPECT_EQ(GetMainWindow(), nullptr);  // closed and destroyed
}

TEST_F(InputTest, LatchesExpireAfter500Ms) {
    Press({}, VK_RETURN);
    clock.AdvanceMs(400);
    // After 400 ms the latch still reads 1, and reading it clears it.
    EXPECT_EQ(InputKeybord::GetButtonPressed(0), 1);
    EXPECT_EQ(InputKeybord::GetButtonPressed(0), 0);
    Press({}, VK_RETURN);
    clock.AdvanceMs(600);
    EXPECT_EQ(InputKeybord::GetButtonPressed(0), 0);
    // Exactly 500 ms is still in time.
    Press({}, VK_RETURN);
    clock.AdvanceMs(500);
    EXPECT_EQ(InputKeybord::GetButtonPressed(0), 1);

    // Right is click index 1 (ClicksAndWheel leaves only that index unpressed), and the same 500
    // ms age limit applies: 600 ms reads 0, 100 ms reads 1 once.
    DeviceInput::Button(MouseButton::Right, true, 1, 1);
    Pump();
    clock.AdvanceMs(600);
    EXPECT_EQ(InputMouse::GetClick(1), 0);
    DeviceInput::Button(MouseButton::Right, true, 1, 1);
    Pump();
    clock.AdvanceMs(100);
    EXPECT_EQ(InputMouse::GetClick(1), 1);
    EXPECT_EQ(InputMouse::GetClick(1), 0);
}

TEST_F(InputTest, ClicksAndWheel) {
    // Four notches of -120 add up to -480; the total is read once, then resets to 0.
    for (int i = 0; i < 4; ++i) DeviceInput::Wheel(-120, 10, 10);
    DeviceInput::Button(MouseButton::Left, true, 10, 10);
    DeviceInput::Button(MouseButton::Middle, true, 10, 10);
    DeviceInput::Button(MouseButton::X1, true, 10, 10);
    DeviceInput::Button(MouseButton::X2, true, 10, 10);
    Pump();
    EXPECT_EQ(InputMouse::GetWheel(), -480);
    EXPECT_EQ(InputMouse::GetWheel(), 0);
    // Left, middle, X1 and X2 set indices 0, 2, 3 and 4; the unpressed right button leaves index 1
    // at 0, and index 5 is out of range.
    for (int b = 0; b < 5; ++b) EXPECT_EQ(InputMouse::GetClick(b), b == 1 ? 0 : 1) << b;
    EXPECT_EQ(InputMouse::GetClick(5), 0);
    // The window asks to be activated and discards the click that activated it.
    EXPECT_EQ(SendToMainWindow(WM_MOUSEACTIVATE), MA_ACTIVATEANDEAT);
}

TEST_F(InputTest, CursorPositionIsNormalisedByTheClientSize) {
    DeviceInput::MouseMove(200, 450);
    Pump();
    Point p;
    ASSERT_TRUE(InputMouse::GetCursorPos(&p));
    // The pixel position comes back unchanged.
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 450);
    float n[2];
    ASSERT_TRUE(InputMouse::GetCursorPosNormalized(n));
    // 200 / 800 = 0.25 and 450 / 600 = 0.75.
    EXPECT_FLOAT_EQ(n[0], 0.25f);
    EXPECT_FLOAT_EQ(n[1], 0.75f);
}

TEST_F(InputTest, SamePointNeedsBothCoordinates) {
    const float a[2] = {0.5f, 0.5f}, sameX[2] = {0.5f, 0.7f}, sameY[2] = {0.1f, 0.5f}, same[2] = {0.5f, 0.5f};
    EXPECT_TRUE(InputMouse::IsSamePointF(a, same));
    EXPECT_FALSE(InputMouse::IsSamePointF(a, sameX));
    EXPECT_FALSE(InputMouse::IsSamePointF(a, sameY));
}

TEST_F(InputTest, CursorHidesAtTheFirstTimerTickAfterTheDelay) {
    DeviceInput::MouseMove(100, 100);
    Pump();
    InputMouse::SetCursorAutoHide(3000);
    uint32_t start = TimeGetTime();
    // Step the clock and let the 500 ms window timer run.
    while (InputMouse::IsCursorShown() && TimeGetTime() - start < 10000) {
        clock.AdvanceMs(50);
        Pump();
    }
    uint32_t hiddenAfter = TimeGetTime() - start;
    // A 3000 ms delay plus up to one 500 ms tick gives the (3000, 3500] window.
    EXPECT_GT(hiddenAfter, 3000u);
    EXPECT_LE(hiddenAfter, 3500u);
    EXPECT_FALSE(backend->CursorVisible());
    // A horizontal move alone shows it again.
    DeviceInput::MouseMove(101, 100);
    Pump();
    EXPECT_TRUE(InputMouse::IsCursorShown());
    EXPECT_TRUE(backend->CursorVisible());
    // The same position does not count as movement.
    clock.AdvanceMs(3600);
    Pump();
    EXPECT_FALSE(InputMouse::IsCursorShown());
    DeviceInput::MouseMove(101, 100);
    Pump();
    EXPECT_FALSE(InputMouse::IsCursorShown());
    // A click wakes it.
    DeviceInput::Button(MouseButton::Left, true, 101, 100);
    Pump();
    EXPECT_TRUE(InputMouse::IsCursorShown());
    // Without a delay it never hides.
    InputMouse::SetCursorAutoHide(0);
    // A delay of 0 turns hiding off; a full minute does not hide the cursor.
    clock.AdvanceMs(60000);
    Pump();
    EXPECT_TRUE(InputMouse::IsCursorShown());
}

}  // namespace
