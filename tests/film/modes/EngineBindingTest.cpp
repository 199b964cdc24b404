// The in-game menu states over the program's own engine object, through the
// binding the mode driver installs: how the game comes back after a menu, a
// popup and a screen switch (running, or still paused when the player had
// paused it), the chapter title shown again after a declined popup, and a
// return question asked again while it is up.

#include <gtest/gtest.h>

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/modes/IModeEngine.h"
#include "GameEngine/film/modes/InGameStates.h"
#include "GameEngine/film/modes/engine/FilmModeDriver.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "common/PanelryExports.h"
#include "tests/film/screens/ScreenTestSupport.h"

using namespace screentest;

namespace {

class EngineBindingTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        WriteFile("System/base.png", FlatPng(8, 8, 0xFF808080));
        FILM::ScreenServices::Host host;
        host.engine = &engine;
        host.state = [this] { return engine.GetState(); };
        host.setting = [](const char16_t* key) {
            return std::u16string(key) == u"[SystemBase]" ? u"System/base.png" : u"";
        };
        host.relayout = [this] { engine.Relayout(); };
        FILM::ScreenServices::Instance().SetHost(host);
        lib->onRequest = [this](int request) { engine.SetMenuRequest(request); };
        states = std::make_unique<FILM::InGameStates>(&FILM::FilmGameControl(), &FILM::ScreenServices::Instance(),
                                                      &sounds, nullptr);
        engine.SetState(FILM::kStateRunning);
    }
    void TearDown() override {
        // The engine object lives on into the next test: the game as it was.
        if (engine.IsUserPaused()) engine.TogglePause();
        engine.Resume();
        engine.HideHud();
        engine.SetChapterTitleShown(0);
        engine.SetState(FILM::kStateIdle);
        states->CloseOpenMenus();
        states.reset();
        FILM::ScreenServices::Instance().CloseAll();
        FILM::ScreenServices::Instance().SetHost({});
        ScreenWorld::TearDown();
    }

    // Passes of the engine thread in the current state until it changes; the
    // clock moves 25 ms before each pass.
    int RunState() {
        const int from = engine.GetState();
        for (int i = 0; i < 1000; ++i) {
            clock.AdvanceMs(25);
            switch (engine.GetState()) {
            case FILM::kStateMenu: states->MenuTick(); break;
            case FILM::kStateReturnDialog: states->PopupTick(); break;
            case FILM::kStateScreenSwitch: states->ScreenSwitchTick(); break;
            default: return engine.GetState();
            }
            if (engine.GetState() != from) return engine.GetState();
        }
        ADD_FAILURE() << "state " << from << " never ended";
        return engine.GetState();
    }

    // The game comes back as the player left it: paused by the player, or running.
    void ExpectGameBack(bool userPaused) {
        EXPECT_EQ(engine.GetState(), FILM::kStateRunning);
        EXPECT_EQ(engine.IsPaused(), userPaused ? 1 : 0);
        EXPECT_EQ(engine.IsUserPaused(), userPaused);
        EXPECT_EQ(engine.GetPauseCount(), userPaused ? 1 : 0) << "the entry's pause given back, no more";
    }

    FILM::FILMEngine& engine = FILM::FILMEngine::Instance();
    FILM::EngineSounds sounds;
    std::unique_ptr<FILM::InGameStates> states;
};

TEST_F(EngineBindingTest, MenuGivesTheGameBackAsThePlayerLeftIt) {
    for (const bool userPaused : {false, true}) {
        SCOPED_TRACE(userPaused ? "paused by the player" : "running");
        if (userPaused) engine.TogglePause();  // Space
        ASSERT_EQ(engine.OpenMenu(REQ_BACKLOG), 1);
        EXPECT_EQ(engine.IsPaused(), 1);
        lib->GameScreen(REQ_BACKLOG).requestOnFinish = REQ_NONE;
        EXPECT_EQ(RunState(), FILM::kStateRunning);
        ExpectGameBack(userPaused);
        EXPECT_EQ(engine.TogglePause(), 1);  // the player's own key still works from here
        EXPECT_EQ(engine.IsPaused(), userPaused ? 0 : 1);
        if (!userPaused) engine.TogglePause();
    }
}

TEST_F(EngineBindingTest, ScreenSwitchGivesTheGameBackAsThePlayerLeftIt) {
    for (const bool userPaused : {false, true}) {
        SCOPED_TRACE(userPaused ? "paused by the player" : "running");
        if (userPaused) engine.TogglePause();
        const int before = DX9GraphicBase::IsFullScreen();
        ASSERT_EQ(engine.RequestFullScreenSwitch(), 1);
        EXPECT_EQ(engine.RequestFullScreenSwitch(), 0) << "refused while switching";
        for (int i = 0; i < 200 && lib->fullFlag == 0; ++i) {
            clock.AdvanceMs(25);
            states->ScreenSwitchTick();
        }
        ASSERT_EQ(lib->fullFlag, 1);
        FILM::ScreenServices::Instance().ApplyFullScreenRequest();  // the main thread's step
        EXPECT_NE(DX9GraphicBase::IsFullScreen(), before);
        EXPECT_EQ(RunState(), FILM::kStateRunning);
        ExpectGameBack(userPaused);
        if (userPaused) engine.TogglePause();
    }
}

TEST_F(EngineBindingTest, DeclinedPopupShowsTheChapterTitleAgain) {
    lib->scriptNo = 3;
    engine.TogglePause();
    ASSERT_EQ(engine.OpenReturnDialog(REQ_TITLE), 1);
    FakeScreen& question = lib->GameScreen(REQ_TITLE);
    question.requestOnFinish = REQ_TITLE;
    question.resFlagOnFinish = 0;  // no
    EXPECT_EQ(RunState(), FILM::kStateRunning);
    ExpectGameBack(true);
    EXPECT_TRUE(engine.IsChapterTitleShown()) << "the title fades in over the game again";

    engine.TogglePause();
    lib->scriptNo = 0;
    ASSERT_EQ(engine.OpenReturnDialog(REQ_TITLE), 1);
    EXPECT_EQ(RunState(), FILM::kStateRunning);
    ExpectGameBack(false);
    EXPECT_FALSE(engine.IsChapterTitleShown()) << "a script without a chapter number shows none";
}

TEST_F(EngineBindingTest, AReturnQuestionAskedAgainWhileUpStartsThePopupOverWithTheNewKind) {
    ASSERT_EQ(engine.OpenReturnDialog(REQ_TITLE), 1);
    FakeScreen& title = lib->GameScreen(REQ_TITLE);
    title.passes = 1 << 30;  // the player does not answer it
    for (int i = 0; i < 1000 && engine.GetPopupStep() != 4; ++i) {
        clock.AdvanceMs(25);
        states->PopupTick();
    }
    ASSERT_EQ(engine.GetPopupStep(), 4) << "the return question is up";
    ASSERT_EQ(title.inits, 1);

    ASSERT_EQ(engine.OpenReturnDialog(REQ_QUIT), 1);
    EXPECT_EQ(engine.GetState(), FILM::kStateReturnDialog);
    EXPECT_EQ(engine.GetPopupKind(), REQ_QUIT);
    EXPECT_EQ(engine.GetPopupStep(), 0) << "the popup starts over";
    EXPECT_EQ(engine.GetPauseCount(), 1) << "still one pause";
    FakeScreen& quit = lib->GameScreen(REQ_QUIT);
    quit.requestOnFinish = REQ_QUIT;
    quit.resFlagOnFinish = 0;  // no
    EXPECT_EQ(RunState(), FILM::kStateRunning);
    EXPECT_EQ(title.terms, 1) << "the first question was closed";
    EXPECT_EQ(quit.inits, 1) << "and the quit question asked in its place";
    EXPECT_GE(quit.processed, 1);
    ExpectGameBack(false);
}

}  // namespace
