// The telling rows of the story: single steps forward and back from given
// positions and flags, with the position and the flags they must leave.

#include <gtest/gtest.h>

#include <cctype>
#include <utility>
#include <vector>

#include "RouteProc/FeelingSettings.h"
#include "StoryHelpers.h"

namespace plotweave::test {
namespace {

using Flags = std::vector<std::pair<std::u16string, int>>;

// One row of the table: a start position with its flags and pick, the direction of the single
// step, and the position and flags that must result.
struct StepCase {
    // Printed as the case label and, with its non-alphanumeric characters replaced, used in the
    // generated test name.
    std::string name;
    // Starting position, passed to SetPosition before the flags are written.
    int route, scene;
    Flags game;         // set before the step
    // kNoPick (-1) means no pick was made. Route 1 scene 1 reaches scene 4 both with -1 and with
    // pick 2.
    int pick;           // the pick of the last choice
    // Chooses between StepForward and StepBack.
    bool forward;
    // Expected ROUTE and SCENE game values; the path the step reports must also equal PathOf of
    // this pair.
    int wantRoute, wantScene;
    Flags wantGame;     // game flags after the step
    // Only the listed flags are checked. EndNo must match exactly, while any other flag only has
    // to be zero or nonzero as given.
    Flags wantSystem;   // system flags after the step
    int wantBackLog;    // entries left in the back log, -1: not checked
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Names for the forward field so each row reads as a direction.
constexpr bool kFwd = true, kBack = false;
// The pick value for rows whose step has no choice to make.
constexpr int kNoPick = -1;

// Builds every row, grouped by story. Rows with an empty back-link expect the predecessor that the
// story names for every other value.
std::vector<StepCase> Cases() {
    // Names of the two feeling counters the feeling-step rows set. For route 1 scene 114, 3 and 3
    // lead to route 2, while 4 and 3 lead to route 3. -1 and -2 also lead to route 3, because -1
    // is ahead of -2 in a signed comparison.
    const std::u16string f001 = u"001", f002 = u"002";
    // Fields follow StepCase in order, and an empty list sets or checks nothing. Every case starts
    // with one back-log entry, so a wantBackLog of 0 means the step cleared the log and 1 means it
    // kept it.
    return {
        // Routes of stories 1 and 2.
        {"route 1 scene 5 goes back to 4 when entered from 4", 1, 5, {{SceneLink(1, 5), 4}}, kNoPick, kBack, 1, 4, {}, {}, -1},
        {"route 1 scene 5 goes back to 2 when entered from 2", 1, 5, {{SceneLink(1, 5), 2}}, kNoPick, kBack, 1, 2, {}, {}, -1},
        {"route 1 scene 114, equal feelings: route 2", 1, 114, {{f001, 3}, {f002, 3}}, kNoPick, kFwd, 2, 0, {}, {}, -1},
        {"route 1 scene 114, first feeling ahead: route 3", 1, 114, {{f001, 4}, {f002, 3}}, kNoPick, kFwd, 3, 0, {}, {}, -1},
        {"route 1 scene 114, negative feelings compared signed", 1, 114, {{f001, -1}, {f002, -2}}, kNoPick, kFwd, 3, 0, {}, {}, -1},
        {"route 1 scene 1 without a pick takes the third target", 1, 1, {}, -1, kFwd, 1, 4, {}, {}, -1},
        {"route 1 scene 1 with pick 2 takes the third target", 1, 1, {}, 2, kFwd, 1, 4, {}, {}, -1},
        {"route 0 scene 20 enters route 1 with an empty back log", 0, 20, {}, kNoPick, kFwd, 1, 0,
         {{PointFlag(103), 1}}, {{PointFlag(103), 1}}, 0},
        {"route 1 scene 0 steps back into route 0 and clears point 103 of this play", 1, 0,
         {{PointFlag(103), 1}}, kNoPick, kBack, 0, 20, {{PointFlag(103), 0}}, {}, 0},
        {"route 0 scene 0 steps back onto itself", 0, 0, {{PointFlag(100), 1}}, kNoPick, kBack, 0, 0,
         {{PointFlag(100), 0}}, {}, -1},
        {"route 2 scene 13 with 990 and 988 set", 2, 13, {{u"990", 1}, {u"988", 1}}, kNoPick, kFwd, 2, 17, {}, {}, -1},
        {"route 2 scene 12 back after scene 9 clears 988 only", 2, 12,
         {{SceneLink(2, 12), 9}, {u"988", 1}, {u"987", 1}, {u"991", 1}}, kNoPick, kBack, 2, 9,
         {{u"988", 0}, {u"987", 1}, {u"991", 1}}, {}, -1},
        // A back-link no move wrote (the position was set directly) undoes the
        // flags of the predecessor the story names for every other value.
        {"route 2 scene 12 back with a back-link never written clears 987", 2, 12,
         {{u"987", 1}, {u"988", 1}, {u"991", 1}}, kNoPick, kBack, 2, 0, {{u"987", 0}, {u"988", 1}, {u"991", 1}}, {}, -1},
        {"route 2 scene 12 back after scene 10 clears 987", 2, 12, {{SceneLink(2, 12), 10}, {u"987", 1}, {u"990", 1}},
         kNoPick, kBack, 2, 10, {{u"987", 0}, {u"990", 1}}, {}, -1},
        // Routes of stories 3 and 4.
        {"route 18 plays its opening after scene 2", 18, 2, {}, kNoPick, kFwd, 18, 79, {}, {}, -1},
        {"route 18 opening leads to scene 10", 18, 79, {}, kNoPick, kFwd, 18, 10, {}, {}, -1},
        {"route 18 scene 10 steps back past the opening", 18, 10, {}, kNoPick, kBack, 18, 2, {}, {}, -1},
        {"route 18 opening steps back to scene 2", 18, 79, {}, kNoPick, kBack, 18, 2, {}, {}, -1},
        {"route 5 scene 0 leads to its opening", 5, 0, {}, kNoPick, kFwd, 5, 102, {}, {}, -1},
        {"route 5 opening leads to scene 4", 5, 102, {}, kNoPick, kFwd, 5, 4, {}, {}, -1},
        {"route 5 scene 4 steps back to scene 0", 5, 4, {}, kNoPick, kBack, 5, 0, {}, {}, -1},
        {"route 4 scene 11, equal feelings: the second target", 4, 11, {{f001, 2}, {f002, 2}}, kNoPick, kFwd, 4, 91, {}, {}, -1},
        {"route 5 scene 36 with 982 and 983", 5, 36, {{u"982", 1}, {u"983", 1}}, kNoPick, kFwd, 5, 37, {}, {}, -1},
        {"route 5 scene 36 with 983 only", 5, 36, {{u"983", 1}}, kNoPick, kFwd, 5, 38, {}, {}, -1},
        {"route 5 scene 36 with neither", 5, 36, {}, kNoPick, kFwd, 5, 39, {}, {}, -1},
        {"route 15 scene 54 with 974 only", 15, 54, {{u"974", 1}}, kNoPick, kFwd, 15, 55, {}, {}, -1},
        {"route 15 scene 54 with neither", 15, 54, {}, kNoPick, kFwd, 15, 56, {}, {}, -1},
        {"route 10 moves into route 24 clearing its first point", 10, 2, {{PointFlag(529), 1}}, kNoPick, kFwd, 24, 0,
         {{PointFlag(529), 0}, {SceneLink(24, 0), 2}, {RouteLink(24), 10}}, {}, 0},
        {"route 17 moves into route 22 keeping its first point", 17, 10, {{PointFlag(500), 1}}, kNoPick, kFwd, 22, 0,
         {{PointFlag(500), 1}, {u"969", 1}}, {}, 0},
        {"route 13 scene 0 back after route 12 scene 14 clears 969", 13, 0,
         {{SceneLink(13, 0), 14}, {RouteLink(13), 12}, {u"969", 1}}, kNoPick, kBack, 12, 14, {{u"969", 0}}, {}, -1},
        {"route 13 scene 0 back after route 15 scene 52 keeps 969", 13, 0,
         {{SceneLink(13, 0), 52}, {RouteLink(13), 15}, {u"969", 1}}, kNoPick, kBack, 15, 52, {{u"969", 1}}, {}, -1},
        {"route 17 scene 8 back after route 16", 17, 8, {{SceneLink(17, 8), 0}}, kNoPick, kBack, 16, 0, {}, {}, -1},
        {"route 17 scene 8 back after scene 59", 17, 8, {{SceneLink(17, 8), 59}}, kNoPick, kBack, 17, 59, {}, {}, -1},
        {"route 17 scene 8 with a back-link never written", 17, 8, {}, kNoPick, kBack, 16, 0, {}, {}, -1},
        {"route 15 scene 103 with 972 clear unlocks variant D", 15, 103, {}, kNoPick, kFwd, 15, 80, {{u"970", 1}},
         {{UnlockOf(15, "B03"), 1}, {UnlockOf(15, "B03D"), 1}, {UnlockOf(15, "B03A"), 0}}, -1},
        {"route 15 scene 103 with 972 set unlocks variant A", 15, 103, {{u"972", 1}}, kNoPick, kFwd, 15, 80, {},
         {{UnlockOf(15, "B03"), 1}, {UnlockOf(15, "B03A"), 1}, {UnlockOf(15, "B03D"), 0}}, -1},
        {"route 7 scene 28 steps back into route 9", 7, 28, {}, kNoPick, kBack, 9, 3, {}, {}, -1},
        {"route 9 scene 0 steps back into route 7", 9, 0, {}, kNoPick, kBack, 7, 27, {}, {}, -1},
        // Routes of story 5.
        {"a two-way choice of story 5 with pick 2", 23, 1, {}, 2, kFwd, 23, 4, {}, {}, -1},
        {"route 23 scene 19 with equal feelings", 23, 19, {{f001, 1}, {f002, 1}}, kNoPick, kFwd, 23, 21, {}, {}, -1},
        {"route 24 scene 19 with equal feelings", 24, 19, {{f001, 1}, {f002, 1}}, kNoPick, kFwd, 24, 21, {}, {}, -1},
        {"route 25 scene 19 with equal feelings", 25, 19, {{f001, 1}, {f002, 1}}, kNoPick, kFwd, 25, 21, {}, {}, -1},
        {"route 28 scene 15 with equal feelings", 28, 15, {{f001, 1}, {f002, 1}}, kNoPick, kFwd, 28, 17, {}, {}, -1},
        {"route 29 scene 33 with the threshold holding", 29, 33, {{u"TH", 5}, {f002, 9}}, kNoPick, kFwd, 29, 34, {}, {}, -1},
        {"route 29 scene 33, threshold not held, first feeling ahead", 29, 33, {{f001, 2}}, kNoPick, kFwd, 29, 35, {}, {}, -1},
        {"route 29 scene 33, threshold not held, equal feelings", 29, 33, {}, kNoPick, kFwd, 29, 36, {}, {}, -1},
        {"route 20 scene 0 with only 979", 20, 0, {{u"979", 1}}, kNoPick, kFwd, 20, 1, {}, {}, -1},
        {"route 20 scene 0 with neither 978 nor 979", 20, 0, {}, kNoPick, kFwd, 20, 2, {}, {}, -1},
        {"route 25 scene 24 with 934 enters route 52", 25, 24, {{u"934", 1}}, kNoPick, kFwd, 52, 0, {}, {}, 0},
        {"route 25 scene 24 without 934 enters route 45", 25, 24, {}, kNoPick, kFwd, 45, 0, {}, {}, 0},
        {"route 30 scene 1 leads to its opening", 30, 1, {}, kNoPick, kFwd, 30, 2, {}, {}, -1},
        {"route 30 opening enters route 29 at scene 8", 30, 2, {}, kNoPick, kFwd, 29, 8,
         {{SceneLink(29, 8), 2}, {RouteLink(29), 30}}, {}, -1},
        {"route 30 opening steps back to scene 1", 30, 2, {}, kNoPick, kBack, 30, 1, {}, {}, -1},
        {"route 22 scene 1 steps back to scene 0, not the opening", 22, 1, {}, kNoPick, kBack, 22, 0, {}, {}, -1},
        {"route 24 scene 2 steps back to scene 0, not the opening", 24, 2, {}, kNoPick, kBack, 24, 0, {}, {}, -1},
        {"route 24 scene 0 back with route back-link 10 keeps the back log", 24, 0,
         {{RouteLink(24), 10}, {SceneLink(24, 0), 2}}, kNoPick, kBack, 10, 2, {}, {}, 1},
        {"route 24 scene 0 back with route back-link 0 enters route 11", 24, 0, {}, kNoPick, kBack, 11, 3, {}, {}, 1},
        {"route 28 scene 0 back with route back-link 15", 28, 0, {{RouteLink(28), 15}}, kNoPick, kBack, 15, 108, {}, {}, -1},
        {"route 28 scene 0 back with route back-link 0", 28, 0, {}, kNoPick, kBack, 18, 8, {}, {}, -1},
        {"route 29 scene 3 back with back-link 6", 29, 3, {{SceneLink(29, 3), 6}}, kNoPick, kBack, 21, 6, {}, {}, -1},
        {"route 29 scene 3 back with back-link 26", 29, 3, {{SceneLink(29, 3), 26}}, kNoPick, kBack, 29, 26, {}, {}, -1},
        {"route 29 scene 20 back after scene 9", 29, 20, {{SceneLink(29, 20), 9}, {RouteLink(29), 13}}, kNoPick, kBack,
         29, 9, {}, {}, -1},
        {"route 29 scene 20 back after route 31", 29, 20, {{SceneLink(29, 20), 1}, {RouteLink(29), 31}}, kNoPick,
         kBack, 31, 1, {}, {}, -1},
        {"route 27 scene 43 clears route 46's first point", 27, 43, {{PointFlag(601), 1}}, kNoPick, kFwd, 46, 0,
         {{PointFlag(601), 0}, {PointFlag(508), 1}}, {}, 0},
        {"route 22 scene 0 back clears the back log and 969", 22, 0, {{u"969", 1}}, kNoPick, kBack, 17, 10,
         {{u"969", 0}}, {}, 0},
        {"route 19 scene 11 enters route 44 storing its scene-0 back-link", 19, 11, {}, kNoPick, kFwd, 44, 0,
         {{SceneLink(44, 0), 11}, {RouteLink(44), 19}}, {}, 0},
        {"route 25 scene 11 back after scene 10 clears 932", 25, 11,
         {{SceneLink(25, 11), 10}, {u"932", 1}, {u"933", 1}, {u"934", 1}}, kNoPick, kBack, 25, 10,
         {{u"932", 0}, {u"933", 1}, {u"934", 1}}, {}, -1},
        {"route 25 scene 11 back with a back-link never written clears 933 and 934", 25, 11,
         {{u"932", 1}, {u"933", 1}, {u"934", 1}}, kNoPick, kBack, 25, 0, {{u"932", 1}, {u"933", 0}, {u"934", 0}}, {},
         -1},
        {"route 26 scene 50 back after scene 30 keeps 958", 26, 50, {{SceneLink(26, 50), 30}, {u"958", 1}}, kNoPick,
         kBack, 26, 30, {{u"958", 1}}, {}, -1},
        {"route 26 scene 50 back after scene 39 clears 958", 26, 50, {{SceneLink(26, 50), 39}, {u"958", 1}}, kNoPick,
         kBack, 26, 39, {{u"958", 0}}, {}, -1},
        {"route 26 scene 50 back with a back-link never written clears 958", 26, 50, {{u"958", 1}}, kNoPick, kBack,
         26, 0, {{u"958", 0}}, {}, -1},
        // Routes of story 6.
        {"route 32 scene 13 with 941 after scene 11", 32, 13, {{u"941", 1}, {SceneLink(32, 13), 11}}, kNoPick, kFwd,
         32, 14, {}, {{UnlockOf(32, "A13"), 1}, {UnlockOf(32, "A13A"), 1}, {UnlockOf(32, "A13B"), 0}}, -1},
        {"route 32 scene 13 without 941 after scene 12", 32, 13, {{SceneLink(32, 13), 12}}, kNoPick, kFwd, 32, 15, {},
         {{UnlockOf(32, "A13"), 1}, {UnlockOf(32, "A13B"), 1}, {UnlockOf(32, "A13A"), 0}}, -1},
        {"route 32 scene 9 back after scene 8 clears 941", 32, 9, {{u"941", 1}, {SceneLink(32, 9), 8}}, kNoPick,
         kBack, 32, 8, {{u"941", 0}}, {}, -1},
        {"route 39 scene 0 with equal feelings", 39, 0, {{f001, 0}, {f002, 0}}, kNoPick, kFwd, 39, 1, {}, {}, -1},
        {"route 39 scene 0 with the first feeling ahead", 39, 0, {{f001, 1}, {f002, 0}}, kNoPick, kFwd, 39, 6, {}, {}, -1},
        {"route 33 scene 8 registers ending 3 and enters route 35", 33, 8, {}, kNoPick, kFwd, 35, 0, {},
         {{EndingFlag(3), 1}, {u"EndNo", 3}}, -1},
        {"route 35 scene 0 steps back into route 33 keeping the back log", 35, 0, {}, kNoPick, kBack, 33, 8, {}, {}, 1},
        {"route 48 scene 22 with 942: ending 14, then route 34", 48, 22, {{u"942", 1}}, kNoPick, kFwd, 34, 0,
         {{u"804", 1}, {SceneLink(34, 0), 22}}, {{EndingFlag(14), 1}, {u"EndNo", 14}}, -1},
        {"route 34 scene 0 with 804", 34, 0, {{u"804", 1}}, kNoPick, kFwd, 34, 1, {}, {}, -1},
        {"route 34 scene 0 back after scene 22 clears 804", 34, 0, {{u"804", 1}, {SceneLink(34, 0), 22}}, kNoPick,
         kBack, 48, 22, {{u"804", 0}}, {}, -1},
        {"route 40 scene 4 back after route 45 scene 31", 40, 4, {{RouteLink(40), 45}, {SceneLink(40, 4), 31}},
         kNoPick, kBack, 45, 31, {}, {}, -1},
        {"route 40 scene 4 back after scene 2", 40, 4, {{RouteLink(40), 43}, {SceneLink(40, 4), 2}}, kNoPick, kBack,
         40, 2, {}, {}, -1},
        {"route 40 scene 0 back after route 43 scene 38", 40, 0, {{RouteLink(40), 43}, {SceneLink(40, 0), 38}},
         kNoPick, kBack, 43, 38, {}, {}, -1},
        {"route 40 scene 0 back with route back-link 50", 40, 0, {{RouteLink(40), 50}, {SceneLink(40, 0), 42}},
         kNoPick, kBack, 50, 42, {}, {}, -1},
        {"route 40 scene 0 back with any other route back-link", 40, 0, {{RouteLink(40), 7}, {SceneLink(40, 0), 37}},
         kNoPick, kBack, 50, 37, {}, {}, -1},
        {"route 42 scene 5 back after route 38", 42, 5, {{SceneLink(42, 5), 4}}, kNoPick, kBack, 38, 4, {}, {}, -1},
        {"route 42 scene 5 back after scene 28", 42, 5, {{SceneLink(42, 5), 28}}, kNoPick, kBack, 42, 28, {}, {}, -1},
        {"route 33 scene 0 back after route 29 scene 36", 33, 0, {{SceneLink(33, 0), 36}}, kNoPick, kBack, 29, 36,
         {}, {}, 0},
        {"route 43 scene 4 steps back past the opening", 43, 4, {}, kNoPick, kBack, 43, 0, {}, {}, -1},
        {"route 48 scene 1 back after its opening", 48, 1, {{SceneLink(48, 1), 23}, {RouteLink(48), 24}}, kNoPick,
         kBack, 48, 23, {}, {}, -1},
        {"route 48 scene 1 back after route 54", 48, 1, {{SceneLink(48, 1), 1}, {RouteLink(48), 54}}, kNoPick, kBack,
         54, 1, {}, {}, 1},
        {"route 33 scene 1 with pick 2 takes the third target", 33, 1, {}, 2, kFwd, 33, 4, {}, {}, -1},
    };
}

// Fixture for the parameterized rows; SetUp runs before each one.
class RouteSteps : public ::testing::TestWithParam<StepCase> {
protected:
    // Installs the feeling settings before every row, so each row sees the same threshold whatever
    // order the rows run in.
    void SetUp() override {
        // A threshold of 3 on the counter "TH" for route 29 scene 33.
        std::u16string key = PathOf(29, 33).substr(3);
        // With the threshold at 3, route 29 scene 33 goes to scene 34 when TH is 5. With TH unset,
        // it goes to 35 if the first feeling is ahead and to 36 if the feelings are equal.
        FeelingSettings::Instance().SetTexts(u"", u"[" + key + u"]=\"TH, 3\"");
    }
};

// Runs one row: place the engine, set the flags and the pick, take one step, then compare the
// position, the reported path, the listed flags and the back-log size.
TEST_P(RouteSteps, LeavesThePositionAndFlags) {
    const StepCase& c = GetParam();
    FakeEngine e;
    // The position is set directly, so no move writes a back-link. This is why the rows without a
    // back-link test the fallback predecessor.
    e.SetPosition(c.route, c.scene);
    for (auto& [name, value] : c.game) e.game[name] = value;
    e.pick = c.pick;
    // Seeds one back-log entry so the size afterwards shows whether the step cleared the log (0)
    // or kept it (1).
    e.backLog.push_back({2, u"a line"});
    std::u16string path;
    // The step must report 1. ASSERT ends the row here otherwise, because the position checks
    // after it would be meaningless.
    ASSERT_EQ(c.forward ? StepForward(e, &path) : StepBack(e, &path), 1);
    EXPECT_EQ(e.Game(u"ROUTE"), c.wantRoute);
    EXPECT_EQ(e.Game(u"SCENE"), c.wantScene);
    EXPECT_EQ(path, PathOf(c.wantRoute, c.wantScene));
    // Every listed game flag is checked after the step, including ones the step must leave alone,
    // such as 987 and 991 when route 2 scene 12 steps back after scene 9.
    for (auto& [name, value] : c.wantGame) {
        // Decision flags and route points are true or false; back-links hold a number.
        if (value == 0 || value == 1) {
            EXPECT_EQ(e.Game(name) != 0, value != 0) << Narrow(name);
        } else {
            EXPECT_EQ(e.Game(name), value) << Narrow(name);
        }
    }
    for (auto& [name, value] : c.wantSystem) {
        // EndNo holds the ending number, 3 or 14 in the rows, so it is compared as a number and
        // not as true or false.
        if (name == u"EndNo") {
            EXPECT_EQ(e.System(name), value);
        } else {
            EXPECT_EQ(e.System(name) != 0, value != 0) << Narrow(name);
        }
    }
    // -1 means the row does not check the back log.
    if (c.wantBackLog >= 0) {
        EXPECT_EQ(static_cast<int>(e.backLog.size()), c.wantBackLog);
    }
}

// Builds one test per row. The name is the row index, an underscore, then the row name with every
// non-alphanumeric character replaced by '_' and cut to 60 characters.
INSTANTIATE_TEST_SUITE_P(Story, RouteSteps, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             std::string n;
                             // The cast to unsigned char keeps isalnum from receiving a negative
                             // char value, which would be undefined.
                             for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             // The index prefix keeps the names unique even when two row names
                             // agree in their first 60 characters.
                             return std::to_string(info.index) + "_" + n.substr(0, 60);
                         });

}  // namespace
}  // namespace plotweave::test
