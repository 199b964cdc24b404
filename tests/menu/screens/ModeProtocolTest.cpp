// The mode protocol and the settings exports, through the library's exports.

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

using MENU::Menus;

// Fixture that clears every field getNextMode is seen to read. The menus are shared, so without
// this the settings from one case would steer the next.
class ProtocolTest : public ScreenTest<> {
protected:
    void SetUp() override {
        MENU::MenuSet& m = Menus();
        m.saveLoad.toRouteMap = 0;
        m.scene.replayStarted = m.scene.popupRequested = 0;
        m.config.deviceError = 0;
        // These four menus are the ones whose close request turns the next mode into MODE_EXIT.
        for (IMenuBase* menu : std::initializer_list<IMenuBase*>{&m.saveLoad, &m.config, &m.scene, &m.routeMap})
            menu->SetCloseRequest(0);
        // The cases set startRequest to 0, 3 or 104 to reach MODE_GAME; -1 is the baseline under
        // which none does.
        engine.startRequest = -1;
    }
};

// SystemInit returns 1 for every mode, including 42 and -7, and writes out only for modes with a
// menu. It records the mode as reMenu except for EXIT, SOMCON and SCENECHECK, which open over
// another screen and keep its way back.
TEST_F(ProtocolTest, SystemInitHandsOutTitleSideMenus) {
    MENU::MenuSet& m = Menus();
    struct Case {
        int mode;
        IMenuBase* menu;  // null: left as it was
        bool setsReMenu;
    } cases[] = {
        {MODE_EXIT, &m.exit, false},        {MODE_START, nullptr, true},     {MODE_GAME, nullptr, true},
        {MODE_TITLE, &m.title, true},       {MODE_LOAD, &m.saveLoad, true},  {MODE_CONFIG, &m.config, true},
        {MODE_REPLAY, &m.scene, true},      {MODE_ROUTEMAP, &m.routeMap, true},
        {MODE_SOMCON, &m.somcon, false},    {MODE_SCENECHECK, &m.sceneCheck, false},
        {42, nullptr, true},                {-7, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m.exit.reMenu = 99;
        // The address of the menu set serves as a distinct pointer that is compared but never
        // dereferenced, showing whether out was written.
        auto* sentinel = reinterpret_cast<IMenuBase*>(&m);
        IMenuBase* out = sentinel;
        EXPECT_EQ(SystemInit(c.mode, &out), 1);
        EXPECT_EQ(out, c.menu ? c.menu : sentinel);
        EXPECT_EQ(m.exit.reMenu, c.setsReMenu ? c.mode : 99);
    }
    // Opening from the title side resets the in-game variants: saveMode goes 1 to 0, inGame goes 1
    // to 0, and quitVariant goes 0 to 1.
    m.saveLoad.saveMode = 1;
    m.routeMap.inGame = 1;
    m.exit.quitVariant = 0;
    IMenuBase* out = nullptr;
    SystemInit(MODE_LOAD, &out);
    SystemInit(MODE_ROUTEMAP, &out);
    SystemInit(MODE_EXIT, &out);
    EXPECT_EQ(m.saveLoad.saveMode, 0);
    EXPECT_EQ(m.routeMap.inGame, 0);
    EXPECT_EQ(m.exit.quitVariant, 1);
}

// Unlike SystemInit, setSystemInit always overwrites out, with null for REQ_NONE, REQ_LEAVE_GAME
// and the unknown 11 and -1. REQ_TITLE and REQ_QUIT share the exit popup through quitVariant 0 and
// 1; REQ_SAVE and REQ_LOAD share saveLoad through saveMode 1 and 0.
TEST_F(ProtocolTest, SetSystemInitHandsOutInGameMenus) {
    MENU::MenuSet& m = Menus();
    struct Case {
        int request;
        IMenuBase* menu;
        int quitVariant, saveMode, inGame;  // -1: not checked
    } cases[] = {
        {REQ_NONE, nullptr, -1, -1, -1},      {REQ_TITLE, &m.exit, 0, -1, -1},
        {REQ_CONFIG, &m.config, -1, -1, -1},  {REQ_BACKLOG, &m.backLog, -1, -1, -1},
        {REQ_SAVE, &m.saveLoad, -1, 1, -1},   {REQ_LOAD, &m.saveLoad, -1, 0, -1},
        {REQ_ROUTEMAP, &m.routeMap, -1, -1, 1}, {REQ_SOMCON, &m.somcon, -1, -1, -1},
        {REQ_LEAVE_GAME, nullptr, -1, -1, -1}, {REQ_QUIT, &m.exit, 1, -1, -1},
        {REQ_SAVEFEEL, &m.saveFeel, -1, -1, -1}, {11, nullptr, -1, -1, -1},
        {-1, nullptr, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto* out = reinterpret_cast<IMenuBase*>(&m);
        setSystemInit(c.request, &out);
        EXPECT_EQ(out, c.menu);
        if (c.quitVariant >= 0) {
            EXPECT_EQ(m.exit.quitVariant, c.quitVariant);
        }
        if (c.saveMode >= 0) {
            EXPECT_EQ(m.saveLoad.saveMode, c.saveMode);
        }
        if (c.inGame >= 0) {
            EXPECT_EQ(m.routeMap.inGame, c.inGame);
        }
    }
}

// The rows show precedence. A close request beats a start request on the route map (104 leads to
// EXIT). On the settings screen a device error turns a close into SOMCON. From the load screen,
// toRouteMap with startRequest 3 gives GAME and without it ROUTEMAP. START, GAME and unknown modes
// fall back to TITLE.
TEST_F(ProtocolTest, NextModeFollowsTheFinishedMenu) {
    MENU::MenuSet& m = Menus();
    struct Case {
        int mode;
        std::function<void()> state;
        int next;
    } cases[] = {
        {MODE_LOAD, [] {}, MODE_TITLE},
        {MODE_LOAD, [&] { m.saveLoad.toRouteMap = 1; }, MODE_ROUTEMAP},
        {MODE_LOAD, [&] { m.saveLoad.toRouteMap = 1; engine.startRequest = 3; }, MODE_GAME},
        {MODE_LOAD, [&] { m.saveLoad.SetCloseRequest(1); }, MODE_EXIT},
        {MODE_CONFIG, [] {}, MODE_TITLE},
        {MODE_CONFIG, [&] { m.config.SetCloseRequest(1); }, MODE_EXIT},
        {MODE_CONFIG, [&] { m.config.SetCloseRequest(1); m.config.deviceError = 1; }, MODE_SOMCON},
        {MODE_REPLAY, [] {}, MODE_TITLE},
        {MODE_REPLAY, [&] { m.scene.popupRequested = 1; }, MODE_SCENECHECK},
        {MODE_REPLAY, [&] { m.scene.popupRequested = 1; engine.startRequest = 0; }, MODE_GAME},
        {MODE_REPLAY, [&] { m.scene.popupRequested = 1; m.scene.replayStarted = 1; }, MODE_GAME},
        {MODE_REPLAY, [&] { m.scene.SetCloseRequest(1); }, MODE_EXIT},
        {MODE_ROUTEMAP, [] {}, MODE_LOAD},
        {MODE_ROUTEMAP, [&] { engine.startRequest = 104; }, MODE_GAME},
        {MODE_ROUTEMAP, [&] { engine.startRequest = 104; m.routeMap.SetCloseRequest(1); }, MODE_EXIT},
        {MODE_SOMCON, [] {}, MODE_CONFIG},
        {MODE_SCENECHECK, [] {}, MODE_REPLAY},
        {MODE_SCENECHECK, [&] { m.scene.replayStarted = 1; }, MODE_GAME},
        {MODE_EXIT, [&] { SetReMenu(MODE_REPLAY); }, MODE_REPLAY},
        {MODE_START, [] {}, MODE_TITLE},
        {MODE_GAME, [] {}, MODE_TITLE},
        {42, [] {}, MODE_TITLE},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        // SetUp runs again for each row because each lambda writes shared fields; without it,
        // toRouteMap from one row would change the rows after it.
        SetUp();
        c.state();
        EXPECT_EQ(getNextMode(c.mode, &engine), c.next);
    }
}

TEST_F(ProtocolTest, MasterVolumeScalesTheLevels) {
    MENU::ConfigMenu& config = Menus().config;
    config.voiceLevel = 10;
    config.seLevel = 5;
    config.bgmLevel = 0;
    // Twelve raises here and at the end bring the shared master volume to the same point, so these
    // values do not depend on earlier tests.
    for (int i = 0; i < 12; ++i) SetMasterVolume(1);
    EXPECT_FLOAT_EQ(GetMasterVolume(0), -1.0f);
    EXPECT_FLOAT_EQ(GetMasterVolume(1), -6.0f);
    EXPECT_FLOAT_EQ(GetMasterVolume(2), -11.0f);
    EXPECT_FLOAT_EQ(GetMasterVolume(3), -9.0f);
    // Ten lowers leave masterVolume at -10, and channel 3 then reads -90. An eleventh lower still
    // gives -10 on channel 0.
    for (int i = 0; i < 10; ++i) SetMasterVolume(0);
    EXPECT_FLOAT_EQ(config.masterVolume, -10.0f);
    EXPECT_FLOAT_EQ(GetMasterVolume(3), -90.0f);
    SetMasterVolume(0);
    EXPECT_FLOAT_EQ(GetMasterVolume(0), -10.0f);
    for (int i = 0; i < 12; ++i) SetMasterVolume(1);
}

TEST_F(ProtocolTest, FieldExportsReadAndWriteTheSettings) {
    FakeConfig settings;
    MENU::ConfigMenu& config = Menus().config;
    // settings is a local, so the pointer is cleared at the end, before the object is destroyed;
    // the flags set to 1 are also put back to 0 for later tests.
    config.config = &settings;
    SetDrawMessage(0);
    EXPECT_EQ(GetDrawMessage(), 0);
    EXPECT_EQ(settings.ints[u"TextView"], 0);
    SetDrawMessage(1);
    EXPECT_EQ(settings.ints[u"TextView"], 1);
    SetFullFlag(1);
    SetWideFlag(1);
    SetVistaDisplay(1);
    EXPECT_EQ(GetFullFlag() + GetWideFlag() + CheckVistaDisplay(), 3);
    SetFullFlag(0);
    SetWideFlag(0);
    SetVistaDisplay(0);
    ResetError(1);
    EXPECT_EQ(GetErrorFlag(), 1);
    ResetError(0);
    EXPECT_EQ(GetMouseWheel(), 0);
    config.config = nullptr;
}

// With no replay loaded, GetNextChapter returns 0 and, given room, writes an empty string. It
// accepts a size of 0 or a null buffer without failing.
TEST_F(ProtocolTest, ReplayExportsWithoutAReplayStayInsideTheirBuffers) {
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetNextChapter(out, 4), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(GetNextChapter(out, 0), 0);
    EXPECT_EQ(GetNextChapter(nullptr, 260), 0);
    SelectReadCheck();
    for (int column = 0; column < 3; ++column) EXPECT_EQ(GetSelectRead(column), 0);
    ResetRouteLoad();
    EXPECT_EQ(GetRouteLoad(), 0);
}

// SetMenuBar hands out the shared bar's address but adds no reference, so RefCount stays 0.
TEST_F(ProtocolTest, MenuBarIsHandedOutWithoutAReference) {
    IMenuBar* bar = nullptr;
    SetMenuBar(&bar);
    ASSERT_EQ(bar, static_cast<IMenuBar*>(&Menus().menuBar));
    EXPECT_EQ(Menus().menuBar.RefCount(), 0);
}

}  // namespace
}  // namespace menutest
