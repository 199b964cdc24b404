// The engine interface with the engine started but its thread not running:
// flag operations, route points, objects, input, settings queries, the state
// entries that refuse a second call, the flag file across a restart.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "common/PanelryExports.h"

namespace enginetest {
namespace {

// Adds nothing of its own: the engine, its config, the ini text and the initialized flag all come
// from EngineTest.
class EngineInterfaceTest : public EngineTest {};

TEST_F(EngineInterfaceTest, FlagReadsCreateAndBooleansAreMinusOne) {
    InitEngine();
    IEngine& e = engine;
    FILM::FlagsHash* game = engine.GetGameFlags();
    const size_t before = game->Count();
    // Reading an unset game int gives 0 and adds the flag, raising the count by one.
    EXPECT_EQ(e.GetGameInt(u"NEVER_SET"), 0);
    EXPECT_EQ(game->Count(), before + 1);  // the read made it

    e.SetGameInt(u"COUNT", 7);
    EXPECT_EQ(e.GetGameInt(u"COUNT"), 7);
    // Boolean reads give -1 for true: the int 7 and a bool set from 5 both read -1, while 0 reads
    // 0.
    EXPECT_EQ(e.GetGameBool(u"COUNT"), -1);
    e.SetGameBool(u"DONE", 5);
    EXPECT_EQ(e.GetGameBool(u"DONE"), -1);
    e.SetGameBool(u"DONE", 0);
    EXPECT_EQ(e.GetGameBool(u"DONE"), 0);

    // The two stores are apart.
    e.SetSystemInt(u"COUNT", 3);
    EXPECT_EQ(e.GetGameInt(u"COUNT"), 7);
    EXPECT_EQ(e.GetSystemInt(u"COUNT"), 3);
    e.SetSystemBool(u"SEEN", 1);
    EXPECT_EQ(e.GetSystemBool(u"SEEN"), -1);
    EXPECT_EQ(e.GetGameBool(u"SEEN"), 0);

    // Clearing the game flags empties only the game store; the system COUNT stays 3.
    e.ClearGameFlags();
    EXPECT_EQ(game->Count(), 0u);
    EXPECT_EQ(e.GetSystemInt(u"COUNT"), 3);
    EXPECT_EQ(e.GetGameInt(nullptr), 0);  // a null name touches nothing
    EXPECT_EQ(game->Count(), 0u);
}

TEST_F(EngineInterfaceTest, RoutePointsAreRefusedInListMode) {
    InitEngine();
    IEngine& e = engine;
    e.SetScriptListMode(1);
    // In list mode AddRoutePoint returns 0 and sets neither an SP flag nor a back-log name.
    EXPECT_EQ(e.AddRoutePoint(7, u"00/00-01-A00"), 0);
    bool found = false;
    engine.GetGameFlags()->ForEach([&](const std::u16string& name, const FILM::FlagBase&) {
        found = found || name == u"SP007";
    });
    EXPECT_FALSE(found);
    EXPECT_TRUE(engine.GetBackLog().GetRoutePointNames().empty());

    e.SetScriptListMode(0);
    // Outside list mode each point is named SP plus its number padded to three digits, so 7 gives
    // SP007. SP007 reads true from the game store and SP123 from the system store, and the back
    // log lists both in call order.
    EXPECT_EQ(e.AddRoutePoint(7, u"00/00-01-A00"), 1);
    EXPECT_EQ(e.AddRoutePoint(123, u"00/00-01-A03"), 1);
    EXPECT_EQ(e.GetGameBool(u"SP007"), -1);
    EXPECT_EQ(e.GetSystemBool(u"SP123"), -1);
    EXPECT_EQ(engine.GetBackLog().GetRoutePointNames(), (std::vector<std::u16string>{u"SP007", u"SP123"}));
}

TEST_F(EngineInterfaceTest, ObjectsOfEachKindAndNoneOutsideThem) {
    InitEngine();
    // Kinds 0 to 5 each give an object holding no reference yet, so the first AddRef returns 1 and
    // Release returns 0; kinds 6 and -1 give null.
    for (int kind = 0; kind <= 5; ++kind) {
        IFace* object = engine.CreateObject(kind);
        ASSERT_NE(object, nullptr) << kind;
        // The caller takes the first reference.
        EXPECT_EQ(object->AddRef(), 1);
        EXPECT_EQ(object->Release(), 0);
    }
    EXPECT_EQ(engine.CreateObject(6), nullptr);
    EXPECT_EQ(engine.CreateObject(-1), nullptr);
}

TEST_F(EngineInterfaceTest, SmallQueries) {
    // The ini lines are appended before InitEngine so the engine reads them at start.
    engineIni += "[UseEnglish]=\"1\"\r\n[TextInput]=\"1\"\r\n[UseMusicBox]=\"1\"\r\n";
    InitEngine();
    IEngine& e = engine;
    EXPECT_EQ(e.GetUseEnglish(), 1);
    EXPECT_EQ(e.GetTextInput(), 1);
    EXPECT_EQ(e.GetUseMusicBox(), 1);
    EXPECT_EQ(e.GetBackLogType(), 1);
    // With UseEnglish on, the script folder is the English one.
    EXPECT_EQ(engine.GetScriptFolder(), u"Script/English/");
    EXPECT_EQ(e.GetInputState(8), 0);
    EXPECT_EQ(e.GetInputState(-1), 0);
    EXPECT_EQ(e.GetLayerText(), nullptr);
    EXPECT_EQ(e.GetEditionMode(), 0);
    EXPECT_EQ(e.GetEditionValue(), 0);
    EXPECT_EQ(e.SetScriptName(u"01/first"), 1);
    EXPECT_EQ(e.SetScriptName(nullptr), 0);
    EXPECT_EQ(engine.GetScriptName(), u"01/first");
    // Content height is the screen width times 9/16 for display type 1 and times 12/16 otherwise;
    // a width of 1280 gives 720 or 960.
    EXPECT_EQ(e.GetContentHeight(), e.GetScreenWidth() * (e.GetDisplayType() == 1 ? 9 : 12) / 16);

    e.SetSystemBool(u"EndClear", 1);
    // With 1 the EndClear system flag is enough; with 0 the ending background flag must be set as
    // well.
    EXPECT_EQ(e.IsEndClear(1), -1);
    EXPECT_EQ(e.IsEndClear(0), 0);  // only with the ending background
    engine.SetEndingBackgroundFlag(1);
    EXPECT_EQ(e.IsEndClear(0), -1);
    engine.SetEndingBackgroundFlag(0);
}

TEST_F(EngineInterfaceTest, RelayoutPlacesTheMessageWindowForTheNewDisplay) {
    InitEngine();
    RecordingWindow window;
    engine.SetMessageWindow(&window);
    // Relayout lays out the set window once; with the window cleared the count stays 1 and the
    // call still returns.
    engine.Relayout();
    EXPECT_EQ(window.layouts, 1);
    engine.SetMessageWindow(nullptr);
    engine.Relayout();  // the silent stand-in takes it too
    EXPECT_EQ(window.layouts, 1);
}

TEST_F(EngineInterfaceTest, StateEntriesRefuseWhatTheirStateForbids) {
    InitEngine();
    IEngine& e = engine;
    EXPECT_EQ(e.GetState(), FILM::kStateIdle);
    // Opening a menu from idle moves to the menu state and pauses; a second request is refused and
    // the first request kind stays.
    EXPECT_EQ(e.OpenMenu(REQ_SAVE), 1);
    EXPECT_EQ(e.GetState(), FILM::kStateMenu);
    EXPECT_EQ(e.IsPaused(), 1);
    EXPECT_EQ(e.OpenMenu(REQ_LOAD), 0);
    EXPECT_EQ(engine.GetMenuRequest(), REQ_SAVE);
    // A return dialog is refused while in the menu state.
    EXPECT_EQ(e.OpenReturnDialog(1), 0);
    EXPECT_EQ(e.GetState(), FILM::kStateMenu);

    // A script change is accepted from the menu state; a second one is refused and the first kind
    // is kept.
    EXPECT_EQ(e.ChangeScript(2), 1);
    EXPECT_EQ(e.GetState(), FILM::kStateScriptChange);
    EXPECT_EQ(e.ChangeScript(1), 0);
    EXPECT_EQ(engine.GetChangeKind(), 2);

    // The return dialog opens from the script-change state, and asking again only replaces its
    // kind.
    EXPECT_EQ(e.OpenReturnDialog(1), 1);
    EXPECT_EQ(e.GetState(), FILM::kStateReturnDialog);
    EXPECT_EQ(e.OpenReturnDialog(9), 1);  // again in state 5: the new kind
    EXPECT_EQ(engine.GetPopupKind(), 9);
    EXPECT_EQ(engine.GetPauseCount(), 1);  // one pause however often it was asked
    // Going back to idle and one Resume bring the pause count to 0.
    engine.SetState(FILM::kStateIdle);
    engine.Resume();
    EXPECT_EQ(engine.GetPauseCount(), 0);
}

TEST_F(EngineInterfaceTest, PauseTakenTwiceIsUndoneByOneToggle) {
    InitEngine();
    // Pause does not stack: two calls leave the count at 1, so one TogglePause unpauses and
    // returns 1.
    engine.Pause();
    engine.Pause();
    EXPECT_EQ(engine.GetPauseCount(), 1);
    EXPECT_EQ(engine.TogglePause(), 1);
    EXPECT_EQ(engine.IsPaused(), 0);
    EXPECT_EQ(engine.GetPauseCount(), 0);
}

TEST_F(EngineInterfaceTest, SpeedsAndSkipMode) {
    InitEngine();
    IEngine& e = engine;
    // Speed index 3 runs at factor 12.
    EXPECT_EQ(e.SetSpeed(3), 1);
    EXPECT_EQ(e.GetSpeed(), 12.0f);
    EXPECT_EQ(e.SetSpeed(7), 1);  // out of range: index 0 at factor 1
    EXPECT_EQ(e.GetSpeedIndex(), 0);
    EXPECT_EQ(e.GetSpeed(), 1.0f);
    EXPECT_EQ(engine.GetPauseCount(), 0);

    e.SetScriptName(u"00/read");
    // A script counts as read when a system bool of its own name is set.
    e.SetSystemBool(u"00/read", 1);
    e.SetSpeed(2);
    e.SetSkipMode(true);  // a read script keeps its speed
    EXPECT_EQ(e.GetSpeedIndex(), 2);
    EXPECT_FALSE(e.IsSkipBlocked());
    e.SetScriptName(u"00/unread");
    EXPECT_TRUE(e.IsSkipBlocked());
    EXPECT_EQ(e.IsSkipAllowed(), 0);
    e.SetSkipMode(true);  // an unread one drops to the first speed
    EXPECT_EQ(e.GetSpeedIndex(), 0);
    e.SetSkipMode(false);
    EXPECT_FALSE(e.IsSkipBlocked());
}

TEST_F(EngineInterfaceTest, SkipAllowedByThePlayersSetting) {
    // The player's Skip setting at 1 allows skipping even an unread script.
    config.values[u"Skip"] = 1;
    InitEngine();
    engine.SetScriptName(u"00/unread");
    EXPECT_EQ(engine.IsSkipAllowed(), 1);
}

TEST_F(EngineInterfaceTest, SystemFlagsLiveOnInTheFlagFile) {
    InitEngine();
    engine.SetSystemBool(u"SEEN", 1);
    engine.SetGameInt(u"ROUTE", 4);
    engine.Release();  // Exit writes the flag file
    // initialized is cleared so InitEngine starts the engine again, and it reads the file back.
    initialized = false;
    InitEngine();
    EXPECT_EQ(engine.GetSystemBool(u"SEEN"), -1);
    EXPECT_EQ(engine.GetGameInt(u"ROUTE"), 0);  // the game flags are per play
}

TEST_F(EngineInterfaceTest, InstallerScriptValueSetsTheScriptVersion) {
    engineIni += "[ScriptVersion]=\"3.0\"\r\n";
    // The installer value 1.02 wins over the ini's 3.0; it is cleared afterwards so other tests
    // start without it.
    engine.SetInstallValues(u"", u"1.02");
    InitEngine();
    EXPECT_FLOAT_EQ(engine.GetScriptVersion(), 1.02f);
    engine.SetInstallValues(u"", u"");
}

}  // namespace
}  // namespace enginetest
