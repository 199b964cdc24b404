// Every screen opened again after a visit that left an item highlighted, this
// time without its base picture: the highlight and the key navigation of the
// earlier visit are gone before the failure, so a single Return picks nothing.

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
    // The base picture: the first picture the screen opened.
    static std::u16string FirstPicture(const std::vector<std::u16string>& opened) {
        for (const auto& path : opened)
            if (path.size() > 4 && path.compare(path.size() - 4, 4, u".png") == 0) return path;
        return {};
    }
};

TEST_F(FailedOpeningTest, NoScreenKeepsAHighlightWhenItsPicturesFail) {
    MENU::MenuSet& m = MENU::Menus();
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

        engine.missingFiles.insert(base);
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

// The case as a player meets it: yes was highlighted at the last visit, the
// popup's picture is missing now, and Return must not quit.
TEST_F(FailedOpeningTest, ThePopupWithoutItsPictureDoesNotQuitOnReturn) {
    ResetFlag();
    IMenuBase* popup = nullptr;
    setSystemInit(REQ_QUIT, &popup);
    SetReMenu(0);
    ASSERT_EQ(popup->Init(&device, &engine), 1);
    Press(*popup, &InputScript::keyRight);  // yes
    popup->Term();
    engine.missingFiles.insert(u"System/Exit/Popup_Exit.png");
    engine.menuRequests.clear();
    popup->Init(&device, &engine);
    Press(*popup, &InputScript::decide);
    EXPECT_EQ(GetResFlag(), 0);
    EXPECT_TRUE(engine.menuRequests.empty());
    popup->Term();
}

}  // namespace
}  // namespace menutest
