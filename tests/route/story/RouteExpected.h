#pragma once
// The story's figures for every route, as the route tables must meet them.

#include <vector>

namespace plotweave::test {

struct ExpectedRoute {
    int route, story, scenes, countable, opening;
    const char* points;  // "scene:point ..."
    int choices, twoWay, threeWay;  // -1: not fixed by the story
    const char* feelingAt;
    const char* thresholdAt;
    const char* flagsSet;
    const char* flagsTested;
    int backLinked, ownLinks;  // -1: not fixed
    int unlocks;
    const char* endings;        // "ending@scene ..."
    const char* forwardExits;   // "scene>route:scene" + N (next story) + ~ (clearing jump)
    const char* backwardExits;  // "scene<route:scene|*" + C (clears the back log)
};

struct ExpectedTotals {
    int scenes, countable, points, endings, unlocks;
    const char* flags;
};

// Where a decision flag is set, tested (forward rules) and undone (backward
// rules), each as "route:scene ..."; "-" for none.
struct ExpectedFlag {
    const char* flag;
    const char* set;
    const char* tested;
    const char* undone;
};

// Where a feeling test ('F': "001" greater than "002"), a threshold test ('T')
// or a decision-flag test ('D' of flag) leads when it holds and when not, as
// "route:scene ..." (moves only; an end of story adds nothing).
struct ExpectedTest {
    int route, scene;
    char kind;
    const char* first;
    const char* second;
    const char* flag = nullptr;
};

const std::vector<ExpectedRoute>& ExpectedRoutes();
const std::vector<ExpectedTest>& ExpectedTests();
const std::vector<ExpectedFlag>& ExpectedFlags();
const ExpectedTotals& ExpectedStoryTotals();

}  // namespace plotweave::test
