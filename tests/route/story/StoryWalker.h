#pragma once
// Plays the whole story through the exported functions as the engine would,
// exploring every branch: picks 0, 1 and none at every choice, both outcomes
// of every feeling and threshold test, and every combination of decision
// flags that a later test can still tell apart. At every forward step it also
// steps back and checks that the position, the decision flags, the feelings
// and the route-point flags of the play are as they were.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeEngine.h"

namespace plotweave::test {

struct EndingSeen {
    int endNo;
    bool logoCleared;
};

struct WalkReport {
    std::set<std::pair<int, int>> visited;  // (route, scene)
    std::map<int, EndingSeen> endings;      // by "EndNo"
    std::set<int> registered;               // every ending flag seen set
    std::vector<std::string> problems;      // one line per fault found
    FakeEngine readAll;                     // system flags with every script played read
    size_t states = 0;
};

// Settings texts the walk uses: feeling changes for the targets of choices and a
// threshold on the counter "TH" for every threshold test.
std::u16string WalkFeelingText();
std::u16string WalkThresholdText();

WalkReport WalkStory();

}  // namespace plotweave::test
