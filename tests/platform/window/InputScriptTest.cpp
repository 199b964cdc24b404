/*
 * Tests turning input-script text into timed events, looking up key names, and playing a script
 * through the headless backend against a manual program clock. Parse adds up the waits into each
 * event's atMs; it refuses a bad line with a message naming the line and leaves the script empty.
 * The backend plays a script handed over with SetScript once the program clock reaches each
 * event's time, and a script error set on it makes window creation fail with the message on
 * stderr.
 */
#include "WindowTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/window/InputScript.h"

using namespace wnd;

TEST(InputScript, ParsesEventsWithTheirTimes) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("# start\n"
                        "wait 100\n"
                        "key s ctrl shift   # a comment\n"
                        "wait 50\n"
                        "down F10\n"
                        "up 0x79\n"
                        "move 10 -20\n"
                        "click right 3 4\n"
                        "wheel -120\n"
                        "close\n"
                        "quit",
                        &err))
        << err;
    const auto& e = s.Events();
    // Of the eleven lines, the comment line and the two waits make no event, leaving eight: the
    // key at 100 ms and everything after it at 100 + 50 = 150 ms.
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0].atMs, 100u);
    EXPECT_EQ(e[0].kind, InputEvent::Kind::Key);
    // Letter names become their upper-case code, and a hex number (0x79) names the same key as
    // F10.
    EXPECT_EQ(e[0].vk, uint32_t('S'));
    EXPECT_TRUE(e[0].ctrl && e[0].shift && !e[0].alt);
    EXPECT_EQ(e[1].atMs, 150u);
    EXPECT_EQ(e[1].vk, VK_F10);
    EXPECT_EQ(e[2].vk, VK_F10);
    EXPECT_EQ(e[3].y, -20);
    EXPECT_EQ(e[4].button, MouseButton::Right);
    EXPECT_EQ(e[5].delta, -120);
    EXPECT_EQ(e[6].kind, InputEvent::Kind::Close);
    EXPECT_EQ(e[7].kind, InputEvent::Kind::Quit);
}

TEST(InputScript, RefusesBadLinesWithTheirNumber) {
    const char* bad[] = {"jump", "wait", "wait -1", "wait 99999999999", "key", "key nosuchkey", "key s meta",
                         "move 1", "move 1 2 3", "click", "click side", "click left 1", "wheel x", "close now",
                         "down 0x0", "down 255", "wait 86400000\nwait 1"};
    for (const char* text : bad) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.Parse(text, &err)) << text;
        EXPECT_NE(err.find("line"), std::string::npos) << text;
        EXPECT_TRUE(s.Empty());
    }
}

TEST(InputScript, KeyNames) {
    EXPECT_EQ(InputScript::KeyCode("a"), uint32_t('A'));
    EXPECT_EQ(InputScript::KeyCode("7"), uint32_t('7'));
    EXPECT_EQ(InputScript::KeyCode("Esc"), VK_ESCAPE);
    // f1 to f24 map onto consecutive codes from VK_F1; f25 is unknown and gives 0.
    EXPECT_EQ(InputScript::KeyCode("f24"), VK_F1 + 23);
    EXPECT_EQ(InputScript::KeyCode("f25"), 0u);
    EXPECT_EQ(InputScript::KeyCode("numpad8"), VK_NUMPAD8);
    // A decimal number is taken as the key code itself, so 13 is VK_RETURN.
    EXPECT_EQ(InputScript::KeyCode("13"), VK_RETURN);
}

TEST_F(WindowTest, HeadlessBackendPlaysTheScriptByTheProgramClock) {
    ManualClock clock(5000000);
    ScopedClockSource use(&clock);
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("wait 100\nkey a alt\nwait 100\nclose\n", &err)) << err;
    backend->SetScript(std::move(s));
    // Nothing is due yet because the script's 100 ms count only starts at this poll.
    Drain();  // the first poll starts the script's clock
    EXPECT_TRUE(seen.empty());
    clock.AdvanceMs(100);
    Drain();
    // Alt down, A down (a system key), A up, Alt up.
    ASSERT_EQ(seen.size(), 4u);
    // Because Alt is held, the A press arrives as WM_SYSKEYDOWN and is the second of the four
    // messages.
    EXPECT_EQ(seen[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(seen[1].wParam, uint32_t('A'));
    EXPECT_FALSE(backend->ScriptFinished());
    clock.AdvanceMs(100);
    Drain();
    EXPECT_TRUE(backend->ScriptFinished());
    // The close is left to the default handling, which destroys the window.
    EXPECT_FALSE(IsWindow(hwnd));  // the close went to the default handling
}

TEST_F(WindowTest, AScriptThatFailedToLoadRefusesTheWindow) {
    backend->SetScriptError("input script line 3: unknown key");
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateWindow(u"TestClass", u"w", 0, 0, 0, 0, 10, 10), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 3"), std::string::npos);
}
