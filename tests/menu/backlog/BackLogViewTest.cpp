// The back-log view: line breaking in both layouts and languages, ruby
// strings, where entries land in the atlas, scrolling by wheel, buttons and
// keys, closing, an empty log and device reset.

#include "SystemMenu/Menus.h"
#include "tests/menu/support/ScreenTest.h"
#include "tests/menu/textfake/TextEngine.h"

namespace menutest {
namespace {

using MENU::BackLogView;

constexpr MENU::ItemRect kVerticalButtons[5] = {
    {10, 409, 90, 34, 0, 0}, {100, 409, 89, 34, 0, 0}, {611, 409, 89, 34, 0, 0},
    {700, 409, 90, 34, 0, 0}, {702, 6, 98, 42, 0, 0},
};

std::u16string Repeat(const char16_t* s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class BackLogTest : public ScreenTest<TextEngine> {
protected:
    BackLogView& view = MENU::Menus().backLog;

    void SetUp() override {
        MapItems(u"System/BackLog/BackLog_Vertical.cmap", {std::begin(kVerticalButtons), std::end(kVerticalButtons)});
    }
    void TearDown() override {
        view.Term();
        EXPECT_TRUE(engine.AllGuardsIntact());
    }
    void Open() {
        IMenuBase* menu = nullptr;
        setSystemInit(REQ_BACKLOG, &menu);
        ASSERT_EQ(menu, &view);
        ASSERT_EQ(menu->Init(&device, &engine), 1);
    }
    void AddMessages(int n) {
        for (int i = 0; i < n; ++i) engine.backLog.push_back({2, u"", u"あ"});
    }
    std::vector<std::u16string> Break(bool vertical, bool english, const std::u16string& text) {
        view.SetLayout(vertical, english);
        view.BreakLines(text);
        std::vector<std::u16string> lines;
        for (int i = 0; i < view.LineCount(); ++i) lines.push_back(view.Line(i));
        return lines;
    }
};

TEST_F(BackLogTest, LinesBreakByTheRulesOfTheLayout) {
    using L = std::vector<std::u16string>;
    const std::u16string a13 = Repeat(u"あ", 13);
    std::u16string words;
    for (int i = 0; i < 10; ++i) words += u"abcd ";  // 50 characters
    struct Case {
        bool vertical, english;
        std::u16string text;
        L lines;
    } cases[] = {
        {true, false, Repeat(u"あ", 20), {a13, Repeat(u"あ", 7)}},
        {true, false, a13 + u"、い", {a13 + u"、", u"い"}},
        {true, false, a13 + u"ーーい", {a13 + u"ーー", u"い"}},
        {true, false, Repeat(u"あ", 12) + u"「いう", {Repeat(u"あ", 12) + u"「い", u"う"}},
        {false, false, Repeat(u"あ", 30), {Repeat(u"あ", 27), u"あああ"}},
        // The word that would reach the 48th place starts the next line; the space stays behind.
        {false, true, words, {Repeat(u"abcd ", 9), u"abcd "}},
        {true, false, u"あ\\nい\\x", {u"あい\\x"}},
        {true, false, Repeat(u"あ", 13 * 9), L(8, a13)},
        // A run that may not start a line never outgrows the line's buffer.
        {true, false, Repeat(u"ー", 100), {Repeat(u"ー", 69), Repeat(u"ー", 31)}},
        {false, true, std::u16string(100, u'x'), {std::u16string(69, u'x'), std::u16string(31, u'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(Break(c.vertical, c.english, c.text), c.lines);
    }
}

TEST_F(BackLogTest, RubyStringsSitOverTheirBase) {
    struct Case {
        bool vertical;
        std::u16string text, line, ruby;
    } cases[] = {
        {true, u"｜漢字《かんじ》です", u"漢字です", u"かんじ"},
        {true, u"あ｜漢字《かんじ》", u"あ漢字", u"\u3000\u3000かんじ"},
        {false, u"｜漢字《かんじ》", u"漢字", u"かんじ"},
        // A ruby text without its closing mark ends the message there.
        {true, u"｜字《じ", u"字", u" じ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Break(c.vertical, false, c.text);
        ASSERT_EQ(view.LineCount(), 1);
        EXPECT_EQ(view.Line(0), c.line);
        EXPECT_EQ(view.RubyLine(0), c.ruby);
        EXPECT_TRUE(view.HasRuby());
    }
}

TEST_F(BackLogTest, TheNewestEntryOpensCentredWithOlderOnesBeforeIt) {
    engine.backLog = {{2, u"", u"古い"}, {1, u"", u""}, {2, u"名前", u"新しい"}};
    Open();
    EXPECT_EQ(view.CurrentEntry(), 2);
    // Newest: a name and one line, room 126 + 36 * 2 = 198, drawn from 380 - 99.
    // Vertical columns: x = 1206 + 6 - position; the name from y 96, the text
    // from y 161 one line pitch (57) further on.
    const int start = 380 - 99;
    auto at = [&](char16_t ch, int x, int y) {
        for (const Glyph& g : engine.glyphs)
            if (g.ch == ch) return g.x == x && g.y == y;
        return false;
    };
    EXPECT_TRUE(at(u'名', 1212 - (start + 21), 96));
    EXPECT_TRUE(at(u'新', 1212 - (start + 21 + 57), 161));
    // The script change takes no room; the oldest message (room 162) ends where the newest starts.
    EXPECT_TRUE(at(u'古', 1212 - (start - 162 + 21), 161));
}

TEST_F(BackLogTest, TheViewOpensOnTheNewestMessageAndEveryEntryIsAStep) {
    // A scene change and a route point follow the last message, as when the log
    // is opened at the start of a scene.
    engine.backLog = {{2, u"", u"一"}, {1, u"", u""}, {2, u"", u"二"}, {1, u"", u""}, {3, u"", u""},
                      {2, u"", u"三"}, {1, u"", u""}, {3, u"", u""}};
    Open();
    EXPECT_EQ(view.CurrentEntry(), 5);
    auto xOf = [&](char16_t ch) {
        for (const Glyph& g : engine.glyphs)
            if (g.ch == ch) return g.x;
        return -1;
    };
    // Where a one-line message (room 162) lands: centred on the middle when it
    // is the current entry; when an entry that takes no room is current, the
    // message after it begins at the middle and the one before it ends there.
    const int centred = 1212 - (380 - 81 + 21), after = 1212 - (380 + 21), before = 1212 - (380 - 162 + 21);
    EXPECT_EQ(xOf(u'三'), centred);
    // Scene changes and route points take a step each, as messages do; the ends hold.
    constexpr int kWheelBack = -1;
    struct Step {
        int button, expected;
        char16_t shown;
        int x;
    } steps[] = {{1, 4, u'三', after},  {kWheelBack, 3, u'三', after}, {0, 0, u'一', centred},
                 {1, 0, u'一', centred}, {3, 3, u'二', before},          {2, 4, u'二', before},
                 {3, 7, u'三', before},  {2, 7, u'三', before},          {0, 4, u'三', after},
                 {1, 3, u'三', after},   {0, 0, u'一', centred}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expected);
        engine.glyphs.clear();
        if (s.button == kWheelBack) {
            engine.input.wheel = 1;
            EXPECT_EQ(view.Process(), 1);
            // The wheel leaves the highlight to the keys until the cursor moves
            // in both directions.
            Rest(view, {0.01f, 0.02f});
        } else {
            EXPECT_EQ(ClickOn(view, CentreOf(kVerticalButtons[s.button])), 1);
        }
        EXPECT_EQ(view.CurrentEntry(), s.expected);
        EXPECT_EQ(xOf(s.shown), s.x);
    }
}

TEST_F(BackLogTest, ALongNamedMessageShowsItsNameInTheFirstViewOfEveryLayout) {
    // The longest message the view lays out (a name and eight lines, room
    // 126 + 36 x 9), followed by a scene change and a route point.
    MapItems(u"System/BackLog/BackLog_Horizon.cmap", {});
    std::u16string words;
    for (int i = 0; i < 100; ++i) words += u"abcd ";
    for (const bool vertical : {true, false}) {
        for (const bool english : {false, true}) {
            SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal") + (english ? ", English" : ", Japanese"));
            engine.backLogType = vertical ? 1 : 0;
            engine.english = english ? 1 : 0;
            const std::u16string name = english ? u"Name" : u"名前";
            engine.backLog = {{2, u"", english ? u"x" : u"前"},
                              {2, name, english ? words : Repeat(u"あ", 400)},
                              {1, u"", u""},
                              {3, u"", u""}};
            engine.glyphs.clear();
            Open();
            EXPECT_EQ(view.CurrentEntry(), 1);
            // Drawn from 380 - 225: the name's line at 155 + 21, inside the view.
            int nameGlyphs = 0;
            for (const Glyph& g : engine.glyphs)
                if (g.ch == name[0]) {
                    ++nameGlyphs;
                    if (vertical)
                        EXPECT_EQ(g.x, 1212 - 176);
                    else
                        EXPECT_EQ(g.y, 176 - 6);
                }
            EXPECT_EQ(nameGlyphs, 1) << "the speaker's name is on the first view";
            view.Term();
        }
    }
}

TEST_F(BackLogTest, TheHorizontalLayoutDrawsRowsBelowEachOther) {
    engine.backLogType = 0;
    MapItems(u"System/BackLog/BackLog_Horizon.cmap", {});
    engine.backLog = {{2, u"", u"あい"}};
    Open();
    // One line, room 162, drawn from 299: the row at y = 299 + 21 - 6, text from x 110, advance 36.
    EXPECT_EQ(engine.TextAt(314), u"あい");
    std::vector<int> xs;
    for (const Glyph& g : engine.glyphs) xs.push_back(g.x);
    EXPECT_EQ(xs, (std::vector<int>{110, 146}));
    EXPECT_EQ(engine.opened[0], u"System/BackLog/BackLog_Horizon.png");
    view.Term();

    // In English the advance is 23 with each letter's own adjustment.
    engine.english = 1;
    engine.backLog = {{2, u"", u"MiAb"}};
    engine.glyphs.clear();
    Open();
    xs.clear();
    for (const Glyph& g : engine.glyphs) xs.push_back(g.x);
    EXPECT_EQ(xs, (std::vector<int>{110, 144, 160, 187}));
}

TEST_F(BackLogTest, WheelButtonsAndKeysMoveTheCurrentEntryWithinTheLog) {
    AddMessages(10);
    Open();
    struct Step {
        int wheel;
        MENU::ItemRect click;
        int expected;
    } steps[] = {
        {1, {}, 8},  {1, {}, 7},  {-1, {}, 8}, {0, kVerticalButtons[0], 5}, {0, kVerticalButtons[0], 2},
        {0, kVerticalButtons[0], 0}, {0, kVerticalButtons[1], 0}, {0, kVerticalButtons[3], 3},
        {0, kVerticalButtons[2], 4}, {0, kVerticalButtons[3], 7}, {0, kVerticalButtons[3], 9},
        {-1, {}, 9},
    };
    for (const Step& s : steps) {
        if (s.wheel) {
            engine.input.wheel = s.wheel;
            EXPECT_EQ(view.Process(), 1);
        } else {
            EXPECT_EQ(ClickOn(view, CentreOf(s.click)), 1);
        }
        EXPECT_EQ(view.CurrentEntry(), s.expected);
    }
}

TEST_F(BackLogTest, DirectionKeysMoveBetweenTheButtons) {
    struct Case {
        int from;
        int InputScript::*key;
        int to;
    } cases[] = {
        {-1, &InputScript::up, 4},        {2, &InputScript::up, 4},        {4, &InputScript::up, 0},
        {4, &InputScript::down, 3},       {1, &InputScript::down, 4},      {0, &InputScript::keyLeft, 3},
        {2, &InputScript::keyLeft, 1},    {3, &InputScript::keyRight, 0},  {4, &InputScript::keyLeft, 4},
    };
    AddMessages(2);
    Open();
    for (const Case& c : cases) {
        Rest(view, {0.01f, 0.02f});  // away first, so the next place counts as a move
        if (c.from < 0) {
            Rest(view, {0.5f, 0.5f});
        } else {
            Rest(view, CentreOf(kVerticalButtons[c.from]));
        }
        ASSERT_EQ(view.HoverItem(), c.from);
        Press(view, c.key);
        EXPECT_EQ(view.HoverItem(), c.to);
    }
}

TEST_F(BackLogTest, CloseAndCancelReturnToTheGameAndAnEmptyLogStillWorks) {
    Open();
    EXPECT_EQ(view.EntryCount(), 0);
    EXPECT_TRUE(engine.glyphs.empty());
    EXPECT_EQ(ClickOn(view, CentreOf(kVerticalButtons[0])), 1);
    EXPECT_EQ(ClickOn(view, CentreOf(kVerticalButtons[4])), 0);
    EXPECT_EQ(engine.menuRequests.back(), REQ_NONE);
    view.Term();

    Open();
    engine.sounds.clear();
    EXPECT_EQ(Press(view, &InputScript::cancel), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{0});
    EXPECT_EQ(engine.menuRequests.back(), REQ_NONE);
}

TEST_F(BackLogTest, RubyIsDrawnIntoItsOwnRegionWhenShown) {
    engine.agate = 1;
    engine.backLog = {{2, u"", u"｜漢字《かんじ》です"}};
    Open();
    int rubyGlyphs = 0;
    for (const Glyph& g : engine.glyphs)
        if (g.x >= 1536) {
            ++rubyGlyphs;
            EXPECT_EQ(g.x, 1536);  // ruby line 0 is the first column of the region
        }
    EXPECT_EQ(rubyGlyphs, 3);
    // Base, text and the 26 ruby quads.
    EXPECT_EQ(Drawn(view).size(), 28u);
}

TEST_F(BackLogTest, ManyRubyLinesNeverReachPastTheAtlas) {
    engine.agate = 1;
    engine.backLogType = 0;
    MapItems(u"System/BackLog/BackLog_Horizon.cmap", {});
    for (int i = 0; i < 40; ++i) engine.backLog.push_back({2, u"", Repeat(u"｜字《じ》", 20)});
    Open();
    EXPECT_TRUE(engine.GlyphCellsInside(4096, 1024));
}

TEST_F(BackLogTest, AResetRedrawsAndLogsATextureThatCannotBeMade) {
    AddMessages(3);
    Open();
    view.OnLostDevice();
    engine.glyphs.clear();
    engine.textureCreateOk = false;
    EXPECT_EQ(view.OnResetDevice(&device), 1);
    EXPECT_FALSE(engine.glyphs.empty());
    EXPECT_NE(std::find(engine.logged.begin(), engine.logged.end(), u"%s : テクスチャの確保に失敗しました。\n|BackLog"),
              engine.logged.end());
}

TEST_F(BackLogTest, AMissingBasePictureStillLetsTheScreenClose) {
    engine.missingFiles.insert(u"System/BackLog/BackLog_Vertical.png");
    IMenuBase* menu = nullptr;
    setSystemInit(REQ_BACKLOG, &menu);
    EXPECT_EQ(menu->Init(&device, &engine), 0);
    ExpectBlankButCancelCloses(*menu);
}

}  // namespace
}  // namespace menutest
