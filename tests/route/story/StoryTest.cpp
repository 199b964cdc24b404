/*
 * Checks the built-in route data against the validator and makes sure the validator notices
 * altered copies. It then relies on the story walk to reach every scene, read every script and
 * reach each ending with the right logo flag.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RouteFigures.h"
#include "RouteProc/RouteModule.h"
#include "StoryWalker.h"
#include "common/PlotweaveExports.h"

namespace plotweave::test {
namespace {

TEST(RouteData, MeetsTheStoryFigures) {
    auto errors = ValidateRoutes(BuiltInRoutes());
    for (const auto& e : errors) ADD_FAILURE() << e;
}

TEST(RouteData, ValidatorCatchesAChangedFigure) {
    // A route point moved, a choice turned into a fixed edge, a path repeated.
    RouteDataCopy copy = CopyOf(BuiltInRoutes());
    const RouteTable& r1 = copy.routes[1];
    // Moves the route point of scene 53 of route 1, so the first error must name the route points.
    copy.scenes[r1.firstScene + 53].point = 209;
    auto errors = ValidateRoutes(copy.View());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("route points"), std::string::npos) << errors[0];

    copy = CopyOf(BuiltInRoutes());
    const SceneEntry& choice = copy.scenes[copy.routes[0].firstScene + 3];
    // Turns the first forward step of a choice scene into a plain Goto, which the validator must
    // reject.
    copy.steps[choice.forward.first].code = StepCode::Goto;
    EXPECT_FALSE(ValidateRoutes(copy.View()).empty());

    copy = CopyOf(BuiltInRoutes());
    // Gives scene 5 the path of scene 4 of route 0, so one of the errors must report the repeated
    // path.
    copy.scenes[copy.routes[0].firstScene + 5].path = copy.scenes[copy.routes[0].firstScene + 4].path;
    errors = ValidateRoutes(copy.View());
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("path used twice") != std::string::npos; }));
}

TEST(StoryWalk, EveryBranchForwardAndBack) {
    WalkReport report = WalkStory();
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    int total = 0;
    // The expected count of visited (route, scene) pairs, summed over every route.
    for (int r = 0; r < kRouteCount; ++r) total += BuiltInRoutes().routes[r].sceneCount;
    std::string missing;
    for (int r = 0; r < kRouteCount; ++r)
        for (int s = 0; s < BuiltInRoutes().routes[r].sceneCount; ++s)
            if (!report.visited.count({r, s})) missing += std::to_string(r) + ":" + std::to_string(s) + " ";
    EXPECT_EQ(static_cast<int>(report.visited.size()), total) << "never played: " << missing;
    // Every script counted by GetScriptMax must be read by the end of the walk, with readAll
    // holding only the system flags the walk set.
    EXPECT_EQ(GetReadScriptCount(&report.readAll), GetScriptMax());
    EXPECT_EQ(total, 1857);
    EXPECT_EQ(GetScriptMax(), 1825);
    EXPECT_EQ(GetReadScriptCount(&report.readAll), 1825);
    EXPECT_EQ(report.endings.size(), 22u);
    EXPECT_EQ(report.registered.size(), 22u);
    // Every ending clears FLAG_LOGO except ending 5, which must leave it set.
    for (auto& [n, seen] : report.endings) EXPECT_EQ(seen.logoCleared, n != 5) << "ending " << n;
}

}  // namespace
}  // namespace plotweave::test
