// The exported queries and development functions of the route library.

#include <gtest/gtest.h>

#include "StoryHelpers.h"
#include "common/PlotweaveExports.h"

namespace plotweave::test {
namespace {

// Each case pairs a route at scene 0 with the story GetStory reports, at the edges where the story
// changes: routes 1 and 3 give 2, 4 and 5 give 3, 6 to 18 give 4, 19 to 31 give 5, and 32 to 54
// give 6.
TEST(Exports, StoryOfEveryRoute) {
    FakeEngine e;
    const struct {
        int route, story;
    } cases[] = {{0, 1}, {1, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {18, 4}, {19, 5}, {31, 5}, {32, 6}, {54, 6}};
    for (auto c : cases) {
        e.SetPosition(c.route, 0);
        // Streaming the route into the failure message names the case that broke.
        EXPECT_EQ(GetStory(&e), c.story) << c.route;
    }
    // Outside the routes the story is 0 until EndClear is set in the game store; after that, route
    // -1 and route 55 both report 6.
    e.SetPosition(-1, 0);
    EXPECT_EQ(GetStory(&e), 0);
    e.game[u"EndClear"] = 1;
    EXPECT_EQ(GetStory(&e), 6);
    e.SetPosition(55, 0);
    EXPECT_EQ(GetStory(&e), 6);
}

// The second argument is a story index counted from 0. Route 1 is story 2, so only index 1 gets
// its marker; routes 49 and 34 (story 6) answer index 5, and route 29 (story 5) answers index 4.
TEST(Exports, MapMarkerOnlyForTheCurrentStory) {
    FakeEngine e;
    e.SetPosition(1, 36);  // point 202: marker 13
    EXPECT_EQ(CheckScript(&e, 1), 13);
    EXPECT_EQ(CheckScript(&e, 0), 0);
    EXPECT_EQ(CheckScript(&e, 2), 0);
    e.SetPosition(1, 37);
    // At scene 37 the marker comes from the point flags that are set. With 200 and 202 set it is
    // 13, the same as at point 202 itself, and setting 205 as well moves it to 16.
    e.game[PointFlag(200)] = 1;
    e.game[PointFlag(202)] = 1;
    EXPECT_EQ(CheckScript(&e, 1), 13);
    e.game[PointFlag(205)] = 1;
    EXPECT_EQ(CheckScript(&e, 1), 16);
    e.SetPosition(3, 19);
    EXPECT_EQ(CheckScript(&e, 1), 18);
    e.SetPosition(49, 13);
    EXPECT_EQ(CheckScript(&e, 5), 55);
    e.SetPosition(34, 0);
    e.game[PointFlag(610)] = 1;
    EXPECT_EQ(CheckScript(&e, 5), 21);
    e.SetPosition(29, 10);
    e.game[PointFlag(551)] = 1;
    EXPECT_EQ(CheckScript(&e, 4), 62);
    // Route -1 has no story, so no index gets a marker.
    e.SetPosition(-1, 0);
    EXPECT_EQ(CheckScript(&e, 5), 0);
}

// Each case starts a fresh engine on a scene without a marker, sets at most one point flag, and
// expects the page that GetRouteMapPage picks for the current story index.
TEST(Exports, RouteMapPages) {
    const struct {
        int route;
        int point;  // highest point set at a scene without a marker; 0 for none
        int page;
    } cases[] = {
        {40, 609, 0}, {40, 612, 1}, {40, 638, 3}, {40, 0, 2}, {40, 601, 0}, {4, 301, 0}, {4, 302, 1},
        {15, 417, 2}, {15, 416, 3}, {16, 408, 1}, {17, 400, 0}, {21, 530, 2}, {21, 0, 3}, {29, 532, 2},
        {29, 546, 2}, {29, 545, 3}, {49, 644, 3}, {49, 0, 2}, {51, 603, 0}, {51, 0, 1}, {0, 0, 0},
        {7, 0, 1}, {11, 0, 2}, {13, 0, 3}, {37, 0, 3}, {-1, 0, 0}};
    for (auto c : cases) {
        FakeEngine e;
        // Route 40 scene 1 and the other scenes below carry no marker of their own.
        int scene = c.route == 40 ? 1 : c.route == 4 ? 2 : c.route == 15 ? 1 : c.route == 16 ? 0 : c.route == 17 ? 2
                  : c.route == 21 ? 1 : c.route == 29 ? 10 : c.route == 49 ? 3 : c.route == 51 ? 2 : 1;
        e.SetPosition(c.route, scene);
        // A point of 0 sets no flag, so the page comes from the route and scene alone.
        if (c.point) e.game[PointFlag(c.point)] = 1;
        // GetStory gives 0 for route -1, which would ask for index -1. Story 1 is used instead, so
        // that case checks that index 0 answers page 0 there.
        int story = c.route >= 0 ? GetStory(&e) : 1;
        EXPECT_EQ(GetRouteMapPage(&e, story - 1), c.page) << "route " << c.route << " point " << c.point;
    }
}

// CheckScriptNo is 1 only at scene 0 of a route that starts with a chapter opening. Route 1 has
// one and route 0 does not, and scene 1 of route 1 gives 0.
TEST(Exports, ChapterOpening) {
    FakeEngine e;
    e.SetPosition(0, 0);
    EXPECT_EQ(CheckScriptNo(&e), 0);
    e.SetPosition(1, 0);
    EXPECT_EQ(CheckScriptNo(&e), 1);
    e.SetPosition(1, 1);
    EXPECT_EQ(CheckScriptNo(&e), 0);
    int withOpening = 0;
    // Summing over scene 0 of routes 0 to 54 fixes the number of routes with an opening at 32.
    for (int r = 0; r < 55; ++r) {
        e.SetPosition(r, 0);
        withOpening += CheckScriptNo(&e);
    }
    EXPECT_EQ(withOpening, 32);
    e.SetPosition(30, 2);  // the opening itself
    EXPECT_EQ(CheckScriptNo(&e), 0);
}

// Read flags live in the system store under script paths. Scene 115 of route 1 and scene 1 of
// route 53 are openings and add nothing, while scene 0 of routes 1 and 54 add one each.
// GetScriptMax takes no engine and reports a fixed total.
TEST(Exports, ReadCountLeavesOpeningsOut) {
    FakeEngine e;
    e.system[PathOf(1, 115)] = 1;
    e.system[PathOf(53, 1)] = 1;
    EXPECT_EQ(GetReadScriptCount(&e), 0);
    e.system[PathOf(1, 0)] = 1;
    e.system[PathOf(54, 0)] = 1;
    EXPECT_EQ(GetReadScriptCount(&e), 2);
    EXPECT_EQ(GetScriptMax(), 1825);
}

// searchRoot looks for the path starting at the given route, stores ROUTE and SCENE where it finds
// it, and returns nonzero. Starting from route 10 it has to pass route 54 and wrap around to reach
// route 2.
TEST(Exports, SearchRoot) {
    FakeEngine e;
    // Found after wrapping past route 54.
    EXPECT_NE(searchRoot(PathOf(2, 7).c_str(), 10, &e), 0);
    EXPECT_EQ(e.Game(u"ROUTE"), 2);
    EXPECT_EQ(e.Game(u"SCENE"), 7);
    // The opening is found by its entry.
    EXPECT_NE(searchRoot(PathOf(1, 115).c_str(), 1, &e), 0);
    EXPECT_EQ(e.Game(u"SCENE"), 115);
    EXPECT_NE(searchRoot(PathOf(53, 1).c_str(), 0, &e), 0);
    EXPECT_EQ(e.Game(u"ROUTE"), 53);
    EXPECT_EQ(e.Game(u"SCENE"), 1);
    // A start outside the routes resets the position without searching.
    for (int start : {-1, 55}) {
        e.SetPosition(7, 3);
        EXPECT_EQ(searchRoot(PathOf(2, 7).c_str(), start, &e), 0);
        EXPECT_EQ(e.Game(u"ROUTE"), 0);
        EXPECT_EQ(e.Game(u"SCENE"), 0);
    }
    // A path no table holds leaves the position where it was.
    e.SetPosition(7, 3);
    EXPECT_EQ(searchRoot(u"09/unknown", 7, &e), 0);
    EXPECT_EQ(e.Game(u"ROUTE"), 7);
    EXPECT_EQ(e.Game(u"SCENE"), 3);
    // A null path is answered with 0 as well.
    EXPECT_EQ(searchRoot(nullptr, 7, &e), 0);
}

// The buffer is preset to "kept", which shows that neither call writes anything when the route is
// -1 or 55; a null engine also gives 0.
TEST(Exports, NoScriptOutsideTheRoutes) {
    FakeEngine e;
    char16_t out[260] = u"kept";
    for (int route : {-1, 55}) {
        e.SetPosition(route, 0);
        EXPECT_EQ(GetNextScriptFile(&e, out, 260), 0);
        EXPECT_EQ(GetBackScriptFile(&e, out, 260), 0);
        EXPECT_EQ(std::u16string(out), u"kept");
    }
    EXPECT_EQ(GetNextScriptFile(nullptr, out, 260), 0);
}

// The buffer is filled with '#' so that any write shows. With room for 4 characters the call still
// moves scene 0 to 1 and returns 1, but out holds only an empty string and out[4] is untouched.
TEST(Exports, SmallBufferGetsNothingPastItsCapacity) {
    FakeEngine e;
    e.SetPosition(0, 0);
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(GetNextScriptFile(&e, out, 4), 1);  // the position moves, the path does not fit
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4], u'#');
    EXPECT_EQ(e.Game(u"SCENE"), 1);
}

// GetVersionToRoute reports 1.0, and SetRoot writes ROUTE and SCENE directly.
TEST(Exports, VersionAndDevelopmentFunctions) {
    FakeEngine e;
    EXPECT_EQ(GetVersionToRoute(&e), 1.0f);
    SetRoot(5, 7, &e);
    EXPECT_EQ(e.Game(u"ROUTE"), 5);
    EXPECT_EQ(e.Game(u"SCENE"), 7);

    char16_t out[32] = u"kept";
    // SetScript writes the path of a route and scene and returns 1. Scene 2 of route 53, route 55
    // and scene -1 are refused with 0 and leave the buffer as the first call wrote it.
    EXPECT_EQ(SetScript(53, 1, out, 32), 1);
    EXPECT_EQ(std::u16string(out), PathOf(53, 1));
    std::u16string before = out;
    EXPECT_EQ(SetScript(53, 2, out, 32), 0);
    EXPECT_EQ(SetScript(55, 0, out, 32), 0);
    EXPECT_EQ(SetScript(0, -1, out, 32), 0);
    EXPECT_EQ(std::u16string(out), before);

    // CheckInputScript is 1 only for the path of a countable script.
    EXPECT_EQ(CheckInputScript(PathOf(53, 0).c_str()), 1);
    EXPECT_EQ(CheckInputScript(PathOf(53, 1).c_str()), 0);  // an opening is not countable
    EXPECT_EQ(CheckInputScript(u"00/none"), 0);
}

// ListSink records what SetDigScript sends to a list control: ResetContent empties the items,
// InsertString places the text at the given position, and SetCurSel returns -1 for an index past
// the last item.
struct ListSink final : IScriptListSink {
    std::vector<std::string> items;
    int selected = -1;
    void ResetContent(int) override { items.clear(); }
    int InsertString(int, int position, const char* text) override {
        items.insert(items.begin() + position, text);
        return position;
    }
    int SetCurSel(int, int index) override {
        selected = index;
        return index < static_cast<int>(items.size()) ? index : -1;
    }
};

TEST(Exports, ScriptListForTools) {
    ListSink sink;
    // With 1 the list holds 115 script names starting at 01-01-A00, and with -1 it holds 55 route
    // codes from 00_01 to 05_23. With 77 the call returns -1 after emptying the list, and a null
    // sink returns 0.
    EXPECT_EQ(SetDigScript(&sink, 100, 1), 0);
    ASSERT_EQ(sink.items.size(), 115u);
    EXPECT_EQ(sink.items[0], "01-01-A00");
    EXPECT_EQ(SetDigScript(&sink, 100, -1), 0);
    ASSERT_EQ(sink.items.size(), 55u);
    EXPECT_EQ(sink.items[0], "00_01");
    EXPECT_EQ(sink.items[54], "05_23");
    EXPECT_EQ(SetDigScript(&sink, 100, 77), -1);
    EXPECT_TRUE(sink.items.empty());
    EXPECT_EQ(SetDigScript(nullptr, 100, 1), 0);
}

}  // namespace
}  // namespace plotweave::test
