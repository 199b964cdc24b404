// The save and load screen: loading and saving through the slots, the
// comment dialog, the route-map hand-over, key navigation, the caption texts
// and their atlas, the comment popup, device reset and missing pictures.

#include <ctime>

#include "SystemMenu/Menus.h"
#include "tests/menu/support/ScreenTest.h"
#include "tests/menu/textfake/TextEngine.h"

namespace menutest {
namespace {

using MENU::SaveLoad;

MENU::ItemRect RowArea(int i) { return {0, 96.0f + 33 * i, 320, 31, 0, 0}; }
MENU::ItemRect CommentArea(int i) { return {328, 96.0f + 33 * i, 472, 31, 0, 0}; }
MENU::ItemRect PageButton(int p) { return {p == 0 ? 410.0f : 449.0f + 38 * (p - 1), 60, 38, 25, 0, 0}; }
constexpr MENU::ItemRect kBack = {702, 6, 98, 42, 0, 0};
constexpr MENU::ItemRect kRouteButton = {10, 54, 194, 38, 0, 0};
Point PointOf(int item) {
    if (item < 10) return CentreOf(RowArea(item));
    if (item < 20) return CentreOf(PageButton(item - 10));
    if (item == 20) return CentreOf(kBack);
    if (item == 21) return CentreOf(kRouteButton);
    return CentreOf(CommentArea(item - 22));
}

class SaveLoadTest : public ScreenTest<TextEngine> {
protected:
    SaveLoad& screen = MENU::Menus().saveLoad;

    void SetUp() override {
        std::vector<MapRegion> regions;
        for (int i = 0; i < 10; ++i) regions.push_back({CommentArea(i), 23 + i});
        for (int i = 0; i < 10; ++i) regions.push_back({RowArea(i), 1 + i});
        for (int p = 0; p < 10; ++p) regions.push_back({PageButton(p), 11 + p});
        regions.push_back({kBack, 21});
        regions.push_back({kRouteButton, 22});
        for (const char16_t* path : {u"System/SaveLoad/SaveLoad.cmap", u"System/SaveLoad/SaveLoad_Wide.cmap"})
            engine.clickMaps[path] = regions;
        screen.ShowPage(0);
    }
    void TearDown() override {
        screen.Term();
        EXPECT_TRUE(engine.AllGuardsIntact());
    }
    // Opens the screen through the library's protocol: in game for a save,
    // from the title for a load.
    void Open(bool save) {
        IMenuBase* menu = nullptr;
        if (save)
            setSystemInit(REQ_SAVE, &menu);
        else
            SystemInit(MODE_LOAD, &menu);
        ASSERT_EQ(menu, &screen);
        ASSERT_EQ(menu->Init(&device, &engine), 1);
    }
};

TEST_F(SaveLoadTest, LoadingTakesUsedSlotsOnlyAndThePageStaysForTheNextOpening) {
    engine.slots[34] = {u"d", u"c", u""};
    Open(false);
    EXPECT_EQ(screen.Page(), 0);
    EXPECT_EQ(ClickOn(screen, CentreOf(PageButton(3))), 1);
    EXPECT_EQ(screen.Page(), 3);
    screen.Term();

    engine.startRequest = 7;
    Open(false);
    EXPECT_EQ(engine.startRequest, -1);
    EXPECT_EQ(screen.Page(), 3);
    EXPECT_TRUE(screen.SlotUsed(4));
    engine.sounds.clear();
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(2))), 1);  // empty: the click sound and nothing else
    EXPECT_EQ(engine.sounds, std::vector<int>{2});
    EXPECT_EQ(engine.startRequest, -1);
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(4))), 0);
    EXPECT_EQ(engine.startRequest, 34);
    EXPECT_EQ(engine.menuRequests.back(), REQ_LEAVE_GAME);
    EXPECT_EQ(getNextMode(MODE_LOAD, &engine), MODE_GAME);
}

TEST_F(SaveLoadTest, ASlotThatCannotBeLoadedIsListedAndPickingItKeepsTheScreen) {
    engine.slots[3] = {u"12/24/2026 20:15", u"01", u"", 2};
    engine.slots[4] = {u"12/25/2026(Fri.)09:00", u"02", u""};
    Open(false);
    // Listed with its caption like any used slot, so that no save seems lost.
    EXPECT_TRUE(screen.SlotUsed(3));
    EXPECT_EQ(engine.TextAt(48 * 3 + 2, 0, 1024), u"12/24/2026 20:15");

    engine.logCalls = true;
    engine.sounds.clear();
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(3))), 1);
    // The engine is asked for the slot (and tells the player why it cannot
    // load it); the screen then takes the request back, sounds the refusal and
    // stays, and the menu is not left.
    std::vector<std::string> requests;
    for (const std::string& call : engine.calls)
        if (call.rfind("SetStartRequest", 0) == 0) requests.push_back(call);
    EXPECT_EQ(requests, (std::vector<std::string>{"SetStartRequest 3", "SetStartRequest -1"}));
    EXPECT_EQ(engine.startRequest, -1);
    EXPECT_TRUE(engine.menuRequests.empty());
    EXPECT_EQ(engine.sounds, (std::vector<int>{2, 0}));
    EXPECT_EQ(screen.Process(), 1);
    EXPECT_TRUE(screen.SlotUsed(3));

    // The loadable slot beside it still loads.
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(4))), 0);
    EXPECT_EQ(engine.startRequest, 4);
    EXPECT_EQ(engine.menuRequests, std::vector<int>{REQ_LEAVE_GAME});
}

TEST_F(SaveLoadTest, SavingWithoutCommentsSavesAtTheNextTickAndStaysOpen) {
    Open(true);
    ClickOn(screen, CentreOf(PageButton(1)));
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(5))), 1);
    EXPECT_TRUE(screen.SavePending());
    EXPECT_TRUE(engine.saves.empty());
    // The frame between shows the saving popup over everything, without highlights.
    const auto frame = Drawn(screen);
    ASSERT_FALSE(frame.empty());
    EXPECT_FLOAT_EQ(frame.back().x, -0.5f);
    EXPECT_FLOAT_EQ(frame.back().y, 74.5f);
    EXPECT_FALSE(DrawsSource(frame, 1, 122 + 32 * 5));

    const int reads = engine.saveInfoReads;
    EXPECT_EQ(screen.Process(), 1);
    ASSERT_EQ(engine.saves.size(), 1u);
    EXPECT_EQ(engine.saves[0].first, 15);
    EXPECT_EQ(engine.saves[0].second.comment, u"");
    EXPECT_EQ(engine.saves[0].second.chapter.size(), 3u);
    EXPECT_FALSE(screen.SavePending());
    EXPECT_EQ(engine.saveInfoReads, reads + 10);  // the captions are read again
    EXPECT_TRUE(screen.SlotUsed(5));
    EXPECT_EQ(screen.Process(), 1);
    EXPECT_EQ(engine.saves.size(), 1u);
}

TEST_F(SaveLoadTest, AFailedSaveIsSoundedAndTheRowKeepsItsSlot) {
    engine.slots[15] = {u"12/24/2026(Thu.)20:15", u"01", u""};
    engine.failSaves = true;
    Open(true);
    ClickOn(screen, CentreOf(PageButton(1)));
    EXPECT_TRUE(screen.SlotUsed(5));
    engine.sounds.clear();
    EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(5))), 1);
    EXPECT_EQ(screen.Process(), 1);
    ASSERT_EQ(engine.saves.size(), 1u);
    EXPECT_FALSE(screen.SavePending());
    // The cancel sound after the click. The engine tells the player why (one
    // line and a box); the screen adds no line of its own.
    EXPECT_EQ(engine.sounds.back(), 0);
    EXPECT_TRUE(engine.logged.empty());
    // The row still shows the slot as it was, and the screen stays open.
    EXPECT_TRUE(screen.SlotUsed(5));
    EXPECT_EQ(engine.slots[15].chapter, u"01");
    EXPECT_EQ(screen.Process(), 1);
}

TEST_F(SaveLoadTest, TheCommentDialogDecidesWhetherASaveHappens) {
    engine.textInput = 1;
    struct Case {
        std::optional<std::u16string> answer;
        bool saved;
    } cases[] = {{u"new words", true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        engine.slots[2] = {u"date", u"第1話", u"old words"};
        engine.saves.clear();
        engine.dialogShown.clear();
        engine.dialogAnswer = c.answer;
        Open(true);
        EXPECT_EQ(ClickOn(screen, CentreOf(RowArea(2))), 1);
        ASSERT_EQ(engine.dialogShown.size(), 1u);
        EXPECT_EQ(engine.dialogShown[0], u"old words");
        EXPECT_EQ(screen.SavePending(), c.saved);
        screen.Process();
        ASSERT_EQ(engine.saves.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(engine.saves[0].second.comment, u"new words");
        }
        screen.Term();
    }
}

TEST_F(SaveLoadTest, AnOverlongCommentIsCutToTheSlotBuffer) {
    engine.textInput = 1;
    engine.dialogAnswer = std::u16string(400, u'x');
    Open(true);
    ClickOn(screen, CentreOf(RowArea(0)));
    screen.Process();
    ASSERT_EQ(engine.saves.size(), 1u);
    EXPECT_EQ(engine.saves[0].second.comment.size(), 255u);
}

TEST_F(SaveLoadTest, TheRouteMapButtonHandsOverInLoadModeOnly) {
    Open(false);
    EXPECT_EQ(ClickOn(screen, CentreOf(kRouteButton)), 0);
    EXPECT_EQ(engine.menuRequests.back(), REQ_ROUTEMAP);
    EXPECT_EQ(screen.ToRouteMap(), 1);
    EXPECT_EQ(screen.GetKeepBgm(), 1);
    EXPECT_EQ(getNextMode(MODE_LOAD, &engine), MODE_ROUTEMAP);
    screen.Term();

    Open(true);
    EXPECT_EQ(screen.ToRouteMap(), 0);
    engine.menuRequests.clear();
    EXPECT_EQ(ClickOn(screen, CentreOf(kRouteButton)), 1);
    EXPECT_TRUE(engine.menuRequests.empty());
}

TEST_F(SaveLoadTest, BackAndCancelLeaveForTheGame) {
    Open(false);
    EXPECT_EQ(ClickOn(screen, CentreOf(kBack)), 0);
    EXPECT_EQ(engine.menuRequests.back(), REQ_NONE);
    screen.Term();

    Open(false);
    Rest(screen, CentreOf(RowArea(3)));
    engine.sounds.clear();
    engine.input.right = 1;
    EXPECT_EQ(screen.Process(), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{0});
    EXPECT_EQ(engine.menuRequests.back(), REQ_NONE);
    EXPECT_EQ(getNextMode(MODE_LOAD, &engine), MODE_TITLE);
}

TEST_F(SaveLoadTest, ClicksCountOnlyOnTheHighlightedItem) {
    engine.slots[1] = {u"d", u"c", u""};
    Open(false);
    Rest(screen, CentreOf(RowArea(0)));
    // Moved (in both directions, so the cursor counts as moved) and clicked in the same tick.
    engine.ClickAt(CentreOf({0, 96 + 33, 200, 31, 0, 0}));
    EXPECT_EQ(screen.Process(), 1);
    EXPECT_EQ(engine.startRequest, -1);
}

TEST_F(SaveLoadTest, DirectionKeysFollowTheScreensRings) {
    struct Case {
        bool save;
        int from;
        int InputScript::*key;
        int to;
    } cases[] = {
        {false, 5, &InputScript::up, 4},        {false, 0, &InputScript::up, 10},
        {false, 20, &InputScript::up, 9},       {false, 25, &InputScript::up, 20},
        {false, 3, &InputScript::down, 4},      {false, 9, &InputScript::down, 20},
        {false, 20, &InputScript::down, 10},    {false, 12, &InputScript::down, 0},
        {false, 10, &InputScript::keyLeft, 21}, {true, 10, &InputScript::keyLeft, 19},
        {false, 21, &InputScript::keyLeft, 19}, {false, 19, &InputScript::keyRight, 21},
        {true, 19, &InputScript::keyRight, 10}, {false, 21, &InputScript::keyRight, 10},
        {false, 4, &InputScript::keyLeft, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 100 + c.to);
        Open(c.save);
        // Start from the item by the mouse, then leave the mouse still.
        Rest(screen, PointOf(c.from));
        ASSERT_EQ(screen.HoverItem(), c.from);
        Press(screen, c.key);
        EXPECT_EQ(screen.HoverItem(), c.to);
        // Left and right onto a page button show that page.
        if (c.to >= 10 && c.to < 20 && (c.key == &InputScript::keyLeft || c.key == &InputScript::keyRight)) {
            EXPECT_EQ(screen.Page(), c.to - 10);
        }
        screen.Term();
        screen.ShowPage(0);
    }
}

TEST_F(SaveLoadTest, CaptionTextsHaveTheirFixedShape) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 7;
    struct Case {
        bool english;
        int story;
        const char16_t* date;
        const char16_t* chapter;
    } cases[] = {
        {true, 3, u" 1/ 5/2026(Mon.)09:07", u"03"},
        {false, 3, u"2026年 1月 5日(月)09:07", u"第3話"},
    };
    for (const Case& c : cases) {
        char16_t date[256], chapter[16];
        SaveLoad::FormatCaptionAt(t, c.story, c.english, date, 256, chapter, 16);
        EXPECT_EQ(std::u16string(date), c.date);
        EXPECT_EQ(std::u16string(chapter), c.chapter);
    }
    // Small buffers are never overrun and stay terminated.
    char16_t small[5];
    SaveLoad::FormatCaptionAt(t, 3, true, small, 5, small, 5);
    EXPECT_EQ(std::u16string(small), u"03");
}

TEST_F(SaveLoadTest, GlyphAdvancesByCharacter) {
    struct Case {
        char16_t ch;
        bool english;
        int advance;
    } cases[] = {{u'話', false, 45}, {u'話', true, 45}, {u'a', false, 24}, {u'i', true, 17}, {u'W', true, 35},
                 {u'm', true, 32},   {u'B', true, 28},  {u'b', true, 24}, {u'M', false, 24}};
    for (const Case& c : cases) EXPECT_EQ(SaveLoad::GlyphAdvance(c.ch, c.english), c.advance) << char(c.ch);
}

TEST_F(SaveLoadTest, UsedSlotsAreDrawnIntoTheAtlasRowByRow) {
    engine.textInput = 1;
    engine.slots[3] = {u"2026", u"第2話", u"hello"};
    Open(false);
    const int y = 48 * 3 + 2;
    EXPECT_EQ(engine.TextAt(y, 0, 1024), u"2026");
    EXPECT_EQ(engine.TextAt(y, 1024), u"第2話");
    EXPECT_EQ(engine.TextAt(48 * 3 + 514, 0, 1024), u"hello");
    // Japanese advances: 24 per narrow character, 45 per wide one.
    std::vector<int> xs;
    for (const Glyph& g : engine.glyphs)
        if (g.y == y && g.x >= 1024) xs.push_back(g.x);
    EXPECT_EQ(xs, (std::vector<int>{1024, 1069, 1093}));
    // Every used row's captions are drawn; the empty rows draw nothing.
    const auto frame = Drawn(screen);
    EXPECT_GE(frame.size(), 31u);  // base, current page, 10 dates, 10 chapters, 10 comments
}

TEST_F(SaveLoadTest, TheCommentPopupShowsOnRestWithItsSoundOnce) {
    engine.textInput = 1;
    engine.slots[1] = {u"d", u"c", std::u16string(25, u'あ')};
    engine.slots[9] = {u"d", u"c", u"短い"};
    Open(true);
    engine.sounds.clear();
    Rest(screen, CentreOf(CommentArea(1)));
    EXPECT_EQ(screen.HoverItem(), 23);
    screen.Process();
    EXPECT_EQ(engine.sounds, std::vector<int>{6});
    const auto frame = Drawn(screen);
    EXPECT_EQ(screen.PopupLineCount(), 2);
    EXPECT_TRUE(DrawsSource(frame, 474, 442));  // the box of row 1 on the chip picture
    engine.glyphs.clear();
    ASSERT_EQ(screen.LayoutCommentPopup(1), 1);
    EXPECT_EQ(engine.TextAt(514, 1024), std::u16string(20, u'あ'));
    EXPECT_EQ(engine.TextAt(578, 1024), std::u16string(5, u'あ'));

    // Near the bottom a one-line popup moves down to its row.
    ASSERT_EQ(screen.LayoutCommentPopup(9), 1);
    EXPECT_EQ(screen.PopupLineCount(), 1);
    // An empty row has no popup and no sound.
    engine.sounds.clear();
    Rest(screen, CentreOf(CommentArea(4)));
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(screen.LayoutCommentPopup(4), 0);
}

TEST_F(SaveLoadTest, EnglishPopupsBreakBetweenWordsAndKeepInsideTheAtlas) {
    engine.english = 1;
    engine.textInput = 1;
    std::u16string words;
    for (int i = 0; i < 12; ++i) words += u"word" + std::u16string(1, char16_t(u'a' + i)) + u" ";
    engine.slots[0] = {u"d", u"c", words};
    engine.slots[1] = {u"d", u"c", std::u16string(120, u'W')};  // one long word
    Open(false);
    engine.glyphs.clear();
    ASSERT_EQ(screen.LayoutCommentPopup(0), 1);
    EXPECT_EQ(screen.PopupLineCount(), 2);
    // The second line begins with a whole word.
    EXPECT_EQ(engine.TextAt(578, 1024).substr(0, 5), u"wordg");
    ASSERT_EQ(screen.LayoutCommentPopup(1), 1);
    EXPECT_TRUE(engine.GlyphCellsInside(2048, 1024));
}

TEST_F(SaveLoadTest, CaptionsScaleWithTheWideFullScreenLayout) {
    engine.SetDisplayShape(1, 1, 1);
    engine.slots[0] = {u"d", u"c", u""};
    Open(false);
    EXPECT_EQ(engine.opened.back(), u"System/SaveLoad/SaveLoad_Wide_Note.cmap");
    // The date of row 0: content (1, 100.5), 252 x 24, without the item rule's half pixel.
    bool found = false;
    for (const SpriteState& st : Drawn(screen))
        found = found || (std::fabs(st.x - 1.28f) < 1e-3f && std::fabs(st.y - 1.28f * 100.5f) < 1e-3f &&
                          std::fabs(st.w - 1.28f * 252) < 1e-3f && std::fabs(st.h - 1.28f * 24) < 1e-3f);
    EXPECT_TRUE(found);
}

TEST_F(SaveLoadTest, ADeviceResetReloadsTheClickMapForTheNewShape) {
    Open(false);
    screen.OnLostDevice();
    engine.displayType = 1;
    engine.opened.clear();
    EXPECT_EQ(screen.OnResetDevice(&device), 1);
    EXPECT_NE(std::find(engine.opened.begin(), engine.opened.end(), u"System/SaveLoad/SaveLoad_Wide.cmap"),
              engine.opened.end());
    engine.textureCreateOk = false;
    screen.OnLostDevice();
    screen.OnResetDevice(&device);
    EXPECT_NE(std::find(engine.logged.begin(), engine.logged.end(), u"%s : テクスチャの確保に失敗しました。\n|SaveLoad"),
              engine.logged.end());
}

TEST_F(SaveLoadTest, MissingPicturesAreLoggedAndTheScreenCanStillBeLeft) {
    engine.english = 1;
    engine.missingFiles.insert(u"System/SaveLoad/Popup_Save.png");
    Open(true);
    EXPECT_NE(std::find(engine.logged.begin(), engine.logged.end(),
                        u" Unable to open file %s\n|System/SaveLoad/Popup_Save.png"),
              engine.logged.end());
    screen.Term();

    // An earlier opening went to the route map; this one cannot load its picture.
    screen.toRouteMap = 1;
    engine.missingFiles.insert(u"System/SaveLoad/Load.png");
    IMenuBase* menu = nullptr;
    SystemInit(MODE_LOAD, &menu);
    EXPECT_EQ(menu->Init(&device, &engine), 0);
    ExpectBlankButCancelCloses(*menu);
    EXPECT_EQ(getNextMode(MODE_LOAD, &engine), MODE_TITLE);
}

}  // namespace
}  // namespace menutest
