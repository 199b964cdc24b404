// Endings and the end of a story: what is registered, in which order, and
// what the exported functions report afterwards.

#include <gtest/gtest.h>

#include <algorithm>

#include "RouteProc/RouteState.h"
#include "StoryHelpers.h"
#include "common/PlotweaveExports.h"

namespace plotweave::test {
namespace {

// Start position, the ending expected in EndNo, and whether FLAG_LOGO is expected to be cleared.
struct EndingCase {
    int route, scene;
    int ending;
    bool logoCleared;
};

class Endings : public ::testing::TestWithParam<EndingCase> {};

// From each final scene one step returns 1 with an empty path. It sets ROUTE to -1, empties the
// back log, sets routeEnd to 1, and records the ending in EndNo, in its own flag and in EndClear
// in both stores.
TEST_P(Endings, EndTheStory) {
    const EndingCase& c = GetParam();
    FakeEngine e;
    e.SetPosition(c.route, c.scene);
    // Set to 1 beforehand so a clearing can be seen.
    e.system[u"FLAG_LOGO"] = 1;
    e.backLog.push_back({2, u"a line"});
    std::u16string path;
    ASSERT_EQ(StepForward(e, &path), 1);
    EXPECT_EQ(path, u"");
    EXPECT_EQ(e.Game(u"ROUTE"), -1);
    EXPECT_TRUE(e.backLog.empty());
    EXPECT_EQ(e.routeEnd, 1);
    EXPECT_EQ(e.System(u"EndNo"), c.ending);
    EXPECT_TRUE(e.System(EndingFlag(c.ending)));
    EXPECT_TRUE(e.System(u"EndClear"));
    EXPECT_TRUE(e.Game(u"EndClear"));
    EXPECT_EQ(e.System(u"FLAG_LOGO") == 0, c.logoCleared);
    // The story has ended: a further call finds no script and leaves the buffer.
    EXPECT_EQ(StepForward(e, &path), 0);
    EXPECT_EQ(path, u"unchanged");
    EXPECT_EQ(StepBack(e, &path), 0);
}

// Only route 39 scene 6 keeps FLAG_LOGO; route 34 scenes 1 and 2 share ending 21.
INSTANTIATE_TEST_SUITE_P(Story, Endings,
                         ::testing::Values(EndingCase{32, 14, 0, true}, EndingCase{32, 15, 1, true},
                                           EndingCase{39, 6, 5, false}, EndingCase{39, 5, 6, true},
                                           EndingCase{40, 9, 7, true}, EndingCase{41, 45, 8, true},
                                           EndingCase{43, 47, 9, true}, EndingCase{44, 12, 10, true},
                                           EndingCase{44, 13, 11, true}, EndingCase{47, 47, 12, true},
                                           EndingCase{48, 12, 13, true}, EndingCase{48, 22, 14, true},
                                           EndingCase{49, 13, 15, true}, EndingCase{49, 28, 16, true},
                                           EndingCase{50, 46, 17, true}, EndingCase{51, 1, 18, true},
                                           EndingCase{51, 22, 19, true}, EndingCase{52, 45, 20, true},
                                           EndingCase{34, 1, 21, true}, EndingCase{34, 2, 21, true}));

// Dropping the GetGameInt calls checks the order of the other reads and all writes, without
// depending on how often the position is read. The route point comes first, each system flag is
// read before it is set, and ROUTE is set to -1 last.
TEST(Endings, EndingSequenceRunsInOrder) {
    // Route 32 scene 14: its point first, then the ending, the route end and the end of story.
    FakeEngine e;
    e.SetPosition(32, 14);
    e.logCalls = true;
    ASSERT_EQ(StepForward(e), 1);
    std::vector<std::string> want = {
        "AddRoutePoint 607 05/05-01-A14", "GetSystemBool [End00]=\"", "SetSystemBool [End00]=\" 1",
        "GetSystemBool EndClear", "SetSystemBool EndClear 1", "SetSystemInt EndNo 0", "SetGameBool EndClear 1",
        "AddScriptChangeLog", "SetRouteEnd 1", "SetSystemBool FLAG_LOGO 0", "ClearBackLog", "SetGameInt ROUTE -1"};
    std::vector<std::string> got;
    for (const auto& c : e.calls)
        if (c.rfind("GetGameInt", 0) != 0) got.push_back(c);
    EXPECT_EQ(got, want);
}

// With ending 4's flag and EndClear already set, the only writes are EndNo, the game EndClear and
// the change log. System flags already set are not written again.
TEST(Endings, RepeatedEndingChangesOnlyTheLastEndingAndThePlay) {
    FakeEngine e;
    e.system[EndingFlag(4)] = 1;
    e.system[u"EndClear"] = 1;
    e.system[u"EndNo"] = 9;
    e.logCalls = true;
    RegisterEnding(&e, 4);
    std::vector<std::string> writes;
    for (const auto& c : e.calls)
        if (c.rfind("Get", 0) != 0) writes.push_back(c);
    EXPECT_EQ(writes, (std::vector<std::string>{"SetSystemInt EndNo 4", "SetGameBool EndClear 1", "AddScriptChangeLog"}));
}

// Route 33 scene 8 records ending 3 and moves to route 35 scene 0. The next step ends the story:
// it clears FLAG_LOGO and sets ROUTE to -1, but leaves EndNo at the 99 written before it.
TEST(Endings, EpiloguesEndWithoutAnEndingOfTheirOwn) {
    // Ending 3 leads into route 35, whose only scene ends the story.
    FakeEngine e;
    e.SetPosition(33, 8);
    e.system[u"FLAG_LOGO"] = 1;
    std::u16string path;
    ASSERT_EQ(StepForward(e, &path), 1);
    EXPECT_EQ(path, PathOf(35, 0));
    EXPECT_EQ(e.System(u"EndNo"), 3);
    e.system[u"EndNo"] = 99;
    ASSERT_EQ(StepForward(e, &path), 1);
    EXPECT_EQ(path, u"");
    EXPECT_EQ(e.Game(u"ROUTE"), -1);
    EXPECT_EQ(e.System(u"EndNo"), 99);
    EXPECT_EQ(e.System(u"FLAG_LOGO"), 0);
}

// With game value 942 set, route 48 scene 12 records ending 13 but moves to route 34 instead of
// ending, so routeEnd stays 0. Route 34 later ends with ending 21, and both ending flags are left
// set.
TEST(Endings, EndingWithContinuationRegistersTwoEndings) {
    FakeEngine e;
    e.SetPosition(48, 12);
    e.game[u"942"] = 1;
    ASSERT_EQ(StepForward(e), 1);
    EXPECT_EQ(e.Game(u"ROUTE"), 34);
    EXPECT_EQ(e.System(u"EndNo"), 13);
    EXPECT_EQ(e.routeEnd, 0);
    ASSERT_EQ(StepForward(e), 1);  // scene 0: 804 clear -> scene 2
    EXPECT_EQ(e.Game(u"SCENE"), 2);
    ASSERT_EQ(StepForward(e), 1);
    EXPECT_EQ(e.Game(u"ROUTE"), -1);
    EXPECT_EQ(e.System(u"EndNo"), 21);
    EXPECT_TRUE(e.System(EndingFlag(13)));
    EXPECT_TRUE(e.System(EndingFlag(21)));
}

// A position with no rule makes the step return 0 with an empty path and sets ROUTE to -1. It adds
// no route point and leaves FLAG_LOGO at 1.
TEST(Endings, SceneWithoutRuleEndsTheStoryKeepingTheLogo) {
    FakeEngine e;
    e.SetPosition(3, 20);  // one past route 3's table
    e.system[u"FLAG_LOGO"] = 1;
    e.logCalls = true;
    std::u16string path;
    EXPECT_EQ(StepForward(e, &path), 0);
    EXPECT_EQ(path, u"");
    EXPECT_EQ(e.Game(u"ROUTE"), -1);
    EXPECT_EQ(e.System(u"FLAG_LOGO"), 1);
    EXPECT_TRUE(std::none_of(e.calls.begin(), e.calls.end(),
                             [](const std::string& c) { return c.rfind("AddRoutePoint", 0) == 0; }));
    // Stepping back from outside the table ends the story the same way.
    e.SetPosition(3, -1);
    EXPECT_EQ(StepBack(e, &path), 0);
    EXPECT_EQ(e.Game(u"ROUTE"), -1);
}

}  // namespace
}  // namespace plotweave::test
