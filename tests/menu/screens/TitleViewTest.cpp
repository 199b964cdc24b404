// The title screen: choices and the mode that follows, key navigation around
// the locked gallery, close requests, sprite sizes.

#include "SystemMenu/TitleView.h"
#include "common/PanelryExports.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

// Returns the rectangle of title choice i (0 to 4): the same columns on both click maps, the row
// at y 405 on the cleared map and 353 otherwise, height 38, and then srcXs[i] and 1, the corner
// the drawn frames are checked against. For example, Item(2, false) is {348, 353, 115, 38, 235,
// 1}.
MENU::ItemRect Item(int i, bool cleared) {
    const float xs[5] = {112, 230, 348, 465, 582};
    const float ws[5] = {116, 116, 115, 116, 116};
    const float srcXs[5] = {1, 118, 235, 351, 468};
    return {xs[i], cleared ? 405.0f : 353.0f, ws[i], 38, srcXs[i], 1};
}

class TitleTest : public ScreenTest<> {
protected:
    IMenuBase* title = nullptr;
    // Both click maps are registered before SystemInit, so they are in place before any Init runs
    // in a test.
    void SetUp() override {
        std::vector<MENU::ItemRect> normal, cleared;
        for (int i = 0; i < 5; ++i) {
            normal.push_back(Item(i, false));
            cleared.push_back(Item(i, true));
        }
        MapItems(u"System/Title/Title.cmap", normal);
        MapItems(u"System/Title/Title_Clear.cmap", cleared);
        SystemInit(MODE_TITLE, &title);
        ASSERT_NE(title, nullptr);
    }
    void TearDown() override { title->Term(); }
    // HoverItem is reached through the concrete TitleView type rather than through IMenuBase.
    int HoverItem() { return static_cast<MENU::TitleView*>(title)->HoverItem(); }
};

TEST_F(TitleTest, EachChoiceLeadsToItsMode) {
    // Each case gives the item clicked, the cleared flag, whether the click ends the screen, and
    // the mode that follows. Item 2 on the uncleared map is the locked gallery: the screen goes
    // on, no sound plays and the mode stays the title.
    struct Case {
        int item, cleared, ends, nextMode;
    } cases[] = {
        {0, 0, 1, MODE_GAME},   {1, 0, 1, MODE_LOAD},   {2, 0, 0, MODE_TITLE}, {3, 0, 1, MODE_CONFIG},
        {4, 0, 1, MODE_EXIT},   {0, 1, 1, MODE_GAME},   {2, 1, 1, MODE_REPLAY}, {4, 1, 1, MODE_EXIT},
    };
    for (const Case& c : cases) {
        // The trace labels each case, so the gallery on the cleared map shows as 12.
        SCOPED_TRACE(c.item + 10 * c.cleared);
        engine.endClear0 = engine.endClear1 = c.cleared;
        engine.sounds.clear();
        // A stale start request is planted so the next check can show that Init resets it to -1.
        engine.startRequest = 12;
        ASSERT_EQ(title->Init(&device, &engine), 1);
        EXPECT_EQ(engine.startRequest, -1);  // no start request survives
        // ClickOn yields the Process result: 0 when the choice ends the screen, 1 when it stays.
        EXPECT_EQ(ClickOn(*title, CentreOf(Item(c.item, c.cleared))), c.ends ? 0 : 1);
        EXPECT_EQ(engine.sounds.size(), c.ends ? 1u : 0u);
        EXPECT_EQ(getNextMode(MODE_TITLE, &engine), c.nextMode);
        title->Term();
    }
}

TEST_F(TitleTest, KeysSkipTheLockedGalleryAndWrap) {
    ASSERT_EQ(title->Init(&device, &engine), 1);
    Rest(*title, CentreOf(Item(1, false)));
    EXPECT_EQ(HoverItem(), 1);
    // Moving right from item 1 jumps over the locked gallery at 2 and lands on 3.
    Press(*title, &InputScript::keyRight);
    EXPECT_EQ(HoverItem(), 3);
    Press(*title, &InputScript::keyLeft);
    EXPECT_EQ(HoverItem(), 1);
    Press(*title, &InputScript::keyLeft);
    // Moving left from 0 wraps to the last item, 4.
    Press(*title, &InputScript::keyLeft);
    EXPECT_EQ(HoverItem(), 4);  // wrapped from 0
    Press(*title, &InputScript::keyRight);
    EXPECT_EQ(HoverItem(), 0);
    // The highlight set by keys stays while the cursor rests.
    title->Process();
    EXPECT_EQ(HoverItem(), 0);
    // Decide picks the highlighted item.
    EXPECT_EQ(Press(*title, &InputScript::decide), 0);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_GAME);
}

TEST_F(TitleTest, GalleryIsLockedUntilTheStoryIsCleared) {
    ASSERT_EQ(title->Init(&device, &engine), 1);
    Rest(*title, CentreOf(Item(2, false)));
    auto frame = Drawn(*title);
    // Base quad and the locked picture; no highlight on the locked item.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_TRUE(DrawsSource(frame, 235, 40));
    title->Term();

    // Setting endClear1 alone swaps the locked picture at (235, 40) for the one at (235, 1).
    engine.endClear1 = 1;
    ASSERT_EQ(title->Init(&device, &engine), 1);
    Rest(*title, CentreOf(Item(2, false)));
    frame = Drawn(*title);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_TRUE(DrawsSource(frame, 235, 1));
    EXPECT_FALSE(DrawsSource(frame, 235, 40));
}

TEST_F(TitleTest, CloseRequestLeadsToTheExitPopupAndBack) {
    ASSERT_EQ(title->Init(&device, &engine), 1);
    // While the close request is set, Process ends the screen with the exit mode; clearing the
    // request brings back the title mode and a running screen.
    title->SetCloseRequest(1);
    EXPECT_EQ(title->Process(), 0);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_EXIT);
    title->SetCloseRequest(0);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_TITLE);
    EXPECT_EQ(title->Process(), 1);
}

TEST_F(TitleTest, WithoutPicturesTheKeysStillPickAndNothingStaleSurvives) {
    ASSERT_EQ(title->Init(&device, &engine), 1);
    title->SetCloseRequest(1);
    title->Term();
    // The request set before Term must not carry into the next Init, and the planted start request
    // must still be reset, even though Init fails on the missing picture.
    engine.missingFiles.insert(u"System/Title/Title.png");
    engine.startRequest = 7;
    EXPECT_EQ(title->Init(&device, &engine), 0);
    EXPECT_EQ(engine.startRequest, -1);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_TITLE);
    EXPECT_TRUE(Drawn(*title).empty());
    // With nothing drawn, two right presses still move the highlight to the load choice.
    EXPECT_EQ(Press(*title, &InputScript::keyRight), 1);
    EXPECT_EQ(Press(*title, &InputScript::keyRight), 1);
    EXPECT_EQ(Press(*title, &InputScript::decide), 0);
    EXPECT_EQ(getNextMode(MODE_TITLE, &engine), MODE_LOAD);
}

TEST_F(TitleTest, HighlightsGrowByTwoPixelsAfterADeviceReset) {
    ASSERT_EQ(title->Init(&device, &engine), 1);
    Rest(*title, CentreOf(Item(0, false)));
    // The highlight, then the locked picture over the gallery.
    SpriteState before = Drawn(*title)[1];
    EXPECT_FLOAT_EQ(before.w, 115);
    EXPECT_FLOAT_EQ(before.h, 37);
    // After a device reset the highlight is 2 pixels larger each way (115 by 37 becomes 117 by
    // 39), while its x stays the same.
    title->OnLostDevice();
    title->OnResetDevice(&device);
    Rest(*title, CentreOf(Item(0, false)));
    SpriteState after = Drawn(*title)[1];
    EXPECT_FLOAT_EQ(after.w, 117);
    EXPECT_FLOAT_EQ(after.h, 39);
    EXPECT_FLOAT_EQ(after.x, before.x);
}

}  // namespace
}  // namespace menutest
