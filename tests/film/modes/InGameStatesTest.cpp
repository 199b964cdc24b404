// The engine thread's menu states with a stand-in engine and menu library: an
// in-game menu's fades and its way back into the game, the return and quit
// questions, the screen switch and the save screen after an ending.

#include <gtest/gtest.h>

#include "GameEngine/film/modes/InGameStates.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "common/PanelryExports.h"
#include "tests/film/modes/ModeTestSupport.h"
#include "tests/film/screens/ScreenTestSupport.h"

using namespace screentest;

// Drives InGameStates on a fake game control whose state, substate, menu request and popup fields
// the states read and write. The shared screen services get a host that reports the fake's state
// and one setting. The fake screen library writes each request it raises back into the game's menu
// request, so a screen that finishes with a request steers the next step. RunState moves the clock
// and calls the tick that matches the current state until the state changes, which is how each
// test waits for a menu, popup or screen switch to end.
class InGameStatesTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        WriteFile("System/base.png", FlatPng(8, 8, 0xFF808080));
        FILM::ScreenServices::Host host;
        host.state = [this] { return game.state; };
        // Answers only the [SystemBase] key, with the image written just above; any other key gets
        // an empty string.
        host.setting = [](const char16_t* key) {
            return std::u16string(key) == u"[SystemBase]" ? u"System/base.png" : u"";
        };
        FILM::ScreenServices::Instance().SetHost(host);
        // Closes the loop between the screens and the states: a request the library raises becomes
        // the game's next menu request.
        lib->onRequest = [this](int request) { game.request = request; };
        states = std::make_unique<FILM::InGameStates>(&game, &FILM::ScreenServices::Instance(), &sounds, nullptr);
    }
    void TearDown() override {
        // Menus close while the states still exist, and the host is cleared last because its
        // lambdas capture this fixture.
        states->CloseOpenMenus();
        states.reset();
        FILM::ScreenServices::Instance().CloseAll();
        FILM::ScreenServices::Instance().SetHost({});
        ScreenWorld::TearDown();
    }

    // Passes of the engine thread in the current state until it changes; the
    // clock moves stepMs before each pass.
    int RunState(uint32_t stepMs = 25, int maxPasses = 1000) {
        const int from = game.state;
        for (int i = 0; i < maxPasses; ++i) {
            clock.AdvanceMs(stepMs);
            // Only states 3, 5 and 6 have a tick here; any other state ends the run at once, with
            // no tick called.
            switch (game.state) {
            case 3: states->MenuTick(); break;
            case 5: states->PopupTick(); break;
            case 6: states->ScreenSwitchTick(); break;
            default: return game.state;
            }
            if (game.state != from) return game.state;
        }
        // Reached after maxPasses passes without a change of state, which is 25 s of clock with
        // the defaults.
        ADD_FAILURE() << "state " << from << " never ended";
        return game.state;
    }

    modetest::FakeGameControl game;
    FILM::EngineSounds sounds;
    std::unique_ptr<FILM::InGameStates> states;
};

TEST_F(InGameStatesTest, BackLogFadesToWhiteAndBackIntoTheGame) {
    game.state = 3;
    game.request = REQ_BACKLOG;
    FakeScreen& backLog = lib->GameScreen(REQ_BACKLOG);
    backLog.passes = 3;
    backLog.requestOnFinish = REQ_NONE;

    states->MenuTick();  // step 0: the fade starts, the game leaves the screen
    EXPECT_FALSE(game.slotRegistered);
    EXPECT_FALSE(game.hud);
    // 250 ms on, the white fade's alpha stands at 0x7F, half of 0xFF.
    clock.AdvanceMs(250);
    states->MenuTick();
    EXPECT_EQ(states->GetFade().GetColour(), 0x7FFFFFFFu) << "half way to white";
    clock.AdvanceMs(250);
    states->MenuTick();
    EXPECT_EQ(game.substate, 2);
    states->MenuTick();
    EXPECT_EQ(FILM::ScreenServices::Instance().GetMenu(), &backLog);
    EXPECT_EQ(RunState(), 1);
    EXPECT_EQ(backLog.terms, 1);
    EXPECT_TRUE(game.slotRegistered);
    EXPECT_TRUE(game.hud);
    EXPECT_EQ(game.resumes, 1);
    EXPECT_FALSE(states->GetFade().IsVisible());
    EXPECT_EQ(game.slept, 30u) << "10 ms after each pass of the open screen";
}

TEST_F(InGameStatesTest, APausedGameStaysPausedAndSavingLeadsToTheRouteMap) {
    game.state = 3;
    game.request = REQ_SAVE;
    game.userPaused = true;
    // The save screen finishes by requesting the route map, which opens straight away; the route
    // map then finishes with no request.
    lib->GameScreen(REQ_SAVE).requestOnFinish = REQ_ROUTEMAP;
    lib->GameScreen(REQ_ROUTEMAP).requestOnFinish = REQ_NONE;
    EXPECT_EQ(RunState(), 1);
    EXPECT_EQ(lib->GameScreen(REQ_SAVE).terms, 1);
    EXPECT_EQ(lib->GameScreen(REQ_ROUTEMAP).inits, 1) << "straight from one screen to the next";
    // No resume, because the player had paused the game before the menu opened.
    EXPECT_EQ(game.resumes, 0);
}

TEST_F(InGameStatesTest, LoadLeavesTheGameForTheModeDriver) {
    game.state = 3;
    game.request = REQ_LOAD;
    lib->GameScreen(REQ_LOAD).requestOnFinish = REQ_LEAVE_GAME;
    EXPECT_EQ(RunState(), 0);
    EXPECT_EQ(game.flags[u"FLAG_LOGO"], 1);
    EXPECT_EQ(states->GetFade().GetColour(), 0xFF000000u) << "faded to black";
    EXPECT_EQ(game.resumes, 0);
}

TEST_F(InGameStatesTest, ReturnQuestionAnsweredNoThenYes) {
    game.state = 5;
    game.popupKind = REQ_TITLE;
    FakeScreen& question = lib->GameScreen(REQ_TITLE);
    // The question always finishes by repeating its own kind, and its answer travels in resFlag: 0
    // on the first run, 1 on the second.
    question.requestOnFinish = REQ_TITLE;
    question.resFlagOnFinish = 0;
    EXPECT_EQ(RunState(), 1);
    EXPECT_EQ(game.resumes, 1);
    EXPECT_EQ(game.popupStep, 0);

    game.state = 5;
    question.resFlagOnFinish = 1;
    EXPECT_EQ(RunState(), 0);
    EXPECT_EQ(game.flags[u"FLAG_LOGO"], 1);
    EXPECT_EQ(lib->resFlag, 0) << "the answer was taken";
    EXPECT_FALSE(game.slotRegistered);
    EXPECT_EQ(states->GetFade().GetColour(), 0xFF000000u);
}

TEST_F(InGameStatesTest, CloseRequestOverAMenuAsksTheQuitQuestion) {
    game.state = 3;
    game.request = REQ_CONFIG;
    FakeScreen& settings = lib->GameScreen(REQ_CONFIG);
    settings.passes = 1000;
    // Ticks until the settings screen is the open menu; its high pass count keeps it from
    // finishing on its own meanwhile.
    for (int i = 0; i < 100 && FILM::ScreenServices::Instance().GetMenu() == nullptr; ++i) {
        clock.AdvanceMs(25);
        states->MenuTick();
    }
    // The close request arrives while the settings screen is open.
    FILM::ScreenServices::Instance().RequestQuit(1);
    settings.passes = 1;
    FakeScreen& quit = lib->GameScreen(REQ_QUIT);
    quit.requestOnFinish = REQ_CONFIG;  // declined: back to the settings screen
    for (int i = 0; i < 200 && quit.terms == 0; ++i) {
        clock.AdvanceMs(25);
        states->MenuTick();
    }
    EXPECT_EQ(quit.terms, 1);
    // Waits for the states to bring the settings screen back, which shows as substate 4.
    for (int i = 0; i < 100 && game.substate != 4; ++i) {
        clock.AdvanceMs(25);
        states->MenuTick();
    }
    EXPECT_EQ(game.substate, 4) << "the screen goes on";
    EXPECT_EQ(settings.closeRequest, 0) << "its close request cleared";
    EXPECT_NE(std::find(lib->calls.begin(), lib->calls.end(), "ResetError 0"), lib->calls.end());
}

TEST_F(InGameStatesTest, ScreenSwitchWipesAroundTheDisplayChange) {
    for (const bool userPaused : {false, true}) {
        SCOPED_TRACE(userPaused ? "paused by the player" : "running");
        game.state = 6;
        game.userPaused = userPaused;
        // Counters are reset on each loop, so the second case is judged on its own.
        game.resumes = 0;
        game.slept = 0;
        const int before = DX9GraphicBase::IsFullScreen();
        for (int i = 0; i < 200 && lib->fullFlag == 0; ++i) {
            clock.AdvanceMs(25);
            states->ScreenSwitchTick();
        }
        ASSERT_EQ(lib->fullFlag, 1) << "the main thread is asked to switch";
        FILM::ScreenServices::Instance().ApplyFullScreenRequest();  // the main thread's step
        EXPECT_NE(DX9GraphicBase::IsFullScreen(), before);
        EXPECT_EQ(RunState(), 1);
        EXPECT_EQ(game.resumes, userPaused ? 0 : 1) << "resumed unless the player had paused";
        EXPECT_TRUE(game.hud);
        EXPECT_GE(game.slept, 500u);
    }
}

TEST_F(InGameStatesTest, SaveScreenAfterAnEndingThenTheTitle) {
    // How the engine enters the state after an ending.
    game.state = 3;
    game.substate = 11;
    game.popupKind = REQ_SAVEFEEL;
    game.popupFromMenu = 1;
    game.endPending = true;

    // The REQ_SAVEFEEL popup finishes by requesting the save screen, which finishes with no
    // request; with the end pending, the run ends in state 0 with no resume.
    lib->GameScreen(REQ_SAVEFEEL).requestOnFinish = REQ_SAVE;
    lib->GameScreen(REQ_SAVE).requestOnFinish = REQ_NONE;
    EXPECT_EQ(RunState(), 0);
    EXPECT_EQ(lib->GameScreen(REQ_SAVEFEEL).terms, 1);
    EXPECT_EQ(lib->GameScreen(REQ_SAVE).inits, 1) << "the popup led to the save screen";
    EXPECT_EQ(game.flags[u"FLAG_LOGO"], 1);
    EXPECT_EQ(game.resumes, 0);
    EXPECT_EQ(game.popupFromMenu, 0);
}
