// The comment dialog across threads: the engine thread waits in its request
// while the main window's own loop takes the typed characters.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GameEngine/film/screens/CommentDialog.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/MessageCodes.h"
#include "platform/window/WindowSystem.h"
#include "tests/film/screens/ScreenTestSupport.h"

// Each test gets a fresh headless window system and main window, with the comment dialog served by
// that window's loop; TearDown undoes this in reverse, removing the dialog before the window goes.
class CommentDialogThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd::ResetWindowSystem();
        wnd::SetBackend(std::make_unique<wnd::HeadlessBackend>());
        ClearMessageRegistry();
        SetEngineSettingsText(u"[Name]=\"Meridalune\"\r\n[Width]=\"800\"\r\n[Height]=\"600\"\r\n");
        ASSERT_TRUE(CreateScriptWindow(nullptr, &MainWindowProc));
        FILM::CommentDialog::Instance().Install(nullptr);  // the window's own loop
    }
    void TearDown() override {
        FILM::CommentDialog::Instance().Uninstall();
        DestroyScriptWindow();
        ClearMessageRegistry();
        wnd::ResetWindowSystem();
    }

    // The engine thread asks; the main thread services the request until it returns.
    void AskFromAnotherThread(std::u16string_view old) {
        // Atomic because the engine thread sets it while the main thread polls it.
        std::atomic<bool> done{false};
        std::thread engine([&] {
            FILM::CommentDialog::Instance().Open(old);
            done = true;
        });
        while (!done) wnd::WaitForInput(5);
        engine.join();
    }
    void Type(std::u16string_view keys) {
        // Posted before the request starts, the characters wait in the queue until the loop runs
        // during Open.
        for (char16_t c : keys) wnd::PostMessage(GetMainWindow(), wnd::WM_CHAR, c, 0);
    }

    screentest::FakeMenuLibrary lib;
};

TEST_F(CommentDialogThreadTest, TypedTextGoesToTheSaveScreenOnEnter) {
    // With "old" already in the box: H, i, backspace, ! and Enter hand over "oldH!".
    Type(u"Hi\x08!\r");  // backspace deletes the "i"
    AskFromAnotherThread(u"old");
    ASSERT_EQ(lib.comments.size(), 1u);
    EXPECT_EQ(lib.comments[0], u"oldH!") << "the edit box starts with the kept comment";
    EXPECT_EQ(FILM::CommentDialog::Instance().GetKeptComment(), u"old");
}

TEST_F(CommentDialogThreadTest, KeyPressesTypeWhereNoCharactersCome) {
    // Key-downs only: 'O' and 'K' come out lower case, then a space and '7', and 0x0D acts as
    // Enter, giving "ok 7".
    for (uint32_t vk : {uint32_t('O'), uint32_t('K'), 0x20u, uint32_t('7'), 0x0Du})
        wnd::PostMessage(GetMainWindow(), wnd::WM_KEYDOWN, vk, 0);
    AskFromAnotherThread(u"");
    ASSERT_EQ(lib.comments.size(), 1u);
    EXPECT_EQ(lib.comments[0], u"ok 7");
}

TEST_F(CommentDialogThreadTest, EscapeAndTheCloseBoxHandNothingOver) {
    Type(u"abc\x1B");
    AskFromAnotherThread(u"");
    // Posted between the requests, so the second one is ended by the close box rather than by a
    // key.
    wnd::PostMessage(GetMainWindow(), wnd::WM_CLOSE, 0, 0);
    AskFromAnotherThread(u"");
    EXPECT_TRUE(lib.comments.empty());
}
