// The device notice popup: one confirm item back to the settings screen, no
// cancel, and a window close that does not end it.

#include "SystemMenu/SomconSet.h"
#include "common/PanelryExports.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

// The one item's rect as the click map lays it out; its highlight is drawn at x 319.5, half a
// pixel left of 320.
const MENU::ItemRect kConfirm = {320, 338, 162, 32, 1, 1};

// Fixture that opens the popup before each test and terms it after; an Init failure in SetUp
// aborts the test.
class SomconSetTest : public ScreenTest<> {
protected:
    MENU::SomconSet popup;
    void SetUp() override {
        MapItems(u"System/Option/Pop_Som.cmap", {kConfirm});
        ASSERT_EQ(popup.Init(&device, &engine), 1);
    }
    void TearDown() override { popup.Term(); }
};

// The popup ignores a close request, since GetCloseRequest still reads 0. Cancel and the right
// input neither end it nor play a sound or send a request.
TEST_F(SomconSetTest, CloseRequestAndCancelLeaveItRunning) {
    popup.SetCloseRequest(1);
    EXPECT_EQ(popup.GetCloseRequest(), 0);
    EXPECT_EQ(popup.Process(), 1);
    EXPECT_EQ(Press(popup, &InputScript::cancel), 1);
    EXPECT_EQ(Press(popup, &InputScript::right), 1);
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_TRUE(engine.menuRequests.empty());
}

TEST_F(SomconSetTest, AnyDirectionKeyThenDecideLeadsBackToTheSettings) {
    for (int InputScript::*key : {&InputScript::up, &InputScript::down, &InputScript::keyLeft,
                                  &InputScript::keyRight}) {
        // The result of this re-Init goes unchecked; the test only expects the highlight to be
        // back at -1 after the previous pass's decide.
        popup.Init(&device, &engine);  // opened again without Term
        EXPECT_EQ(popup.HoverItem(), -1);
        EXPECT_EQ(Press(popup, key), 1);
        EXPECT_EQ(popup.HoverItem(), 0);
        auto frame = Drawn(popup);
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_FLOAT_EQ(frame[1].x, 319.5f);
        EXPECT_EQ(Press(popup, &InputScript::decide), 0);
    }
    // Four passes give four REQ_CONFIG requests and four plays of sound 2.
    EXPECT_EQ(engine.menuRequests, std::vector<int>(4, REQ_CONFIG));
    EXPECT_EQ(engine.sounds, std::vector<int>(4, 2));
    EXPECT_EQ(getNextMode(MODE_SOMCON, &engine), MODE_CONFIG);
}

TEST_F(SomconSetTest, ClickOnConfirm) {
    EXPECT_EQ(ClickOn(popup, CentreOf(kConfirm)), 0);
    EXPECT_EQ(engine.menuRequests, std::vector<int>{REQ_CONFIG});
}

}  // namespace
}  // namespace menutest
