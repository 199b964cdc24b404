// Every screen opened again after a visit that left an item highlighted, this
// time without its base picture: the highlight and the key navigation of the
// earlier visit are gone before the failure, so a single Return picks nothing;
// keys that move the highlight of the unseen screen pick nothing either, where
// the screen can be cancelled. (The exit popup is seen as the return-to-title
// question here: the quit question without its picture ends at once, below.)

#include <string>
#include <vector>

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

class FailedOpeningTest : public ScreenTest<> {
protected:
    // Presses direction keys until the screen highlights an item.
    bool HighlightByKeys(MENU::menuBase& screen) {
        for (int InputScript::*key : {&InputScript::keyRight, &InputScript::down, &InputScript::keyRight,
                                      &InputScript::down, &InputScript::keyLeft, &InputScript::up}) {
            Press(screen, key);
            if (screen.HoverItem() >= 0) return true;
        }
        return false;
    }
    // Opens the screen once with its pictures, to learn its base picture, then
    // again without it; false when the second opening did not fail.
    bool OpenWithoutPicture(MENU::menuBase& screen) {
        engine.missingFiles.clear();
        engine.opened.clear();
        if (screen.Init(&device, &engine) != 1) return false;
        const std::u16string base = FirstPicture(engine.opened);
        screen.Term();
        if (base.empty()) return false;
        LeaveOut(base);
        engine.menuRequests.clear();
        engine.sounds.clear();
        return screen.Init(&device, &engine) == 0;
    }
    // Takes the base picture away; for the settings screen every page's, as it
    // shows another page when one fails.
    void LeaveOut(const std::u16string& base) {
        engine.missingFiles.insert(base);
        if (base.rfind(u"System/Option/", 0) != 0) return;
        for (const char16_t* page : {u"Def", u"Sound", u"SomCon", u"SomCon_Set"})
            engine.missingFiles.insert(u"System/Option/Option_" + std::u16string(page) + u".png");
    }
    // The base picture: the first picture the screen opened.
    static std::u16string FirstPicture(const std::vector<std::u16string>& opened) {
        for (const auto& path : opened)
            if (path.size() > 4 && path.compare(path.size() - 4, 4, u".png") == 0) return path;
        return {};
    }
};

TEST_F(FailedOpeningTest, NoScreenKeepsAHighlightWhenItsPicturesFail) {
    MENU::MenuSet& m = MENU::Menus();
    m.exit.quitVariant = 0;
    const struct {
        const char* name;
        MENU::menuBase* screen;
    } screens[] = {
        {"exit popup", &m.exit},         {"title", &m.title},         {"settings", &m.config},
        {"save and load", &m.saveLoad},  {"back log", &m.backLog},    {"route map", &m.routeMap},
        {"gallery", &m.scene},           {"device notice", &m.somcon}, {"feeling popup", &m.saveFeel},
        {"replay variants", &m.sceneCheck},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        engine.missingFiles.clear();
        engine.opened.clear();
        ASSERT_EQ(s.screen->Init(&device, &engine), 1);
        const std::u16string base = FirstPicture(engine.opened);
        ASSERT_FALSE(base.empty());
        ASSERT_TRUE(HighlightByKeys(*s.screen));
        s.screen->Term();

        LeaveOut(base);
        engine.menuRequests.clear();
        engine.sounds.clear();
        EXPECT_EQ(s.screen->Init(&device, &engine), 0);
        EXPECT_EQ(s.screen->HoverItem(), -1);
        Press(*s.screen, &InputScript::decide);
        EXPECT_TRUE(engine.menuRequests.empty());
        EXPECT_TRUE(engine.sounds.empty());
        s.screen->Term();
    }
    EXPECT_EQ(m.saveFeel.SelectedItem(), -1);
}

TEST_F(FailedOpeningTest, KeyMovedPicksDoNothingWhereTheUnseenScreenCanBeCancelled) {
    MENU::MenuSet& m = MENU::Menus();
    IMenuBase* save = nullptr;
    setSystemInit(REQ_SAVE, &save);  // the save/load screen in save mode
    ASSERT_EQ(save, &m.saveLoad);
    m.exit.quitVariant = 0;
    const struct {
        const char* name;
        MENU::menuBase* screen;
    } screens[] = {
        {"exit popup", &m.exit},     {"settings", &m.config},  {"save", &m.saveLoad}, {"back log", &m.backLog},
        {"route map", &m.routeMap},  {"gallery", &m.scene},    {"replay variants", &m.sceneCheck},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(OpenWithoutPicture(*s.screen));
        engine.logCalls = true;
        engine.calls.clear();
        // Each direction key, then Return on whatever it highlighted.
        for (int InputScript::*key : {&InputScript::keyRight, &InputScript::down, &InputScript::keyRight,
                                      &InputScript::down, &InputScript::keyLeft, &InputScript::up}) {
            Press(*s.screen, key);
            EXPECT_EQ(Press(*s.screen, &InputScript::decide), 1) << "the screen stays";
        }
        EXPECT_TRUE(engine.menuRequests.empty());
        EXPECT_TRUE(engine.sounds.empty());
        for (const std::string& call : engine.calls)
            EXPECT_TRUE(call.rfind("SaveGame", 0) != 0 && call.rfind("SetStartRequest", 0) != 0) << call;
        engine.logCalls = false;
        // The cancel key still leaves it.
        EXPECT_EQ(Press(*s.screen, &InputScript::cancel), 0);
        s.screen->Term();
    }
}

TEST_F(FailedOpeningTest, ScreensWithoutACancelStillLeaveByTheKeysWithoutTheirPicture) {
    MENU::MenuSet& m = MENU::Menus();
    // The title: the right key highlights its first item, new game, and Return picks it.
    ASSERT_TRUE(OpenWithoutPicture(m.title));
    Press(m.title, &InputScript::keyRight);
    EXPECT_EQ(Press(m.title, &InputScript::decide), 0);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_GAME);
    m.title.Term();
    // The device notice: any direction key highlights its one item, which
    // leads back to the settings screen.
    ASSERT_TRUE(OpenWithoutPicture(m.somcon));
    Press(m.somcon, &InputScript::down);
    EXPECT_EQ(Press(m.somcon, &InputScript::decide), 0);
    EXPECT_EQ(engine.menuRequests, std::vector<int>{REQ_CONFIG});
    m.somcon.Term();
}

// The exit popup without its picture, after a visit that left yes highlighted.
// The return question does not take Return as a yes; the quit question, which
// only a request to quit opens, cannot be asked and stands confirmed at its
// first pass, so the player is never left without a way out.
TEST_F(FailedOpeningTest, WithoutItsPictureTheQuitQuestionStandsConfirmedAndTheReturnQuestionWaits) {
    const struct {
        int request;
        const char16_t* picture;
        int afterReturn, answer;  // Process after Return: 1 the popup stays, 0 it ended
        std::vector<int> menuRequests;
    } cases[] = {
        {REQ_TITLE, u"System/Exit/Popup_Title.png", 1, 0, {}},
        {REQ_QUIT, u"System/Exit/Popup_Exit.png", 0, 1, {REQ_QUIT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        ResetFlag();
        IMenuBase* popup = nullptr;
        setSystemInit(c.request, &popup);
        SetReMenu(0);
        engine.missingFiles.clear();
        ASSERT_EQ(popup->Init(&device, &engine), 1);
        Press(*popup, &InputScript::keyRight);  // yes
        popup->Term();
        engine.missingFiles.insert(c.picture);
        engine.menuRequests.clear();
        engine.sounds.clear();
        EXPECT_EQ(popup->Init(&device, &engine), 0);
        EXPECT_EQ(Press(*popup, &InputScript::decide), c.afterReturn);
        EXPECT_EQ(GetResFlag(), c.answer);
        EXPECT_EQ(engine.menuRequests, c.menuRequests);
        EXPECT_TRUE(engine.sounds.empty()) << "nothing was picked";
        popup->Term();
    }
    ResetFlag();
}

}  // namespace
}  // namespace menutest
