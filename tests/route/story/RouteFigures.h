#pragma once
// The figures of the route data (sizes, route points, tests, flags, back-links,
// unlocks, endings, moves between routes), computed from the compiled tables,
// and a validator that checks them against the story's figures and against the
// structural rules every route table keeps.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "RouteProc/RouteTable.h"

namespace plotweave::test {

struct RouteFigures {
    int story = 0, scenes = 0, countable = 0, opening = -1;
    std::map<int, int> points;  // scene -> route point
    int twoWay = 0, threeWay = 0;
    std::set<int> feelingTests, thresholdTests;
    std::set<std::string> flagsSet, flagsTested;
    int backLinked = 0;  // scenes whose backward rule reads a back-link or route back-link
    int ownLinks = 0;    // back-links of this route's scenes written by this route's rules
    std::set<std::string> unlocks;
    std::set<std::string> endings;        // "n@scene"
    int feelingStep = 0;                  // choice scenes handled by the feeling step
    std::set<std::string> forwardExits;   // "scene>route:scene", N: next-story move, ~: clearing jump
    std::set<std::string> backwardExits;  // "scene<route:scene" or "scene<route:*", C: clears the back log
};

RouteFigures ComputeFigures(const RouteData& data, int route);

// Every mismatch with the story's figures and every broken structural rule,
// one line each; empty when the data is sound.
std::vector<std::string> ValidateRoutes(const RouteData& data);

// A copy of the data that the tests may change.
struct RouteDataCopy {
    std::vector<RouteTable> routes;
    std::vector<SceneEntry> scenes;
    std::vector<Step> steps;
    RouteData View() const {
        return RouteData{routes.data(), scenes.data(), static_cast<int32_t>(scenes.size()), steps.data(),
                         static_cast<int32_t>(steps.size())};
    }
};
RouteDataCopy CopyOf(const RouteData& data);

}  // namespace plotweave::test
