/*
 * Checks the choice state against a recording host. Arming stores the two texts, the start and end
 * times and the option count, and raises the host's pending and showing flags. A set result or a
 * taken pick ends the showing and allows next. The read-based chooser picks among the outcomes the
 * host marks as read. Each test builds its own host and choice, so nothing carries over between
 * tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameEngine/film/message/ChoiceState.h"
#include "GameEngine/film/message/IChoiceHost.h"
#include "tests/support/FakeEngine.h"

using namespace FILM;

namespace {

// Records each call from the choice instead of acting on it: the flags as last set, a count of
// read checks, and a read mark for each column the choice asks about.
class FakeChoiceHost : public IChoiceHost {
public:
    void SetSelectPending(int on) override { pending = on; }
    void SetSelectShowing(int on) override { showing = on; }
    int GetScriptListMode() override { return listMode; }
    void SelectReadCheck() override { ++readChecks; }
    // As the tests use it, the column is the pick plus one: read[0] stands for no choice (-1),
    // read[1] for the first option (0) and read[2] for the second option (1).
    int GetSelectRead(int column) override { return read[column]; }

    int pending = 0, showing = 0, listMode = 0, readChecks = 0;
    int read[3] = {0, 0, 0};
};

TEST(ChoiceState, ArmingCountsTheOptions) {
    struct Case {
        std::u16string second;
        int count;
    };
    // NULL and null as the second text both mean there is no second option, which gives a count of
    // 1 and an empty second text. Null is kept as a real option.
    for (const Case& c : {Case{u"B", 2}, Case{u"NULL", 1}, Case{u"null", 1}, Case{u"Null", 2}}) {
        FakeChoiceHost host;
        ChoiceState choice;
        choice.Arm(&host, 240, 480, u"A", c.second);
        EXPECT_EQ(choice.GetCount(), c.count) << c.count;
        EXPECT_EQ(choice.GetFirstText(), u"A");
        EXPECT_EQ(choice.GetSecondText(), c.count == 2 ? c.second : u"");
        EXPECT_EQ(choice.GetStart(), 240u);
        EXPECT_EQ(choice.GetEnd(), 480u);
        EXPECT_EQ(choice.IsNextAllowed(), 0);
        EXPECT_EQ(choice.GetPick(), ChoiceState::kNoPickYet);
        EXPECT_EQ(host.pending, 1);
        EXPECT_EQ(host.showing, 1);
        EXPECT_EQ(host.readChecks, 0);
    }
    // Arming runs one read check on the host only in list mode. The loop above has listMode 0 and
    // expects none.
    FakeChoiceHost listHost;
    listHost.listMode = 1;
    ChoiceState choice;
    choice.Arm(&listHost, 0, 10, u"A", u"B");
    EXPECT_EQ(listHost.readChecks, 1);
}

TEST(ChoiceState, APickReopensNextAndEndsTheShowing) {
    FakeChoiceHost host;
    ChoiceState choice;
    choice.Arm(&host, 0, 100, u"A", u"B");
    host.listMode = 1;
    // Before any pick, the choice is not done, even in list mode.
    EXPECT_EQ(choice.IsSelectDone(&host), 0);
    choice.SetSelectResult(&host, 1);
    EXPECT_EQ(choice.GetPick(), 1);
    EXPECT_EQ(choice.IsNextAllowed(), 1);
    EXPECT_EQ(host.showing, 0);
    EXPECT_EQ(choice.IsSelectDone(&host), 1);
    // Outside the script-list mode the engine never skips the choice.
    host.listMode = 0;
    EXPECT_EQ(choice.IsSelectDone(&host), 0);
}

TEST(ChoiceState, TakingAPickAsksTheRouteLibraryForItsFeelings) {
    FakeChoiceHost host;
    ChoiceState choice;
    testsupport::FakeEngine engine;
    engine.logCalls = true;
    choice.Arm(&host, 0, 100, u"A", u"B");
    // Unlike SetSelectResult, TakePick is also given the engine. The first call the engine logs
    // must be the read of the ROUTE game integer.
    choice.TakePick(&host, &engine, 0);
    EXPECT_EQ(choice.GetPick(), 0);
    EXPECT_EQ(host.showing, 0);
    // The library found its place in the story through the engine's flags.
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.front(), "GetGameInt ROUTE");
}

TEST(ChoiceState, ChooseReadSelect) {
    FakeChoiceHost host;
    ChoiceState choice;
    // The pick's own outcome is read: it stands.
    host.read[1] = 1;
    // The pick's own column is read (read[1] for pick 0), so the pick comes back unchanged.
    EXPECT_EQ(choice.ChooseReadSelect(&host, 0), 0);
    // Nothing read: no pick yet.
    host.read[1] = 0;
    EXPECT_EQ(choice.ChooseReadSelect(&host, 0), ChoiceState::kNoPickYet);
    // Only "no choice" and the second outcome are read: one of them at random.
    host.read[0] = 1;
    host.read[2] = 1;
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) seen.insert(choice.ChooseReadSelect(&host, 0));
    for (int pick : seen) EXPECT_TRUE(pick == -1 || pick == 1) << pick;
    // A single read outcome is always the answer.
    host.read[0] = 0;
    EXPECT_EQ(choice.ChooseReadSelect(&host, 0), 1);
    EXPECT_EQ(choice.ChooseReadSelect(&host, -1), 1);
}

}  // namespace
