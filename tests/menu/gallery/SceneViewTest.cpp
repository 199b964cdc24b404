// The replay gallery driven through its ticks: tabs, pages, keys, picks of
// scenes and saves, the texts of the play-data tab and the comment balloon.

#include <algorithm>

#include "SystemMenu/Menus.h"
#include "SystemMenu/SceneTable.h"
#include "SystemMenu/SceneView.h"
#include "common/PanelryExports.h"
#include "tests/menu/gallery/GalleryEngine.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

using MENU::ItemRect;
using MENU::SceneAt;

// X of the ten page buttons of the play-data tab.
constexpr float kPageX[10] = {410, 449, 487, 525, 563, 601, 639, 677, 715, 753};

// Thumbnail frames in 4 columns and 3 rows; frame 5 lies at (230, 213).
ItemRect FrameRect(int i) {
    static const float xs[4] = {55, 230, 406, 581};
    static const float ys[3] = {107, 213, 318};
    return {xs[i % 4], ys[i / 4], 164, 94, 0, 0};
}

// Items 0..18 of the scenes tab.
std::vector<ItemRect> SceneItems() {
    // Item 0 is the scenes tab, 1 the play-data tab and 2 return; items 3 to 6 are the four page
    // buttons and 7 to 18 the twelve frames.
    std::vector<ItemRect> items = {{10, 54, 194, 38, 0, 0}, {204, 54, 194, 38, 0, 0}, {702, 6, 98, 42, 0, 0}};
    for (int k = 0; k < 4; ++k) items.push_back({639.0f + 38 * k, 60, 38, 25, 0, 0});
    for (int i = 0; i < 12; ++i) items.push_back(FrameRect(i));
    return items;
}

// Items 0..32 of the play-data tab: rows on the left, comment areas on the right.
std::vector<ItemRect> PlayDataItems() {
    std::vector<ItemRect> items = SceneItems();
    // Keeps the tabs and return, then adds rows as items 3 to 12, page buttons as 13 to 22 and
    // comment areas as 23 to 32.
    items.resize(3);
    for (int j = 0; j < 10; ++j) items.push_back({0, 96.0f + 33 * j, 320, 31, 0, 0});
    for (int k = 0; k < 10; ++k) items.push_back({kPageX[k], 60, 38, 25, 0, 0});
    for (int j = 0; j < 10; ++j) items.push_back({328, 96.0f + 33 * j, 470, 31, 0, 0});
    return items;
}

// A key case: the item the cursor rests on, the key pressed, and the item and page expected after
// it.
struct KeyCase {
    int from;
    int InputScript::*key;
    int to;
    int page;
};

class SceneViewTest : public ScreenTest<GalleryEngine> {
protected:
    MENU::SceneView& gallery = MENU::Menus().scene;
    std::vector<ItemRect> scenes = SceneItems();
    std::vector<ItemRect> playData = PlayDataItems();

    void SetUp() override {
        MapItems(u"System/Replay/Replay_HScene.cmap", scenes);
        MapItems(u"System/Replay/Replay_PlayData.cmap", playData);
    }
    void TearDown() override {
        gallery.Term();
        MENU::Menus().sceneCheck.Term();
        // The tab survives openings; the next test starts on the scenes tab.
        if (gallery.Mode() != 0) {
            gallery.Init(&device, &engine);
            gallery.Select(0);
            gallery.Term();
        }
    }
    void Unlock(int entry) { engine.Unlock(SceneAt(entry).own.unlockFlag); }
    Point Item(int item) const {
        // An item number means a different place on each tab, so the rectangle comes from the
        // current tab's list.
        const auto& items = gallery.Mode() == 0 ? scenes : playData;
        return CentreOf(items[size_t(item)]);
    }
    void ToPlayData() {
        ASSERT_EQ(1, ClickOn(gallery, Item(1)));
        ASSERT_EQ(1, gallery.Mode());
    }
    // From the item under the resting cursor, one key: the highlight and the
    // page it leads to.
    void ExpectKeyMove(const KeyCase& c) {
        Rest(gallery, Item(c.from));
        ASSERT_EQ(c.from, gallery.HoverItem());
        Press(gallery, c.key);
        EXPECT_EQ(c.to, gallery.HoverItem()) << "from " << c.from;
        EXPECT_EQ(c.page, gallery.Page()) << "from " << c.from;
    }
};

TEST_F(SceneViewTest, OpeningLoadsTheScenesTabAndEndsAnEarlierReplay) {
    engine.startRequest = 12;
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    for (const char16_t* path : {u"System/Replay/Replay_HScene.png", u"System/Replay/Replay_HScene_Chip.png",
                                 u"System/Replay/Replay_HScene.cmap", u"System/Replay/Replay_Thm01.png"})
        EXPECT_NE(engine.opened.end(), std::find(engine.opened.begin(), engine.opened.end(), path));
    // An earlier start request of 12 is taken back to -1, and list and replay modes are each set
    // to 0 once.
    EXPECT_EQ(-1, engine.startRequest);
    EXPECT_EQ(std::vector<int>{0}, engine.listModes);
    EXPECT_EQ(std::vector<int>{0}, engine.replayModes);
    EXPECT_EQ(0, gallery.Page());
    EXPECT_EQ(-1, gallery.Entry());
}

TEST_F(SceneViewTest, MissingBasePictureFailsButCancelStillLeaves) {
    engine.missingFiles.insert(u"System/Replay/Replay_HScene.png");
    EXPECT_EQ(0, gallery.Init(&device, &engine));
    // Without its base picture the gallery opens blank, and cancel still closes it with sound 0
    // back to the title.
    ExpectBlankButCancelCloses(gallery);
    EXPECT_EQ(std::vector<int>{0}, engine.sounds);
    EXPECT_EQ(MODE_TITLE, getNextMode(MODE_REPLAY, &engine));
}

TEST_F(SceneViewTest, LockedSceneIsNotPickedButRemembered) {
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // A locked scene stays open (1) without a sound or a play list, but Entry remembers it.
    EXPECT_EQ(1, ClickOn(gallery, Item(7 + 3)));
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(3, gallery.Entry());
    EXPECT_TRUE(engine.scriptList.empty());
    EXPECT_EQ(0, gallery.replayStarted);
}

TEST_F(SceneViewTest, UnlockedScenePickStartsItsPlayList) {
    Unlock(3);
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // An unlocked scene closes the gallery with sound 2, queues its first script and leads to the
    // game.
    EXPECT_EQ(0, ClickOn(gallery, Item(7 + 3)));
    EXPECT_EQ(std::vector<int>{2}, engine.sounds);
    EXPECT_EQ(std::vector<std::u16string>{SceneAt(3).own.scripts[0]}, engine.scriptList);
    EXPECT_EQ(1, gallery.replayStarted);
    EXPECT_EQ(MODE_GAME, getNextMode(MODE_REPLAY, &engine));
}

TEST_F(SceneViewTest, ReturnAndCancelLeaveToTheTitle) {
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    EXPECT_EQ(0, ClickOn(gallery, Item(2)));
    EXPECT_EQ(MODE_TITLE, getNextMode(MODE_REPLAY, &engine));
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // The host's close request leads to exit, whereas the return item leads to the title.
    gallery.SetCloseRequest(1);
    EXPECT_EQ(0, gallery.Process());
    EXPECT_EQ(MODE_EXIT, getNextMode(MODE_REPLAY, &engine));
}

TEST_F(SceneViewTest, FourthPageHoldsTheLastFiveEntries) {
    // Entry 5 is unlocked so that position 5 has content on the first page, which the fourth page
    // must not borrow.
    Unlock(40);
    Unlock(5);  // position 5 of page 1; the same position of page 4 is empty
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // The fourth page button turns to page 3; three pages of twelve hold entries 0 to 35, leaving
    // 36 to 40 for it.
    EXPECT_EQ(1, ClickOn(gallery, Item(6)));
    EXPECT_EQ(3, gallery.Page());
    EXPECT_EQ(engine.opened.back(), u"System/Replay/Replay_Thm04.png");
    // Frames are drawn for positions 0..4 only.
    const auto frame = Drawn(gallery);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i < 5, DrawsSource(frame, 1.0f + 165 * (i % 4), 122.0f + 95 * (i / 4))) << i;
    // Position 5 is empty: nothing happens; position 4 is entry 40.
    engine.sounds.clear();
    EXPECT_EQ(1, ClickOn(gallery, Item(7 + 5)));
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(0, ClickOn(gallery, Item(7 + 4)));
    EXPECT_EQ(SceneAt(40).own.scripts[0], engine.scriptList.back());
}

TEST_F(SceneViewTest, LockedScenesShowTheirFrameWithoutAThumbnail) {
    Unlock(1);
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    const auto frame = Drawn(gallery);
    EXPECT_TRUE(DrawsSource(frame, 166, 122));   // frame of position 1
    EXPECT_TRUE(DrawsSource(frame, 166, 286));   // its thumbnail
    EXPECT_TRUE(DrawsSource(frame, 331, 122));   // frame of position 2
    EXPECT_FALSE(DrawsSource(frame, 331, 286));  // locked: no thumbnail
    Rest(gallery, Item(7 + 1));
    EXPECT_TRUE(DrawsSource(Drawn(gallery), 166, 1));  // the highlighted look
}

TEST_F(SceneViewTest, MissingThumbnailsStillLetScenesBePicked) {
    Unlock(1);
    engine.missingFiles.insert(u"System/Replay/Replay_Thm01.png");
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // The missing thumbnail is logged as the message text and the path joined by a bar, and its
    // scene can still be picked.
    EXPECT_EQ(u"ファイル「%s」を開けません。\n|System/Replay/Replay_Thm01.png", engine.logged.back());
    EXPECT_FALSE(DrawsSource(Drawn(gallery), 166, 286));
    EXPECT_EQ(0, ClickOn(gallery, Item(7 + 1)));
}

TEST_F(SceneViewTest, DirectionKeysOnTheScenesTab) {
    // A key that lands on a page button turns to its page: item 5 gives page 2, and left from item
    // 0 wraps to item 6 and page 3; keys from an edge frame with nowhere to go keep the highlight.
    const KeyCase cases[] = {
        {11, &InputScript::keyLeft, 11, 0},  {10, &InputScript::keyRight, 10, 0}, {8, &InputScript::keyLeft, 7, 0},
        {2, &InputScript::up, 18, 0},        {7, &InputScript::up, 3, 0},         {12, &InputScript::up, 8, 0},
        {15, &InputScript::down, 2, 0},      {9, &InputScript::down, 13, 0},      {2, &InputScript::down, 3, 0},
        {3, &InputScript::keyLeft, 1, 0},    {1, &InputScript::keyLeft, 0, 0},    {0, &InputScript::keyLeft, 6, 3},
        {6, &InputScript::keyRight, 0, 0},   {0, &InputScript::keyRight, 1, 0},   {1, &InputScript::keyRight, 3, 0},
        {4, &InputScript::keyRight, 5, 2},   {18, &InputScript::keyRight, 18, 0},
    };
    for (const KeyCase& c : cases) {
        ASSERT_EQ(1, gallery.Init(&device, &engine));
        ExpectKeyMove(c);
        // An ASSERT in ExpectKeyMove only leaves the helper, so the loop checks for it and stops.
        if (HasFatalFailure()) return;
        // The resting cursor does not take the highlight back.
        gallery.Process();
        EXPECT_EQ(c.to, gallery.HoverItem()) << "from " << c.from;
        gallery.Term();
    }
}

TEST_F(SceneViewTest, DirectionKeysOnThePlayDataTab) {
    // Page buttons 13 to 22 stand for pages 0 to 9, so left from item 0 wraps to item 22 and page
    // 9, and right from 13 to 14 turns to page 1.
    const KeyCase cases[] = {
        {5, &InputScript::up, 4, 0},         {3, &InputScript::up, 13, 0},        {2, &InputScript::up, 12, 0},
        {0, &InputScript::up, 2, 0},         {11, &InputScript::down, 12, 0},     {12, &InputScript::down, 2, 0},
        {2, &InputScript::down, 13, 0},      {0, &InputScript::down, 3, 0},       {14, &InputScript::keyLeft, 13, 0},
        {13, &InputScript::keyLeft, 1, 0},   {0, &InputScript::keyLeft, 22, 9},   {22, &InputScript::keyRight, 0, 0},
        {1, &InputScript::keyRight, 13, 0},  {13, &InputScript::keyRight, 14, 1}, {5, &InputScript::keyLeft, 5, 0},
    };
    for (const KeyCase& c : cases) {
        ASSERT_EQ(1, gallery.Init(&device, &engine));
        // The tab is kept across openings, so only the first case has to switch to play data.
        if (gallery.Mode() != 1) ToPlayData();
        ExpectKeyMove(c);
        if (HasFatalFailure()) return;
        gallery.Term();
    }
}

TEST_F(SceneViewTest, TabsStartOnTheirFirstPageAndTheTabIsKept) {
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // The scenes tab goes to page 2, yet the play-data tab opens on page 0; later the tab is kept
    // across Term and Init, and going back to scenes opens page 0 and reloads the first thumbnail
    // sheet.
    EXPECT_EQ(1, ClickOn(gallery, Item(5)));
    EXPECT_EQ(2, gallery.Page());
    ToPlayData();
    EXPECT_EQ(0, gallery.Page());
    gallery.Term();
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    EXPECT_EQ(1, gallery.Mode());
    EXPECT_EQ(1, ClickOn(gallery, Item(0)));
    EXPECT_EQ(0, gallery.Mode());
    EXPECT_EQ(0, gallery.Page());
    EXPECT_EQ(engine.opened.back(), u"System/Replay/Replay_Thm01.png");
}

TEST_F(SceneViewTest, PlayDataRowsShowDateChapterAndComment) {
    engine.textInput = 1;
    engine.slots[13] = {u"AB\u65e5", u"\u7b2c1", u"hi"};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    ToPlayData();
    // Slot 13 is row 3 of page 2, which shows slots 10 to 19.
    EXPECT_EQ(1, ClickOn(gallery, Item(14)));  // page 2: slots 10..19
    EXPECT_EQ(1, gallery.Page());
    engine.glyphs.clear();
    gallery.Select(15);  // page 3 and back to page 2 redraws
    engine.glyphs.clear();
    gallery.Select(14);
    const std::vector<std::tuple<int, int, char16_t>> expected = {
        {0, 144, u'A'}, {24, 144, u'B'}, {48, 144, u'\u65e5'},        // date: row 3, y 48 x 3
        {1024, 144, u'\u7b2c'}, {1069, 144, u'1'},                      // chapter
        {0, 656, u'h'}, {24, 656, u'i'},                                // comment, 512 lower
    };
    // Exactly seven glyphs: narrow ones advance 24 and wide ones 45, so the chapter's '1' lands at
    // 1024 + 45 = 1069.
    ASSERT_EQ(expected.size(), engine.glyphs.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::get<0>(expected[i]), engine.glyphs[i].x) << i;
        EXPECT_EQ(std::get<1>(expected[i]), engine.glyphs[i].y) << i;
        EXPECT_EQ(std::get<2>(expected[i]), engine.glyphs[i].ch) << i;
    }
    // The date sprite of row 3 shows its caption line at half size.
    const auto frame = Drawn(gallery);
    EXPECT_TRUE(DrawsSource(frame, 0, 48 * 3 + 2));
    EXPECT_TRUE(DrawsSource(frame, 1024, 48 * 3 + 2));
    EXPECT_TRUE(DrawsSource(frame, 0, 48 * 3 + 514));
}

TEST_F(SceneViewTest, LongCaptionsAreCutAtTwentyCharacters) {
    engine.slots[0] = {std::u16string(40, u'\u3042'), u"", u""};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    engine.glyphs.clear();
    ToPlayData();
    // Forty characters are cut to twenty, the last at 19 × 45 = 855.
    EXPECT_EQ(20u, engine.glyphs.size());
    EXPECT_EQ(19 * 45, engine.glyphs.back().x);
}

TEST_F(SceneViewTest, PickingAUsedRowReplaysThatSave) {
    engine.slots[27] = {u"d", u"c", u""};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    ToPlayData();
    ASSERT_EQ(1, ClickOn(gallery, Item(15)));  // page 3
    engine.sounds.clear();
    // An empty slot sounds 2, keeps the gallery open and sets no start request.
    EXPECT_EQ(1, ClickOn(gallery, Item(3 + 6)));  // slot 26 is empty
    EXPECT_EQ(std::vector<int>{2}, engine.sounds);
    EXPECT_EQ(-1, engine.startRequest);
    // Page 3, row 7 is slot 27: it sets the start request, turns replay mode on and asks to leave
    // the game.
    EXPECT_EQ(0, ClickOn(gallery, Item(3 + 7)));
    EXPECT_EQ(27, engine.startRequest);
    EXPECT_EQ(1, engine.replayMode);
    EXPECT_EQ(std::vector<int>{REQ_LEAVE_GAME}, engine.menuRequests);
    EXPECT_EQ(MODE_GAME, getNextMode(MODE_REPLAY, &engine));
}

// An English date is 21 characters long: the play-data list draws all of it,
// as the save screen does.
TEST_F(SceneViewTest, AnEnglishDateIsDrawnWhole) {
    engine.english = 1;
    engine.slots[2] = {u"12/24/2026(Thu.)20:15", u"01", u""};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    engine.glyphs.clear();
    ToPlayData();
    // TextAt reads row 2 at y 96, up to x 1024, where the chapter begins.
    EXPECT_EQ(engine.TextAt(48 * 2, 0, 1024), u"12/24/2026(Thu.)20:15");
    EXPECT_EQ(engine.TextAt(48 * 2, 1024), u"01");
}

// A slot the engine cannot load is listed like the load screen lists it; picked,
// the engine is asked for it (and explains it to the player), the request is
// taken back, the refusal sounded, and the gallery stays.
TEST_F(SceneViewTest, ASlotThatCannotBeLoadedIsListedAndPickingItKeepsTheGallery) {
    // The 2 in the fourth field is what makes this slot one the engine cannot load.
    engine.slots[3] = {u"12/24/2026 20:15", u"01", u"", 2};
    engine.slots[4] = {u"d", u"c", u""};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    ToPlayData();
    EXPECT_EQ(engine.TextAt(48 * 3, 0, 1024), u"12/24/2026 20:15");

    engine.logCalls = true;
    engine.sounds.clear();
    EXPECT_EQ(1, ClickOn(gallery, Item(3 + 3)));
    std::vector<std::string> requests;
    for (const std::string& call : engine.calls)
        if (call.rfind("SetStartRequest", 0) == 0) requests.push_back(call);
    // The start request is set to the slot and then taken back to -1, and the sounds are 2 and
    // then 0.
    EXPECT_EQ(requests, (std::vector<std::string>{"SetStartRequest 3", "SetStartRequest -1"}));
    EXPECT_EQ(-1, engine.startRequest);
    EXPECT_EQ(0, engine.replayMode);
    EXPECT_TRUE(engine.menuRequests.empty());
    EXPECT_EQ(engine.sounds, (std::vector<int>{2, 0}));
    EXPECT_EQ(1, gallery.Process());

    // The loadable slot below it still replays.
    EXPECT_EQ(0, ClickOn(gallery, Item(3 + 4)));
    EXPECT_EQ(4, engine.startRequest);
    EXPECT_EQ(1, engine.replayMode);
    EXPECT_EQ(std::vector<int>{REQ_LEAVE_GAME}, engine.menuRequests);
}

TEST_F(SceneViewTest, HoveringACommentPlaysTheViewSoundOnce) {
    engine.textInput = 1;
    engine.slots[4] = {u"d", u"c", u"note"};
    engine.slots[5] = {u"d", u"c", u""};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    ToPlayData();
    engine.sounds.clear();
    // Resting on an empty comment plays nothing; sound 6 is played only once for row 4, even after
    // further ticks.
    Rest(gallery, Item(23 + 5));  // empty comment
    Rest(gallery, Item(23 + 4));
    gallery.Process();
    gallery.Process();
    EXPECT_EQ(std::vector<int>{6}, engine.sounds);
}

TEST_F(SceneViewTest, CommentBalloonOfTheBottomRowHangsFromTwoRowsAbove) {
    engine.textInput = 1;
    engine.slots[9] = {u"d", u"c", u"0123456789"};
    engine.slots[2] = {u"d", u"c", u"0123456789"};
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    ToPlayData();
    Rest(gallery, Item(23 + 9));
    engine.glyphs.clear();
    auto frame = Drawn(gallery);
    ASSERT_FALSE(engine.glyphs.empty());
    // The last ten glyphs are the comment, whose first glyph starts at x 1024.
    EXPECT_EQ(1024, engine.glyphs[engine.glyphs.size() - 10].x);
    EXPECT_EQ(512 + 132, engine.glyphs.back().y);
    // Balloon of row 7 (odd: source x 474, y 442 + 98 x 3), moved down and short.
    auto balloon = std::find_if(frame.begin(), frame.end(),
                                [](const SpriteState& s) { return s.u == 474 && s.v == 442 + 98 * 3; });
    ASSERT_NE(frame.end(), balloon);
    // 75 + 64.67 + 96 + 231 - 0.5 puts the balloon at about 466.17, and its height is 32.33 - 1 =
    // 31.33.
    EXPECT_NEAR(75 + 2 * 97.0f / 3 + 96 + 33 * 7 - 0.5f, balloon->y, 0.01f);
    EXPECT_NEAR(97.0f / 3 - 2 + 1, balloon->h, 0.01f);
    // Row 2 starts at its own top.
    Rest(gallery, Item(23 + 2));
    frame = Drawn(gallery);
    balloon = std::find_if(frame.begin(), frame.end(),
                           [](const SpriteState& s) { return s.u == 1 && s.v == 442 + 98; });
    ASSERT_NE(frame.end(), balloon);
    // Row 2 is even: its balloon takes source x 1 and sits at 75 + 96 + 66 - 0.5 = 236.5.
    EXPECT_NEAR(75 + 96 + 33 * 2 - 0.5f, balloon->y, 0.01f);
    // The picture is rebuilt only when the row changes.
    engine.glyphs.clear();
    Drawn(gallery);
    EXPECT_TRUE(engine.glyphs.empty());
}

TEST_F(SceneViewTest, DeviceResetLoadsTheClickMapOfTheNewShape) {
    Unlock(0);
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    gallery.OnLostDevice();
    engine.displayType = 1;
    // After the reset, display type 1 makes the gallery open the Wide click map, so the test gives
    // that path the same items.
    engine.clickMaps[u"System/Replay/Replay_HScene_Wide.cmap"] = engine.clickMaps[u"System/Replay/Replay_HScene.cmap"];
    gallery.OnResetDevice(&device);
    EXPECT_NE(engine.opened.end(),
              std::find(engine.opened.begin(), engine.opened.end(), u"System/Replay/Replay_HScene_Wide.cmap"));
    // The current page's thumbnail sheet is loaded last, so the unlocked entry 0 still draws its
    // thumbnail.
    EXPECT_EQ(u"System/Replay/Replay_Thm01.png", engine.opened.back());
    EXPECT_TRUE(DrawsSource(Drawn(gallery), 1, 286));
}

TEST_F(SceneViewTest, VariantScenesOpenThePopupWhichStartsTheVariant) {
    Unlock(11);
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    // A variant scene closes the gallery towards the popup without queuing anything.
    EXPECT_EQ(0, ClickOn(gallery, Item(7 + 11)));
    EXPECT_EQ(1, gallery.popupRequested);
    EXPECT_EQ(0, gallery.replayStarted);
    EXPECT_TRUE(engine.scriptList.empty());
    EXPECT_EQ(MODE_SCENECHECK, getNextMode(MODE_REPLAY, &engine));

    MENU::SceneCheck& popup = MENU::Menus().sceneCheck;
    // Unlocks variant 2 of kind 0; entry 11 has four variants, and picking one starts its list and
    // leads to the game.
    engine.Unlock(MENU::SceneCheck::UnlockFlag(0, 2));
    ASSERT_EQ(1, popup.Init(&device, &engine));
    EXPECT_EQ(4, popup.VariantCount());
    EXPECT_EQ(0, popup.Select(2));
    EXPECT_EQ(1, gallery.replayStarted);
    EXPECT_EQ(std::vector<std::u16string>{SceneAt(11).variants[2].scripts[0]}, engine.scriptList);
    EXPECT_EQ(MODE_GAME, getNextMode(MODE_SCENECHECK, &engine));

    // The next process of the gallery forgets the popup request.
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    EXPECT_EQ(0, gallery.popupRequested);
}

}  // namespace
}  // namespace menutest
