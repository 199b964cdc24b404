// Route points, their map markers and the reset of the position.

#include <gtest/gtest.h>

#include "RouteProc/RouteState.h"
#include "StoryHelpers.h"

namespace plotweave::test {
namespace {

// Each case sets the point flags of its list and expects FindLastRoutePoint to give the marker.
// Story 2 with 201 and 205 gives 16 in either order, so the result does not depend on the order
// the flags were set. Story 2 with only 305 set gives 0, and so does any case with nothing set.
TEST(RouteState, LastRoutePointOfAStory) {
    const struct {
        int story;
        std::vector<int> set;
        int marker;
    } cases[] = {{2, {201, 205}, 16}, {2, {205, 201}, 16}, {2, {}, 0}, {2, {305}, 0}, {5, {556}, 67},
                 {1, {100}, 11},      {6, {644, 600}, 55}, {4, {434}, 45}, {7, {}, 0}, {0, {}, 0}};
    for (const auto& c : cases) {
        FakeEngine e;
        for (int p : c.set) e.game[PointFlag(p)] = 1;
        EXPECT_EQ(FindLastRoutePoint(&e, c.story), c.marker) << c.story;
    }
}

// Going forward sets the point in both the game and the system flags and adds the text to the back
// log. Going back clears only the game flag. Points -1 and 0 must reach the engine with no call at
// all.
TEST(RouteState, RoutePointsForwardAndBack) {
    FakeEngine e;
    SetRoutePoint(&e, 207, u"01/01-03-A19", true);
    EXPECT_EQ(e.Game(PointFlag(207)), 1);
    EXPECT_EQ(e.System(PointFlag(207)), 1);
    ASSERT_EQ(e.backLog.size(), 1u);
    EXPECT_EQ(e.backLog[0].text, u"01/01-03-A19");
    SetRoutePoint(&e, 207, u"01/01-03-A19", false);
    EXPECT_EQ(e.Game(PointFlag(207)), 0);
    EXPECT_EQ(e.System(PointFlag(207)), 1);  // the map still shows it as once reached
    e.logCalls = true;
    SetRoutePoint(&e, -1, u"x", true);
    SetRoutePoint(&e, 0, u"x", false);
    EXPECT_TRUE(e.calls.empty());
    // In play-list mode the engine refuses the point.
    e.scriptListMode = true;
    SetRoutePoint(&e, 208, u"01/01-02-A35", true);
    EXPECT_EQ(e.Game(PointFlag(208)), 0);
}

// Leaving route 0 scene 3 with pick 0 sets point 101. Stepping back returns to scene 3 and clears
// that point for this play only, while the system flag keeps it.
TEST(RouteState, StepBackClearsThePointOfThePlayOnly) {
    FakeEngine e;
    e.SetPosition(0, 3);
    e.pick = 0;
    ASSERT_EQ(StepForward(e), 1);  // leaves scene 3 (point 101)
    EXPECT_EQ(e.Game(PointFlag(101)), 1);
    ASSERT_EQ(StepBack(e), 1);
    EXPECT_EQ(e.Game(u"SCENE"), 3);
    EXPECT_EQ(e.Game(PointFlag(101)), 0);
    EXPECT_EQ(e.System(PointFlag(101)), 1);
}

TEST(RouteState, NextStoryMoveMarksThePointBeforeClearingTheBackLog) {
    FakeEngine e;
    e.SetPosition(4, 41);
    e.logCalls = true;
    ASSERT_EQ(StepForward(e), 1);
    // Gives the index of the first logged call that starts with the prefix, or -1 when there is
    // none; rfind(prefix, 0) == 0 is a starts-with check.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < e.calls.size(); ++i)
            if (e.calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // Route 4 scene 41 moves into route 15 and marks point 310. The point must be added before the
    // back log is cleared, and the log cleared before the route end is set.
    EXPECT_LT(at("AddRoutePoint"), at("ClearBackLog"));
    EXPECT_LT(at("ClearBackLog"), at("SetRouteEnd"));
    EXPECT_EQ(e.Game(PointFlag(310)), 1);
    EXPECT_TRUE(e.backLog.empty());
    EXPECT_EQ(e.Game(u"ROUTE"), 15);
}

}  // namespace
}  // namespace plotweave::test
