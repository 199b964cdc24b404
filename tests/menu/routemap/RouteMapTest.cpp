// The route map: pages and their files, nodes shown and reached, the locator,
// restarting from a route point, the key rings with their story switches, the
// return to the load screen, the completion text and device reset. The story
// position comes from the real route library over the stand-in's flags.

#include <cstdio>

#include "SystemMenu/Menus.h"
#include "common/PlotweaveExports.h"
#include "tests/menu/support/ScreenTest.h"
#include "tests/menu/textfake/TextEngine.h"

namespace menutest {
namespace {

using MENU::RouteMap;

// Left edges of the six story tabs, one tab per story. Each tab is 38 wide at y 10.
const float kTabX[6] = {562, 601, 639, 677, 715, 753};
MENU::ItemRect Tab(int t) { return {kTabX[t], 10, 38, 25, 0, 0}; }
constexpr MENU::ItemRect kReturn = {10, 5, 194, 35, 0, 0};
// Judging by the tests, the four arrows are previous story, next story, previous page and next
// page, in that order.
MENU::ItemRect Arrow(int a) {
    const float xs[4] = {7, 63, 132, 188};
    return {xs[a], 45, 56, 24, 0, 0};
}
// Stories 0 and 1 have a single page, and their file names carry no page suffix (see Stem).
const int kPageCounts[6] = {1, 1, 2, 4, 4, 4};
// For each page, the route point of its first node. PlaceOn takes CheckScript minus 11 minus this
// value as the node index on the page.
const int kFirstPoints[6][4] = {{0}, {0}, {0, 7}, {0, 8, 16, 31}, {0, 11, 29, 48}, {0, 11, 20, 33}};
const int kNodeCounts[6][4] = {{4}, {9}, {7, 4}, {8, 8, 15, 4}, {11, 18, 19, 9}, {11, 9, 13, 12}};

// Copies byte by byte, so this is only right for ASCII names such as the ones built here.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// For story 4, page 1 this gives "System/RouteMap/05/RouteMap05-2"; for story 0 it gives
// "System/RouteMap/01/RouteMap01".
std::u16string Stem(int story, int page) {
    char name[64];
    if (story < 2)
        std::snprintf(name, sizeof name, "System/RouteMap/%02d/RouteMap%02d", story + 1, story + 1);
    else
        std::snprintf(name, sizeof name, "System/RouteMap/%02d/RouteMap%02d-%d", story + 1, story + 1, page + 1);
    return Widen(name);
}
// For 511 this gives "SP511"; the number is padded to at least three digits.
std::u16string PointFlag(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "SP%03d", number);
    return Widen(name);
}

class RouteMapTest : public ScreenTest<TextEngine> {
protected:
    RouteMap& map = MENU::Menus().routeMap;

    // Each page's click map lists its items in a fixed order: tabs 0 to 5, Return as 6, arrows 7
    // to 10, then the nodes from 11. Hover numbers in the tests follow this order.
    void SetUp() override {
        for (int s = 0; s < 6; ++s)
            for (int p = 0; p < kPageCounts[s]; ++p) {
                std::vector<MENU::ItemRect> items;
                for (int t = 0; t < 6; ++t) items.push_back(Tab(t));
                items.push_back(kReturn);
                for (int a = 0; a < 4; ++a) items.push_back(Arrow(a));
                for (int n = 0; n < kNodeCounts[s][p]; ++n) items.push_back(RouteMap::NodeRect(s, p, n));
                MapItems(Stem(s, p) + u".cmap", items);
            }
        // The route map, its page, the save/load flag and the route-load state are all static
        // library state, so each test resets them.
        map.ShowPage(0, 0);
        MENU::Menus().saveLoad.toRouteMap = 0;
        ResetRouteLoad();
    }
    void TearDown() override {
        map.Term();
        EXPECT_TRUE(engine.AllGuardsIntact());
    }
    // In game the map is opened through a request; on the title side it is opened through a mode.
    // Either way it has to hand back the library's one route map.
    void Open(bool inGame) {
        IMenuBase* menu = nullptr;
        if (inGame)
            setSystemInit(REQ_ROUTEMAP, &menu);
        else
            SystemInit(MODE_ROUTEMAP, &menu);
        ASSERT_EQ(menu, &map);
        ASSERT_EQ(menu->Init(&device, &engine), 1);
    }
    // Uses the story and page currently shown, so it has to be called after Open or ShowPage.
    Point NodePoint(int node) { return CentreOf(RouteMap::NodeRect(map.StoryIndex(), map.PageShown(), node)); }
    // Puts the play on a route and scene whose map position lies on the page,
    // as the route library reports it; false when the story has none there.
    bool PlaceOn(int story, int page) {
        // Searches every route and scene for a position on the page. ROUTE and SCENE are left at
        // the values found. On failure they are left at the last pair tried.
        for (int route = 0; route < 55; ++route)
            for (int scene = 0; scene < 80; ++scene) {
                engine.gameInts[u"ROUTE"] = route;
                engine.gameInts[u"SCENE"] = scene;
                if (GetStory(&engine) != story + 1 || GetRouteMapPage(&engine, story) != page) continue;
                const int node = CheckScript(&engine, story) - 11 - kFirstPoints[story][page];
                if (node >= 0 && node < kNodeCounts[story][page]) return true;
            }
        return false;
    }
};

TEST_F(RouteMapTest, InGameTheMapOpensOnThePositionAndAReachedPointRestartsThere) {
    ASSERT_TRUE(PlaceOn(4, 1));
    const int marker = CheckScript(&engine, 4);
    // One 11 is the offset of the first node item, and the other is the first point of story 4's
    // page 1. Because those two are equal, PositionItem (marker - 11) is also that node's map
    // item.
    const int node = marker - 11 - 11;
    // The point is only reached when its flag is set on both the system and the game side. The
    // restart request below uses the same number, 511 + node.
    engine.systemBools[PointFlag(500 + 11 + node)] = 1;
    engine.gameBools[PointFlag(500 + 11 + node)] = 1;
    Open(true);
    EXPECT_EQ(map.StoryIndex(), 4);
    EXPECT_EQ(map.PageShown(), 1);
    EXPECT_EQ(map.PositionItem(), marker - 11);
    EXPECT_TRUE(map.LocatorShown());
    EXPECT_TRUE(map.NodeShown(node));
    EXPECT_TRUE(map.NodeReached(node));
    EXPECT_EQ(engine.opened[0], u"System/RouteMap/05/RouteMap05-2.png");
    // The locator is drawn from its own row of the chip picture.
    EXPECT_TRUE(DrawsSource(Drawn(map), 1 + 39.0f * node, 183));

    engine.sounds.clear();
    // Clicking a reached node returns 0 (leave), plays sound 2, requests the start point and
    // leaving the game, and marks a route load.
    EXPECT_EQ(ClickOn(map, NodePoint(node)), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{2});
    EXPECT_EQ(engine.startRequest, 500 + 11 + node);
    EXPECT_EQ(engine.menuRequests.back(), REQ_LEAVE_GAME);
    EXPECT_EQ(GetRouteLoad(), 1);
    ResetRouteLoad();
    EXPECT_EQ(GetRouteLoad(), 0);
}

TEST_F(RouteMapTest, OnTheTitleSideNodesAreShownButNeverPicked) {
    // On the title side only the system flag counts: the node is shown but not reached, and a
    // click on it returns 1 with no sound and no start request.
    engine.systemBools[PointFlag(101)] = 1;
    engine.gameBools[PointFlag(101)] = 1;  // ignored on the title side
    Open(false);
    EXPECT_TRUE(map.NodeShown(1));
    EXPECT_FALSE(map.NodeReached(1));
    EXPECT_TRUE(DrawsSource(Drawn(map), 40, 144));
    engine.sounds.clear();
    EXPECT_EQ(ClickOn(map, NodePoint(1)), 1);
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(engine.startRequest, -1);
    // Up from a tab goes to the first tab: the position item is 0 here.
    Rest(map, CentreOf(Tab(3)));
    Press(map, &InputScript::up);
    EXPECT_EQ(map.HoverItem(), 0);
}

TEST_F(RouteMapTest, EachPageLoadsItsOwnFiles) {
    struct Case {
        int story, page;
        const char16_t* base;
        const char16_t* chip;
    } cases[] = {
        {0, 0, u"System/RouteMap/01/RouteMap01.png", u"System/RouteMap/01/RouteMap01_Chip.png"},
        {3, 2, u"System/RouteMap/04/RouteMap04-3.png", u"System/RouteMap/04/RouteMap04-3_Chip.png"},
        // A page carried over from a story with more pages stays inside this one.
        {2, 3, u"System/RouteMap/03/RouteMap03-2.png", u"System/RouteMap/03/RouteMap03-2_Chip.png"},
    };
    for (const Case& c : cases) {
        map.ShowPage(c.story, c.page);
        engine.opened.clear();
        Open(false);
        ASSERT_GE(engine.opened.size(), 3u);
        EXPECT_EQ(engine.opened[0], c.base);
        EXPECT_EQ(engine.opened[1], c.chip);
        // The click map name is the base picture's name with ".png" changed to ".cmap".
        EXPECT_EQ(engine.opened[2], std::u16string(c.base).substr(0, std::u16string(c.base).size() - 4) + u".cmap");
        map.Term();
    }
}

TEST_F(RouteMapTest, KeysRunAroundTheirRingsAndSwitchStories) {
    struct Case {
        int story, page;
        MENU::ItemRect from;
        int InputScript::*key;
        int to, storyAfter, pageAfter;
    } cases[] = {
        {5, 0, Tab(5), &InputScript::keyRight, 6, 5, 0},       {0, 0, kReturn, &InputScript::keyRight, 0, 0, 0},
        {1, 0, Tab(1), &InputScript::keyLeft, 0, 0, 0},         {0, 0, Tab(0), &InputScript::keyLeft, 6, 0, 0},
        {0, 0, kReturn, &InputScript::keyLeft, 5, 5, 0},        {4, 3, Tab(3), &InputScript::keyLeft, 2, 2, 1},
        {2, 0, Tab(2), &InputScript::keyRight, 3, 3, 1},        {2, 1, Tab(2), &InputScript::keyRight, 3, 3, 2},
        {0, 0, Arrow(0), &InputScript::keyLeft, 10, 0, 0},      {0, 0, Arrow(3), &InputScript::keyRight, 7, 0, 0},
        {5, 2, Tab(1), &InputScript::keyRight, 2, 2, 1},       {5, 0, Tab(2), &InputScript::keyRight, 3, 3, 1},
        {0, 0, Tab(2), &InputScript::down, 7, 0, 0},            {0, 0, Arrow(2), &InputScript::up, 6, 0, 0},
    };
    for (const Case& c : cases) {
        // The trace reads story × 1000 + target; for example 4002 is story 4 going to item 2.
        SCOPED_TRACE(c.story * 1000 + c.to);
        map.ShowPage(c.story, c.page);
        Open(false);
        Rest(map, CentreOf(c.from));
        Press(map, c.key);
        EXPECT_EQ(map.HoverItem(), c.to);
        EXPECT_EQ(map.StoryIndex(), c.storyAfter);
        EXPECT_EQ(map.PageShown(), c.pageAfter);
        map.Term();
    }
}

TEST_F(RouteMapTest, ArrowsThatCannotMoveDoNothingAndPlayNoSound) {
    map.ShowPage(0, 0);
    Open(false);
    engine.sounds.clear();
    // An arrow that cannot move returns 1, plays nothing and is drawn in its disabled look. A
    // working page arrow plays sound 2.
    EXPECT_EQ(ClickOn(map, CentreOf(Arrow(0))), 1);  // previous story on story 1
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_TRUE(DrawsSource(Drawn(map), 236, 62));  // its disabled look
    map.Term();

    map.ShowPage(3, 3);
    Open(false);
    EXPECT_EQ(ClickOn(map, CentreOf(Arrow(3))), 1);  // next page on the last page
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(ClickOn(map, CentreOf(Arrow(2))), 1);  // previous page works
    EXPECT_EQ(engine.sounds, std::vector<int>{2});
    EXPECT_EQ(map.PageShown(), 2);
    // From story 3 (zero-based) on its last page, next story opens story 4 on its second page.
    EXPECT_EQ(ClickOn(map, CentreOf(Arrow(1))), 1);  // next story: story 5 on its second page
    EXPECT_EQ(map.StoryIndex(), 4);
}

TEST_F(RouteMapTest, ReturnAndCancelGoBackWhereTheMapWasOpenedFrom) {
    struct Case {
        int toRouteMap;
        bool cancel;
        int request, keepBgm;
    } cases[] = {{1, false, REQ_LOAD, 1}, {1, true, REQ_LOAD, 1}, {0, false, REQ_NONE, 0}, {0, true, REQ_NONE, 0}};
    for (const Case& c : cases) {
        MENU::Menus().saveLoad.toRouteMap = c.toRouteMap;
        Open(false);
        engine.sounds.clear();
        if (c.cancel) {
            EXPECT_EQ(Press(map, &InputScript::cancel), 0);
            EXPECT_EQ(engine.sounds, std::vector<int>{0});
        } else {
            EXPECT_EQ(ClickOn(map, CentreOf(kReturn)), 0);
        }
        EXPECT_EQ(engine.menuRequests.back(), c.request);
        EXPECT_EQ(map.GetKeepBgm(), c.keepBgm);
        EXPECT_EQ(getNextMode(MODE_ROUTEMAP, &engine), MODE_LOAD);
        map.Term();
    }
}

TEST_F(RouteMapTest, TheCompletionIsACutPercentInThreePlaces) {
    struct Case {
        int english, readAll;
        std::u16string text;
    } cases[] = {
        {0, 0, u"シナリオ達成率  0％"},
        {1, 1, u"  100％   Complete"},
    };
    for (const Case& c : cases) {
        engine.english = c.english;
        // The default for every system flag decides the percentage: all unread gives 0 and all
        // read gives 100.
        engine.systemBoolDefault = c.readAll;
        engine.glyphs.clear();
        Open(false);
        std::u16string drawn;
        std::vector<int> xs;
        for (const Glyph& g : engine.glyphs) {
            drawn += g.ch;
            xs.push_back(g.x);
        }
        // Spaces draw as glyphs too; the text is drawn once per page.
        EXPECT_EQ(drawn, c.text);
        // The first two glyphs are 24 pixels apart in English and 45 apart otherwise.
        EXPECT_EQ(xs[1] - xs[0], c.english ? 24 : 45);
        map.Term();
    }
}

TEST_F(RouteMapTest, AResetKeepsTheHighlightAndShowsNoLocatorOffItsPage) {
    ASSERT_TRUE(PlaceOn(4, 1));
    Open(true);
    ASSERT_TRUE(map.LocatorShown());
    // Item 9 is the previous-page arrow. Turning the page hides the locator, and the highlight
    // stays on item 9 through the reset.
    EXPECT_EQ(ClickOn(map, CentreOf(Arrow(2))), 1);  // previous page: the locator's page is no longer shown
    EXPECT_FALSE(map.LocatorShown());
    map.OnLostDevice();
    engine.displayType = 1;
    engine.opened.clear();
    EXPECT_EQ(map.OnResetDevice(&device), 1);
    // The reset reloads the wide click map of the page now shown, which is page 0 of story 4.
    EXPECT_EQ(engine.opened.back(), u"System/RouteMap/05/RouteMap05-1_Wide.cmap");
    EXPECT_FALSE(map.LocatorShown());
    EXPECT_EQ(map.HoverItem(), 9);
}

TEST_F(RouteMapTest, AMissingPageLeavesTheMapWithoutPicturesButCancelStillWorks) {
    engine.missingFiles.insert(u"System/RouteMap/01/RouteMap01.png");
    IMenuBase* menu = nullptr;
    SystemInit(MODE_ROUTEMAP, &menu);
    // When the base picture is missing, Init returns 0, yet cancel still closes the map.
    EXPECT_EQ(menu->Init(&device, &engine), 0);
    ExpectBlankButCancelCloses(*menu);
}

}  // namespace
}  // namespace menutest
