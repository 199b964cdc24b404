// The exit popup: answers, the request left for the engine, the way back.

#include "SystemMenu/ExitView.h"
#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "tests/menu/screens/ExitItems.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

// Fixture for the exit popup tests. It loads the two-item click map, then clears the stored answer
// and the replay flag. Both live in the menu set returned by MENU::Menus(), and
// AnswerSurvivesASecondVisitUntilReset shows the answer outlives Term, so they would otherwise
// leak between tests.
class ExitTest : public ScreenTest<> {
protected:
    void SetUp() override {
        MapItems(u"System/Exit/Popup.cmap", {kYes, kNo});
        ResetFlag();
        MENU::Menus().sceneCheck.replayFlag = 0;
    }
    // Opens the in-game popup of a request code over the menu reMenu.
    IMenuBase* Open(int request, int reMenu) {
        IMenuBase* popup = nullptr;
        // setSystemInit chooses the popup and its question from the request; SetReMenu then names
        // the menu a No or a cancel returns to, before Init runs.
        setSystemInit(request, &popup);
        SetReMenu(reMenu);
        EXPECT_EQ(popup->Init(&device, &engine), 1);
        return popup;
    }
};

// A Yes passes the request itself on to the engine. A No sends back the menu it came from:
// REQ_TITLE over REQ_CONFIG gives REQ_CONFIG, while REQ_QUIT over reMenu 0 gives REQ_NONE.
TEST_F(ExitTest, AnswersLeaveTheirRequest) {
    struct Case {
        int request, reMenu;
        MENU::ItemRect item;
        int answer, menuRequest;
        const char16_t* picture;
    } cases[] = {
        {REQ_QUIT, 0, kYes, 1, REQ_QUIT, u"System/Exit/Popup_Exit.png"},
        {REQ_TITLE, 0, kYes, 1, REQ_TITLE, u"System/Exit/Popup_Title.png"},
        {REQ_TITLE, REQ_CONFIG, kNo, 0, REQ_CONFIG, u"System/Exit/Popup_Title.png"},
        {REQ_QUIT, 0, kNo, 0, REQ_NONE, u"System/Exit/Popup_Exit.png"},
    };
    // The flag and the engine's recorded lists accumulate, so each case starts them empty.
    for (const Case& c : cases) {
        ResetFlag();
        engine.menuRequests.clear();
        engine.opened.clear();
        IMenuBase* popup = Open(c.request, c.reMenu);
        // The first file opened is the picture of the question the request chose.
        EXPECT_EQ(engine.opened.front(), c.picture);
        // A result of 0 from the click means the popup ended.
        EXPECT_EQ(ClickOn(*popup, CentreOf(c.item)), 0);
        EXPECT_EQ(GetResFlag(), c.answer);
        EXPECT_EQ(engine.menuRequests, std::vector<int>{c.menuRequest});
        EXPECT_EQ(engine.sounds.back(), 2);
        popup->Term();
    }
}

// Cancelling plays sound 0, not the sound 2 of a pick, and goes back to reMenu. It leaves both the
// earlier answer and the replay flag untouched.
TEST_F(ExitTest, CancelGoesBackAndKeepsTheAnswer) {
    IMenuBase* popup = Open(REQ_QUIT, REQ_CONFIG);
    MENU::Menus().exit.answer = 1;  // a yes of an earlier visit
    MENU::Menus().sceneCheck.replayFlag = 1;
    engine.input.right = 1;
    EXPECT_EQ(popup->Process(), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{0});
    EXPECT_EQ(engine.menuRequests, std::vector<int>{REQ_CONFIG});
    EXPECT_EQ(GetResFlag(), 1);
    EXPECT_EQ(GetReplay(), 1);
    popup->Term();
}

// Unlike a cancel, No clears a replay flag raised after the popup opened.
TEST_F(ExitTest, NoAbandonsAStartedReplayVariant) {
    IMenuBase* popup = Open(REQ_QUIT, 0);
    MENU::Menus().sceneCheck.replayFlag = 1;
    EXPECT_EQ(ClickOn(*popup, CentreOf(kNo)), 0);
    EXPECT_EQ(GetReplay(), 0);
    popup->Term();
}

// The highlight starts at -1, and the first right key lands on item 0. Traced: -1, 0, 1, 1, then
// left gives 0, 0, so both ends clamp and Return picks yes.
TEST_F(ExitTest, KeysFromNoItemHighlightYesAndStopAtTheEnds) {
    IMenuBase* popup = Open(REQ_QUIT, 0);
    auto* view = static_cast<MENU::ExitView*>(popup);
    EXPECT_EQ(view->HoverItem(), -1);
    Press(*popup, &InputScript::keyRight);
    EXPECT_EQ(view->HoverItem(), 0);
    Press(*popup, &InputScript::keyRight);
    Press(*popup, &InputScript::keyRight);
    EXPECT_EQ(view->HoverItem(), 1);
    Press(*popup, &InputScript::keyLeft);
    Press(*popup, &InputScript::keyLeft);
    EXPECT_EQ(view->HoverItem(), 0);
    EXPECT_EQ(Press(*popup, &InputScript::decide), 0);
    EXPECT_EQ(GetResFlag(), 1);
    popup->Term();
}

TEST_F(ExitTest, AnswerSurvivesASecondVisitUntilReset) {
    IMenuBase* popup = Open(REQ_QUIT, 0);
    ClickOn(*popup, CentreOf(kYes));
    popup->Term();
    popup = Open(REQ_QUIT, 0);
    EXPECT_EQ(GetResFlag(), 1);
    ResetFlag();
    EXPECT_EQ(GetResFlag(), 0);
    popup->Term();
}

// SOMCON and EXIT do not overwrite reMenu, so it still holds MODE_CONFIG from the first call, and
// a cancel makes getNextMode return MODE_CONFIG.
TEST_F(ExitTest, TitleSideNoResumesTheModeUnderThePopup) {
    IMenuBase* menu = nullptr;
    SystemInit(MODE_CONFIG, &menu);
    SystemInit(MODE_SOMCON, &menu);  // a popup over the settings screen
    IMenuBase* popup = nullptr;
    SystemInit(MODE_EXIT, &popup);
    ASSERT_EQ(popup->Init(&device, &engine), 1);
    engine.input.cancel = 1;
    EXPECT_EQ(popup->Process(), 0);
    EXPECT_EQ(getNextMode(MODE_EXIT, &engine), MODE_CONFIG);
    popup->Term();
}

}  // namespace
}  // namespace menutest
