// The feeling and threshold settings: reading the two files, feeling changes,
// thresholds, the reset list, and the feeling step of a choice.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "RouteProc/FeelingSettings.h"
#include "RouteProc/SettingsEntries.h"
#include "StoryHelpers.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/TextCheck.h"

namespace plotweave::test {
namespace {

FeelingSettings& Settings() { return FeelingSettings::Instance(); }

TEST(SettingsEntries, ReadsPairsBoundedAndTolerant) {
    const struct {
        const char16_t* text;
        int count;
        std::vector<FlagChange> want;
    } cases[] = {
        {u"001, 3, 002, -2\"", 2, {{u"001", 3}, {u"002", -2}}},
        {u"001,3,002,-2\"", 2, {{u"001", 3}, {u"002", -2}}},  // no blank after the commas
        {u"001, 3", 2, {{u"001", 3}}},                          // the text ends early
        {u"TH, 0\"", 1, {{u"TH", 0}}},
        {u"ABCDEFGHIJKL, 3, 002, 1\"", 2, {{u"002", 1}}},       // a name of 12 characters is dropped
        {u"001, x, 002, 4\"", 2, {{u"002", 4}}},                // not a number
        {u"001, 2147483647, 002, -2147483648\"", 2, {{u"001", INT_MAX}, {u"002", INT_MIN}}},
        {u"001, 99999999999, 002, -4\"", 2, {{u"002", -4}}},  // out of range
        {u"", 2, {}},
        {u",,,,", 2, {}},
    };
    for (const auto& c : cases) {
        auto got = ReadPairs(c.text, 0, c.count);
        ASSERT_EQ(got.size(), c.want.size()) << Narrow(c.text);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.want[i].name);
            EXPECT_EQ(got[i].amount, c.want[i].amount);
        }
    }
    EXPECT_TRUE(ReadPairs(u"001, 1\"", 50, 2).empty());  // a start past the end
}

// Numbers are read by the text conversion the settings lookups share, so the
// notations it knows give their value; the others drop the pair with a trace
// line rather than silently.
TEST(SettingsEntries, NumbersFollowTheSharedConversion) {
    std::vector<std::string> traces;
    DebugSink previous = SetDebugSink([&](std::u16string_view line) { traces.push_back(Narrow(std::u16string(line))); });
    const struct {
        const char16_t* number;
        std::optional<int32_t> want;
    } cases[] = {
        {u"2", 2},         {u" -3 ", -3},     {u"+4", 4},       {u"2.0", 2},     {u"1e2", 100},
        {u"2.5", 2},       {u"3.5", 4},       {u"-0.4", 0},     {u"&H10", {}},   {u"0x10", {}},
        {u"x", {}},        {u"", {}},         {u"1 2", {}},     {u"3e10", {}},
    };
    for (const auto& c : cases) {
        traces.clear();
        auto got = ReadPairs(std::u16string(u"001, ") + c.number + u"\"", 0, 1);
        if (c.want) {
            ASSERT_EQ(got.size(), 1u) << Narrow(c.number);
            EXPECT_EQ(got[0].amount, *c.want) << Narrow(c.number);
            EXPECT_TRUE(traces.empty()) << Narrow(c.number);
        } else {
            EXPECT_TRUE(got.empty()) << Narrow(c.number);
            ASSERT_EQ(traces.size(), 1u) << Narrow(c.number);
            EXPECT_NE(traces[0].find("is not a number"), std::string::npos);
        }
    }
    // The count of reset names is read the same way.
    EXPECT_EQ(ReadResetNames(u"[Number]=\"2.0\"[flag0]=\"001\"[flag1]=\"002\"").size(), 2u);
    SetDebugSink(previous);
}

TEST(SettingsEntries, FindsTheFirstEntryOfAKey) {
    std::u16string text = u"[01-01-A05]=\"001, 1, 002, 2\"\r\n[01-01-A05]=\"001, 9, 002, 9\"";
    auto at = FindEntry(text, u"01-01-A05");
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, 13u);
    EXPECT_FALSE(FindEntry(text, u"01-01-A06"));
    EXPECT_FALSE(FindEntry(text, u""));
    EXPECT_FALSE(FindEntry(text, std::u16string(27, u'A')));
}

TEST(SettingsEntries, ResetNames) {
    // Missing indexes are skipped; names are de-duplicated exactly, so a name
    // that is part of a longer one is kept.
    EXPECT_EQ(ReadResetNames(u"[Number]=\"3\"[flag0]=\"0010\"[flag2]=\"001\""),
              (std::vector<std::u16string>{u"0010", u"001"}));
    EXPECT_EQ(ReadResetNames(u"[Number]=\"3\"[flag0]=\"001\"[flag1]=\"001\"[flag2]=\"002\""),
              (std::vector<std::u16string>{u"001", u"002"}));
    EXPECT_TRUE(ReadResetNames(u"[flag0]=\"001\"").empty());
    EXPECT_TRUE(ReadResetNames(u"[Number]=\"x\"[flag0]=\"001\"").empty());
    EXPECT_TRUE(ReadResetNames(u"[Number]=\"-5\"[flag0]=\"001\"").empty());
    EXPECT_EQ(ReadResetNames(u"[Number]=\"2147483647\"[flag0]=\"001\"").size(), 1u);  // bounded
}

TEST(FeelingSettings, ChangesAndNotices) {
    Settings().SetTexts(u"[00-01-A04]=\"001, 0, 002, 5\"[00-01-A05]=\"0012, 4, 003, -1\"", u"");
    FakeEngine e;
    Settings().ApplyFeelingScript(&e, u"00/00-01-A04", true);
    EXPECT_EQ(e.Game(u"001"), 0);
    EXPECT_EQ(e.Game(u"002"), 5);
    EXPECT_EQ(e.feelingChanged, 1);
    e.feelingChanged = 0;
    Settings().ApplyFeelingScript(&e, u"00/00-01-A05", true);
    EXPECT_EQ(e.Game(u"0012"), 4);
    EXPECT_EQ(e.Game(u"003"), -1);
    EXPECT_EQ(e.feelingChanged, 0);  // neither "001" nor "002"
    // Applying and reverting leave every counter as it was.
    Settings().ApplyFeelingScript(&e, u"00/00-01-A05", false);
    Settings().ApplyFeelingScript(&e, u"00/00-01-A04", false);
    for (auto name : {u"001", u"002", u"0012", u"003"}) EXPECT_EQ(e.Game(name), 0) << Narrow(name);
    // A script without an entry changes nothing.
    e.logCalls = true;
    Settings().ApplyFeelingScript(&e, u"00/00-01-A06", true);
    EXPECT_TRUE(e.calls.empty());
}

TEST(FeelingSettings, CountersSaturate) {
    Settings().SetTexts(u"[00-01-A04]=\"001, 2147483647, 002, -2147483648\"", u"");
    FakeEngine e;
    e.game[u"001"] = 10;
    e.game[u"002"] = -10;
    Settings().ApplyFeelingScript(&e, u"00/00-01-A04", true);
    EXPECT_EQ(e.Game(u"001"), INT_MAX);
    EXPECT_EQ(e.Game(u"002"), INT_MIN);
    // Reverting from the limits is exact arithmetic again.
    Settings().ApplyFeelingScript(&e, u"00/00-01-A04", false);
    EXPECT_EQ(e.Game(u"001"), 0);
    EXPECT_EQ(e.Game(u"002"), 0);
}

TEST(FeelingSettings, Thresholds) {
    Settings().SetTexts(u"", u"[05-02-A13]=\"TH, 3\"");
    FakeEngine e;
    const struct {
        int counter;
        bool above;
    } cases[] = {{2, false}, {3, false}, {4, true}};
    for (auto c : cases) {
        e.game[u"TH"] = c.counter;
        EXPECT_EQ(Settings().CheckStanderdScript(&e, u"05/05-02-A13"), c.above) << c.counter;
    }
    EXPECT_FALSE(Settings().CheckStanderdScript(&e, u"05/05-02-A14"));
    EXPECT_FALSE(Settings().CheckStanderdScript(&e, nullptr));
}

// Encodes UTF-16 ASCII text as the 8-bit file bytes.
std::string Bytes(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(static_cast<char>(c));
    return out;
}

TEST(FeelingSettings, LoadsOncePerProcessAndRetriesMissingFiles) {
    Settings().Unload();
    FakeEngine e;
    e.files[u"Ini/FeelingScript.ini"] =
        Bytes(u"[Number]=\"3\"\r\n[flag0]=\"001\"\r\n[flag1]=\"002\"\r\n[flag2]=\"050\"\r\n[00-01-A04]=\"001, 1, 002, 2\"");
    LoadInitScript(&e);
    EXPECT_FALSE(Settings().IsLoaded());  // the threshold file is missing: tried again later
    e.files[u"Ini/StanderdScript.ini"] = Bytes(u"[Number]=\"2\"\r\n[flag0]=\"TH\"\r\n[flag1]=\"050\"\r\n");
    e.files[u"Ini/FeelingScript.ini"] = Bytes(u"[Number]=\"1\"\r\n[flag0]=\"999\"");
    e.logCalls = true;
    LoadInitScript(&e);
    EXPECT_TRUE(Settings().IsLoaded());
    EXPECT_EQ(e.calls, (std::vector<std::string>{"OpenFile Ini/StanderdScript.ini"}));  // the first text is kept
    EXPECT_EQ(Settings().ResetList(), (std::vector<std::u16string>{u"001", u"002", u"050", u"TH"}));
    // Once loaded, later calls read nothing, even when the files have changed.
    e.calls.clear();
    e.files[u"Ini/StanderdScript.ini"] = Bytes(u"[Number]=\"1\"\r\n[flag0]=\"XX\"");
    LoadInitScript(&e);
    EXPECT_TRUE(e.calls.empty());

    // A new game resets the listed counters and the position.
    e.logCalls = false;
    e.game[u"001"] = 4;
    e.game[u"TH"] = 2;
    e.game[u"999"] = 1;
    e.SetPosition(9, 3);
    ZeroReset(&e);
    EXPECT_EQ(e.Game(u"001"), 0);
    EXPECT_EQ(e.Game(u"TH"), 0);
    EXPECT_EQ(e.Game(u"999"), 1);
    EXPECT_EQ(e.Game(u"ROUTE"), 0);
    EXPECT_EQ(e.Game(u"SCENE"), 0);
    Settings().Unload();
    EXPECT_FALSE(Settings().IsLoaded());
    EXPECT_TRUE(Settings().ResetList().empty());
}

TEST(FeelingSettings, EmptyFileIsTriedAgain) {
    Settings().Unload();
    FakeEngine e;
    e.files[u"Ini/FeelingScript.ini"] = "";
    e.files[u"Ini/StanderdScript.ini"] = "";
    LoadInitScript(&e);
    EXPECT_FALSE(Settings().IsLoaded());
    e.files[u"Ini/FeelingScript.ini"] = "[a]=\"001, 1, 002, 1\"";
    e.files[u"Ini/StanderdScript.ini"] = "[b]=\"TH, 1\"";
    LoadInitScript(&e);
    EXPECT_TRUE(Settings().IsLoaded());
    Settings().Unload();
}

// A route settings text that cannot be read as one is named once as it is
// loaded, with what is wrong, and used as far as it goes; one that is odd but
// readable (a Ctrl-Z at the end, all its entries on one long line) is not named.
TEST(FeelingSettings, UnreadableTextsAreNamedAndOddOnesAreRead) {
    std::string random(800, ' ');
    uint32_t x = 4242;
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
    const size_t notText = FindNonTextAnsi(random);
    ASSERT_NE(notText, kTextOk);
    std::string oneLine = "[Number]=\"1\" [flag0]=\"001\" [01-01-A02]=\"001, 3, 002, 1\"";
    for (int i = 0; oneLine.size() < 16384; ++i) oneLine += " [99-99-Z" + std::to_string(i) + "]=\"001, 0, 002, 0\"";
    const std::string named = "LogError The route settings file %s cannot be read as settings text: ";
    const struct {
        const char* what;
        std::string feeling;
        std::string said;  // after `named`, with the path; empty: nothing
        int feelingOfTheEntry;  // "001" after the entry of 01-01-A02 is applied
    } cases[] = {
        {"random bytes", random,
         "line " + std::to_string(LineOfPosition(random, notText)) + " is not text.\n Ini/FeelingScript.ini", 0},
        {"no setting", "Number = 1\r\nflag0 = 001\r\n", "it holds no setting.\n Ini/FeelingScript.ini", 0},
        {"one line of 16 KB", oneLine, "", 3},
        {"a Ctrl-Z at the end", "[01-01-A02]=\"001, 3, 002, 1\"\r\n\x1A", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().Unload();
        FakeEngine e;
        e.english = 1;
        e.files[u"Ini/FeelingScript.ini"] = c.feeling;
        e.files[u"Ini/StanderdScript.ini"] = "[01-01-A02]=\"001, 1\"\r\n\x1A";
        e.logCalls = true;
        LoadInitScript(&e);
        std::vector<std::string> lines;
        for (const std::string& call : e.calls)
            if (call.rfind("LogError", 0) == 0) lines.push_back(call);
        if (c.said.empty())
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
            EXPECT_EQ(lines, std::vector<std::string>{named + c.said});
        EXPECT_TRUE(Settings().IsLoaded());
        Settings().ApplyFeelingScript(&e, u"01/01-01-A02", true);
        EXPECT_EQ(e.Game(u"001"), c.feelingOfTheEntry);
        EXPECT_EQ(Settings().CheckStanderdScript(&e, u"01/01-01-A02"), c.feelingOfTheEntry > 1);
    }
    Settings().Unload();
}

// A feeling settings line for the script of that route and scene.
std::u16string FeelingLine(int route, int scene, std::u16string_view changes) {
    std::u16string line = u"[";
    line += PathOf(route, scene).substr(3);
    line += u"]=\"";
    line += changes;
    line += u"\"";
    return line;
}

TEST(FeelingStep, AppliesTheChangesOfTheTargetOfThePick) {
    // Route 1 scene 1: pick 0 -> 2, 1 -> 3, other -> 4.
    std::u16string text;
    for (int s : {2, 3, 4}) text += FeelingLine(1, s, u"001, " + std::u16string(1, u'0' + s) + u", 002, 1");
    Settings().SetTexts(text, u"");
    const struct {
        int pick, feeling, target;
    } cases[] = {{0, 2, 2}, {1, 3, 3}, {-2, 4, 4}, {7, 4, 4}};
    for (auto c : cases) {
        FakeEngine e;
        e.SetPosition(1, 1);
        e.pick = c.pick;
        SetFeeling(&e, 1);
        EXPECT_EQ(e.Game(u"001"), c.feeling);
        EXPECT_EQ(e.feelingChanged, 1);
        ASSERT_EQ(StepForward(e), 1);
        EXPECT_EQ(e.Game(u"SCENE"), c.target);
        // Stepping back reverts the changes of the pick.
        ASSERT_EQ(StepBack(e), 1);
        EXPECT_EQ(e.Game(u"001"), 0);
        EXPECT_EQ(e.Game(u"002"), 0);
    }
    // A scene without a choice, a route without a feeling step, a finished story: nothing.
    for (auto [route, scene] : {std::pair{1, 2}, std::pair{30, 0}, std::pair{31, 1}, std::pair{-1, 0}}) {
        FakeEngine e;
        e.SetPosition(route, scene);
        e.pick = 0;
        SetFeeling(&e, 1);
        EXPECT_EQ(e.Game(u"001"), 0);
        EXPECT_EQ(e.Game(u"002"), 0);
    }
}

TEST(FeelingStep, BackRevertsOnlyWhatThePickAdded) {
    // Route 0 scene 16 is reached by the pick of scene 14 or plainly from 15.
    Settings().SetTexts(FeelingLine(0, 16, u"001, 5, 002, 0"), u"");
    FakeEngine e;
    e.SetPosition(0, 16);
    e.game[SceneLink(0, 16)] = 15;
    e.game[u"001"] = 2;
    ASSERT_EQ(StepBack(e), 1);
    EXPECT_EQ(e.Game(u"SCENE"), 15);
    EXPECT_EQ(e.Game(u"001"), 2);
    e.SetPosition(0, 16);
    e.game[SceneLink(0, 16)] = 14;
    ASSERT_EQ(StepBack(e), 1);
    EXPECT_EQ(e.Game(u"SCENE"), 14);
    EXPECT_EQ(e.Game(u"001"), -3);
}

}  // namespace
}  // namespace plotweave::test
