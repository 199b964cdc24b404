// The script layer end to end without picture or sound output: loading from
// loose files and packs, the prescan, the scheduled pass 22 ticks ahead of a
// hand-driven clock, the real-time pass with its message text, choices and
// "[Next]" through the route library, restarts, and hostile arguments.

#include <gtest/gtest.h>

#include "GameEngine/film/layer/CommandWords.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "LayerTestSupport.h"
#include "common/PlotweaveExports.h"

namespace {

using FILMOBJ::BaseLayer;
using layertest::FakeEngine;
using layertest::FakeHost;
using layertest::GameFiles;
using layertest::LayerHandle;

// Each test gets its own game folder, engine and host; files is declared first so its constructor
// sets the pack index key before anything loads, and layers made inside a test body are released
// before these members are destroyed.
class LayerTest : public testing::Test {
protected:
    // Writes Script/<name>.tcs as 8-bit text.
    void Script(const std::string& name, const std::string& text) { files.Write("Script/" + name + ".tcs", text); }
    // Counts the live objects in the layer's child list; the tests use it to see which commands
    // have made their object.
    size_t Objects(LayerHandle& l) { return l->GetChildList()->Count(); }

    GameFiles files;
    FakeEngine engine;
    FakeHost host;
};

// Tick counts in these scripts follow from the expectations: 00:00:10 is 10 ticks, 00:01:00 is 24
// and 00:10:00 is 240, all counted from the layer's start.
TEST_F(LayerTest, LoadsLooseAndPackedScriptsAndPrescansTheirEnd) {
    // The first line begins with '#', so its [Next] at 99:00:00 is no command: two commands
    // remain, and the [Next] at 00:10:00 sets the end.
    Script("loose", "# comment [Next]=\"99:00:00\"\n[CreateBG]=\"00:00:01, 0, bg, 00:00:05\"\n[Next]=\"00:10:00\"\n");
    ASSERT_TRUE(files.WritePack(u"Script", {{u"packed.tcs", "[Exit]=\"00:00:10\" [Next]=\"00:01:00\""}}));
    // Reading X gives the host's flags exactly one entry, so the copy the packed load takes has a
    // count of 1.
    host.flags->Get(u"X")->Release();  // read once: now held as 0

    LayerHandle loose(engine, host, 5);
    ASSERT_EQ(loose.LoadAndWait(u"loose"), 1);
    EXPECT_EQ(loose->GetCommands().size(), 2u);
    // Start 5 plus 240 ticks for the [Next] at 00:10:00.
    EXPECT_EQ(loose->GetEndTime(), 5u + 240u) << "the last [Next] or [Exit] ends the script";
    EXPECT_EQ(loose->GetChangeTarget(), loose->GetEndTime()) << "no skip point: skip to the end";
    EXPECT_EQ(loose.LoadAndWait(u"loose"), 1) << "a layer may load again";

    // Without a start argument the layer begins at 0; packed.tcs exists only in the pack, so this
    // load reads from it.
    LayerHandle packed(engine, host);
    ASSERT_EQ(packed.LoadAndWait(u"packed"), 1);
    // [Exit] at 10 and [Next] at 24 on a layer starting at 0: the later one, 24, is the end.
    EXPECT_EQ(packed->GetEndTime(), 24u);
    EXPECT_EQ(packed->GetScriptName(), u"packed");
    ASSERT_NE(packed->GetLoadFlags(), nullptr);
    EXPECT_EQ(packed->GetLoadFlags()->Count(), 1u) << "a whole copy of the game flags";
    EXPECT_EQ(packed->PollLoad(), 1) << "asking again after the join keeps the answer";
}

TEST_F(LayerTest, FailedLoadsReportMinusOneAndAFallbackLoadWorks) {
    objtest::CapturedLines lines;
    Script("good", "[Exit]=\"00:00:10\"");
    // A missing file, a name climbing out with "..", one starting with '/', and an empty name must
    // each fail with -1 and leave no commands, yet the same layer then loads good.
    for (const char16_t* bad : {u"missing", u"../Script/good", u"/Script/good", u""}) {
        LayerHandle layer(engine, host);
        EXPECT_EQ(layer.LoadAndWait(bad), -1) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
        EXPECT_TRUE(layer->GetCommands().empty());
        EXPECT_EQ(layer.LoadAndWait(u"good"), 1);
        EXPECT_EQ(layer->GetEndTime(), 10u);
    }
    // The first error line captured during the test must name the missing script.
    const auto errors = lines.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(u"スクリプトファイル「missing」を開くことができません。"), std::u16string::npos);
}

// A script that is missing, or cannot play as written, is named to the player
// (in the game's language, here Japanese) once a run, however often it is
// loaded; one that plays says nothing.
TEST_F(LayerTest, ScriptsThatCannotPlayAsWrittenAreNamedOnceARun) {
    // The memory of already reported files is cleared before and after, so earlier tests cannot
    // silence these reports and this test cannot silence later ones.
    ForgetReportedFiles();
    Script("empty", "");
    // The length argument keeps the embedded zero bytes that a plain C string would cut off.
    Script("garbage", std::string("\x89PNG\r\n\x1a\n\0\0 no command in here", 30));
    // The second command breaks off mid-argument; the [Exit] before it still loads.
    Script("cut", "[Exit]=\"00:00:10\"\n[CreateBG]=\"00:00:01, 0");
    Script("good", "[Exit]=\"00:00:10\"");
    const struct {
        const char16_t* name;
        int loads;  // PollLoad's answer
        const char* said;
    } cases[] = {
        {u"missing", -1, "スクリプトファイル「missing」を開くことができません。"},
        {u"empty", 1, "スクリプトファイル「empty」にコマンドがありません。空か、壊れています。"},
        {u"garbage", 1, "スクリプトファイル「garbage」にコマンドがありません。空か、壊れています。"},
        {u"cut", 1, "スクリプトファイル「cut」がコマンドの途中で終わっています。それより前のコマンドを実行します。"},
        {u"good", 1, ""},
    };
    // Each name is loaded on two fresh layers while stderr is captured; a single line, or nothing
    // for good, shows the report comes once however often the file loads.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            LayerHandle layer(engine, host);
            EXPECT_EQ(layer.LoadAndWait(c.name), c.loads);
        }
        // An empty said means nothing at all may be written.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), *c.said ? "meridalune: " + std::string(c.said) + "\n" : "");
    }
    ForgetReportedFiles();
}

TEST_F(LayerTest, ScriptWithoutEndHasNoEndAndSuperSkipReadsTheSkipPoint) {
    Script("open", "[SkipFRAME]=\"00:00:30\"\n[CreateBG]=\"00:00:01, 0, bg, 00:00:05\"");
    LayerHandle plain(engine, host, 10);
    ASSERT_EQ(plain.LoadAndWait(u"open"), 1);
    // Neither [Next] nor [Exit] appears, so there is no end and, without super skip, no skip
    // target either.
    EXPECT_EQ(plain->GetEndTime(), BaseLayer::kNoEnd);
    EXPECT_EQ(plain->GetChangeTarget(), BaseLayer::kNoEnd);

    host.superSkip = true;
    LayerHandle skipping(engine, host, 10);
    ASSERT_EQ(skipping.LoadAndWait(u"open"), 1);
    // With super skip the target is the [SkipFRAME] point: start 10 plus 30.
    EXPECT_EQ(skipping->GetChangeTarget(), 40u);
}

TEST_F(LayerTest, CommandsRunTwentyTwoTicksAheadInFileOrder) {
    // The white fade starts earlier but is listed after the black one, so it waits.
    Script("order",
           "[BlackFade]=\"00:01:00, OUT, 00:02:00\"\n"
           "[WhiteFade]=\"00:00:12, IN, 00:03:00\"\n"
           "[SetSELECT]=\"00:02:10, A, NULL, 00:02:20\"\n");
    LayerHandle layer(engine, host, 100);
    ASSERT_EQ(layer.LoadAndWait(u"order"), 1);
    // The [BlackFade] is due at 100 + 24 = 124; the scheduled pass sees t + 22, so through t = 101
    // it reaches only 123 and nothing is made.
    layer.TicksTo(0, 100 + 24 - 22 - 1);
    EXPECT_EQ(Objects(layer), 0u);
    // At t = 102 the pass reaches 124: the black fade runs, and the white fade, due at 112 but
    // queued behind it, runs in the same pass.
    layer.Tick(100 + 24 - 22);
    EXPECT_EQ(Objects(layer), 2u) << "both fades, both named Z";
    EXPECT_EQ(layer->GetChildList()->Find(u"Z")->GetPriority(), 7500);
    EXPECT_EQ(layer->GetChildList()->Find(u"Z")->GetStartFrame(), 124u);
    EXPECT_EQ(layer->GetSelectCount(), 0);
    // [SetSELECT] at 00:02:10 is 100 + 48 + 10 = 158, reached by the pass at t = 136; the host is
    // then told a choice is pending and showing.
    layer.Tick(100 + 58 - 22);
    EXPECT_EQ(layer->GetSelectCount(), 1) << "a second text NULL makes one option";
    EXPECT_EQ(layer->GetSelectStart(), 158u);
    EXPECT_EQ(host.pending, 1);
    EXPECT_EQ(host.showing, 1);
}

TEST_F(LayerTest, CommandsAlreadyOverRunOnlyInTheFirstSecond) {
    Script("late", "[BlackFade]=\"00:00:00, OUT, 00:00:02\"\n[WhiteFade]=\"00:00:00, IN, 00:05:00\"");
    // A freshly preloaded script's single pass at 23 runs even the finished fade.
    LayerHandle preloaded(engine, host);
    ASSERT_EQ(preloaded.LoadAndWait(u"late"), 1);
    // 23 is still inside the first 24 ticks, so even the black fade that ended at 2 is created.
    preloaded->Update(23);
    EXPECT_EQ(Objects(preloaded), 2u);
    // Joining at frame 100 passes over the fade that is already over.
    LayerHandle joined(engine, host);
    ASSERT_EQ(joined.LoadAndWait(u"late"), 1);
    // At 100 the black fade, over at 2, is passed by; the white fade lasts until 120 and is
    // created.
    joined->Update(100);
    EXPECT_EQ(Objects(joined), 1u);
}

TEST_F(LayerTest, RestartClearsObjectsAndRunsTheScriptAgainFromTheNewStart) {
    Script("again", "[BlackFade]=\"00:00:05, IN, 00:00:20\"\n[Exit]=\"00:00:30\"");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"again"), 1);
    // Through t = 10 the pass reaches 32, past the fade's time 5.
    layer.TicksTo(0, 10);
    ASSERT_EQ(Objects(layer), 1u);
    // ResetTime moves the start to 1000: objects are dropped, the message window is told to hide
    // (-1), and the end shifts by the same 30 ticks to 1030.
    EXPECT_EQ(layer->ResetTime(1000), 1);
    EXPECT_EQ(Objects(layer), 0u);
    EXPECT_EQ(layer->GetPendingLineCount(), -1);
    EXPECT_EQ(layer->GetEndTime(), 1030u);
    // The first tick at 1000 lets the pass reach 1022, so the fade is made again at 1005.
    layer.Tick(1000);
    ASSERT_EQ(Objects(layer), 1u);
    EXPECT_EQ(layer->GetChildList()->Find(u"Z")->GetStartFrame(), 1005u);
}

TEST_F(LayerTest, PrintTextReachesTheBackLogAndTheMessageLinesAtItsTime) {
    // The script below is raw UTF-8 bytes; the host reports a Unicode script, and the text comes
    // out decoded in the checks below.
    host.unicode = true;
    files.Write("Script/text.tcs",
                std::string("[PrintText]=\"00:00:10, Mina, \xef\xbd\x9c\xe6\xbc\xa2\xe5\xad\x97\xe3\x80\x8a"
                            "\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x98\xe3\x80\x8b\xe3\x81\xa7\xe3\x81\x99, 00:00:40\"\n"
                            "[EndRoll]=\"00:00:05, roll, 00:00:50\"\n"));
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"text"), 1);
    // The real-time clock stays below the text's time 10 here, although the scheduled pass already
    // sees 31.
    layer.TicksTo(0, 9);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(layer->GetPendingLineCount(), -1) << "no message: the window is told to hide";
    // Ten ticks, 0 to 9, give ten SetSkipMode calls.
    EXPECT_TRUE(engine.skipModeCalls.size() == 10 && !engine.skipModeCalls.back())
        << "the waiting text holds back the ending roll; skip mode stays off";
    layer.Tick(10);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, u"Mina");
    // The back log keeps the line as written with its ruby marks; the pending line below carries
    // base text and ruby apart.
    EXPECT_EQ(host.messages[0].second, u"\uFF5C漢字\u300Aかんじ\u300Bです");
    EXPECT_EQ(layer->GetPendingLineCount(), 1);
    EXPECT_EQ(layer->GetPendingLine(0).text, u"漢字です");
    EXPECT_EQ(layer->GetPendingLine(0).ruby, u"かんじ");
    EXPECT_EQ(layer->GetPendingLine(0).value, 1);
    EXPECT_TRUE(engine.skipModeCalls.back()) << "the ending roll now switches skip mode on";
    layer->SetPendingLineCount(0);  // the engine uploaded the lines
    // Until the text's end at 40 the count stays at the 0 the engine set.
    layer.TicksTo(11, 39);
    EXPECT_EQ(layer->GetPendingLineCount(), 0);
    layer.Tick(40);
    EXPECT_EQ(layer->GetPendingLineCount(), -1) << "withdrawn at its end";
}

TEST_F(LayerTest, ChoiceHoldsNextUntilThePickAndNextAsksTheRouteLibrary) {
    Script("choice", "[SetSELECT]=\"00:00:05, Left, Right, 00:00:20\"\n[Next]=\"00:00:30\"");
    // A place in the story where the route library applies a choice's feelings.
    bool found = false;
    for (int route = 0; route < 55 && !found; ++route)
        for (int scene = 0; scene < 80 && !found; ++scene) {
            FakeEngine probe;
            probe.game = {{u"ROUTE", route}, {u"SCENE", scene}};
            SetFeeling(&probe, 1);
            // The comma expression sets found and copies the pair in one statement, which also
            // ends both loops.
            if (probe.getSelectResultCalls > 0) found = true, engine.game = {{u"ROUTE", route}, {u"SCENE", scene}};
        }
    ASSERT_TRUE(found);
    LayerHandle layer(engine, host);
    // The route library's GetSelectResult calls are answered from this layer's pick.
    engine.selectSource = layer.layer;
    ASSERT_EQ(layer.LoadAndWait(u"choice"), 1);
    // By t = 60 the choice (5 to 20) and the [Next] time (30) are long past, yet the scheduler
    // stops at index 1.
    layer.TicksTo(0, 60);
    EXPECT_EQ(layer->GetSelectCount(), 2);
    EXPECT_EQ(layer->GetSelectText(1), u"Right");
    EXPECT_EQ(layer->GetSchedulerCursor(), 1u) << "[Next] waits behind the open choice";
    EXPECT_TRUE(layer->GetNextScriptName().empty());
    EXPECT_FALSE(layer->HasSelectResult());

    // The engine stores the pick and has the route library apply its feelings.
    layer->SetSelectResult(1);
    // Storing the pick tells the host the choice is no longer showing.
    EXPECT_EQ(host.showing, 0);
    SetFeeling(&engine, 1);
    EXPECT_GT(engine.getSelectResultCalls, 0);
    EXPECT_EQ(layer->GetSelectResult(), 1);

    // The same question to the library on a twin of the engine's flags.
    FakeEngine twin;
    twin.game = engine.game;
    twin.selectSource = layer.layer;
    char16_t expected[260] = {};
    // The buffer size is given in char16_t units.
    const int answered = GetNextScriptFile(&twin, expected, 260);
    EXPECT_EQ(answered, 1);
    layer.Tick(61);
    EXPECT_EQ(layer->GetSchedulerCursor(), 2u);
    EXPECT_EQ(layer->GetNextScriptName(), answered == 1 ? std::u16string(expected) : std::u16string());
    EXPECT_EQ(engine.game, twin.game) << "the library moved the route flags the same way";
}

TEST_F(LayerTest, NextWaitsForItsTimeOnlyBelowSpeedTwelveAndExitEmptiesTheName) {
    // Both commands are due at 240 ticks.
    Script("next", "[Next]=\"00:10:00\"\n[Exit]=\"00:10:00\"");
    for (float speed : {1.0f, 4.0f, 12.0f, 24.0f}) {
        engine.speed = speed;
        LayerHandle layer(engine, host);
        ASSERT_EQ(layer.LoadAndWait(u"next"), 1);
        // At 100 neither is due: below speed 12 the scheduler waits, at 12 or above both run at
        // once and the cursor reaches 2.
        layer->Update(100);
        EXPECT_EQ(layer->GetSchedulerCursor(), speed < 12.0f ? 0u : 2u) << speed;
        // 14400 lies far past 240, so at every speed both have run.
        layer->Update(14400);
        EXPECT_EQ(layer->GetSchedulerCursor(), 2u);
        EXPECT_TRUE(layer->GetNextScriptName().empty()) << "emptied by [Exit]";
    }
}

TEST_F(LayerTest, PrescanAndRealtimePassDriveMusicAndMotionThroughTheHost) {
    Script("cues",
           "[PlayBgm]=\"00:00:00, theme\"\n"  // one argument short: ignored
           "[PlayBgm]=\"00:00:00, Theme, 00:10:00\"\n"
           "[MoveSom]=\"00:00:00, 3, 00:00:30\"\n"
           "[MoveSom]=\"00:00:04, 3, 00:00:30\"\n"
           "[MoveSom]=\"00:00:06, 6, 00:00:40\"\n");
    // The host starts somActive at -1; with a motion device the load sets it to 0.
    host.motionDevice = true;
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"cues"), 1);
    // The prescan hands both names to SetBgmContinues at load, the short command included.
    EXPECT_EQ(host.continuing, (std::vector<std::u16string>{u"theme", u"Theme"}));
    EXPECT_EQ(host.somActive, 0);
    layer.TicksTo(0, 10);
    // Three moves for levels 3, 3 and 6; their stop times 00:00:30 and 00:00:40 arrive as 30 and
    // 40.
    ASSERT_EQ(host.somMoves.size(), 3u);
    EXPECT_EQ(host.somMoves[0], std::make_pair(153, 30));
    EXPECT_EQ(host.somMoves[1], std::make_pair(153, 30));
    EXPECT_EQ(host.somMoves[2], std::make_pair(0, 40)) << "level 6 sends the value 0";
    EXPECT_EQ(layer->GetMotionValue(), 0);
    // Ticks 0 to 10 inclusive give 11 SomCheckEnd and 11 StartQueuedBgm calls; the last
    // CheckBgmEnd is at clock 10.
    EXPECT_EQ(host.somChecks.size(), 11u);
    EXPECT_EQ(host.bgmEndChecks.back(), 10u);
    EXPECT_EQ(host.startQueued.size(), 11u);
    EXPECT_TRUE(host.queued.empty()) << "the music file does not exist: nothing was loaded";
}

TEST_F(LayerTest, HostileArgumentsChangeNothing) {
    objtest::CapturedLines lines;
    Script("hostile",
           "[PlaySe]=\"00:00:01, -1, se, 00:00:09\"\n"
           "[PlaySe]=\"00:00:01, 99999999999, ../se, 00:00:09\"\n"
           "[PlaySe]=\"zz:zz:zz, 8, se, ab\"\n"
           "[PlayVoice]=\"00:00:01, ../../etc/passwd, 1, k, 00:00:09\"\n"
           "[CreateBG]=\"00:00:01, 0, /etc/hosts, 00:00:09\"\n"
           "[CreateBG]=\"00:00:01, 0, C:\\\\x, 00:00:09\"\n"
           "[PlayMovie]=\"00:00:01, ../m, 1, 00:00:09\"\n"
           "[EndBGM]=\"00:00:01, ../../m, 00:00:09\"\n"
           "[SetSELECT]=\"1\"\n"
           "[Unknown]=\"00:00:01, 2\"\n"
           "[SkipFRAME]=\"\"\n"
           "[Next]=\"00:00:01, extra\"\n");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"hostile"), 1);
    layer.TicksTo(0, 30);
    EXPECT_EQ(Objects(layer), 0u);
    EXPECT_EQ(layer->GetVoiceCount(), 0u);
    // Every channel up to kEndMusicChannel must stay empty.
    for (int c = 0; c <= BaseLayer::kEndMusicChannel; ++c) EXPECT_EQ(layer->GetChannel(c), nullptr) << c;
    EXPECT_EQ(layer->GetSelectCount(), 0);
    // Two [CreateBG] and one [PlayMovie] make the 3.
    EXPECT_EQ(layer->GetObjectCounter(), 3) << "failed pictures and movies still count";
    int createErrors = 0;
    // rfind from position 0 matches only at the start, so this counts trace lines beginning with
    // the prefix.
    for (const auto& line : lines.Traces()) createErrors += line.rfind(u"CreateError File", 0) == 0;
    EXPECT_GE(createErrors, 5);
}

TEST_F(LayerTest, PlacementMovesEveryObjectNowAndLater) {
    Script("place", "[BlackFade]=\"00:00:00, IN, 00:00:20\"\n[CreateBG]=\"00:00:05, 0, nopic, 00:00:20\"");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"place"), 1);
    // The first placement is set before any object exists.
    layer->SetPlacement(-0.5f, 74.5f, 1.0f);
    layer->Update(0);
    ASSERT_EQ(Objects(layer), 1u);
    // The new placement must move the fade already made and apply to the background made after it,
    // so both end with their top-left corner at (10, 20).
    layer->SetPlacement(10.0f, 20.0f, 2.0f);
    layer->Update(5);
    ASSERT_EQ(Objects(layer), 2u);
    for (const char16_t* name : {u"Z", u"BGS1"}) {
        float corners[4][2];
        layer->GetChildList()->Find(name)->GetTransformedCorners(corners);
        EXPECT_EQ(corners[0][0], 10.0f) << "the top-left corner at the origin";
        EXPECT_EQ(corners[0][1], 20.0f);
    }
}

TEST_F(LayerTest, SoundsAreSkippedOnlyWhenAScriptChangeJumpsOverThem) {
    Script("skip", "[Exit]=\"00:10:00\"");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"skip"), 1);
    // The [Exit] at 00:10:00 puts the change target at 240.
    ASSERT_EQ(layer->GetChangeTarget(), 240u);
    struct Case {
        int state, jump;
        uint32_t start;
        bool skipped;
    };
    // State 1 never skips; state 4 without a jump skips a sound starting at 215 but not one at
    // 216, 24 ticks before 240; state 4 with a jump skips even one at 1000; state 3 with a jump
    // skips nothing.
    const Case cases[] = {{1, 0, 0, false},    {1, 1, 0, false},   {4, 0, 215, true},
                          {4, 0, 216, false},  {4, 1, 1000, true}, {3, 1, 0, false}};
    for (const Case& c : cases) {
        // IsSoundSkipped reads engine.state and host.jump as it runs, so one layer serves every
        // case.
        engine.state = c.state;
        host.jump = c.jump;
        EXPECT_EQ(layer->IsSoundSkipped(c.start), c.skipped) << c.state << " " << c.jump << " " << c.start;
    }
}

TEST(CommandWords, FadeDirectionAndMotionLevels) {
    using namespace FILM::cmd;
    EXPECT_EQ(FadeDirectionIsIn(u"IN"), 1);
    // Only the exact upper-case "IN" counts; other case, a trailing space or an empty string give
    // 0.
    for (const char16_t* other : {u"in", u"In", u"OUT", u"", u"IN "}) EXPECT_EQ(FadeDirectionIsIn(other), 0);
    const int levels[] = {-1, 0, 1, 2, 3, 4, 5, 6};
    // Levels 1 to 5 step by 51 (3 gives 153); below 1 or above 5 give 0.
    const int values[] = {0, 0, 51, 102, 153, 204, 255, 0};
    for (size_t i = 0; i < std::size(levels); ++i) EXPECT_EQ(SomLevelToValue(levels[i]), values[i]);
}

}  // namespace
