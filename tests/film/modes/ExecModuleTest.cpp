// The mode driver on the software display with a stand-in engine and menu
// library: the transitions from the logo to the title, the game, back and out,
// the fades' colours and lengths, the ending backgrounds, keys and the close button.

#include <gtest/gtest.h>

#include "GameEngine/film/modes/ExecModule.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/movie/MovieEnvironment.h"
#include "platform/window/MessageCodes.h"
#include "tests/film/modes/ModeTestSupport.h"
#include "tests/film/screens/ScreenTestSupport.h"
#include "tests/platform/video/MovieFixture.h"

using namespace screentest;
using FILM::ExecModule;

namespace {
const char kTitleStart[] =
    "[MovieView]=\"0\"\r\n[LogoView]=\"1\"\r\n[StartMode]=\"Title\"\r\n[EndBGView]=\"0\"\r\n"
    "[StartScript]=\"Script/prologue\"\r\n[SystemBGM]=\"BGM/menu\"\r\n[BaseFile]=\"System/base.png\"\r\n"
    "[LogoFile]=\"System/logo\"\r\n";
}

class ExecModuleTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        scopedStepping = std::make_unique<ScopedClockSource>(&stepping);
        // The quit fade runs as a loop inside one step: time moves at every reading.
        stepping.SetStepMicros(2000);
        WriteFile("System/base.png", FlatPng(8, 8, 0xFF00FF00));
        WriteFile("System/logo.png", FlatPng(8, 8, 0xFF0000FF));
        FILM::ScreenServices::Host host;
        host.state = [] { return 0; };
        host.startRequest = [this] { return engine.startRequest; };
        host.sleep = [this](uint32_t ms) { slept += ms; };
        FILM::ScreenServices::Instance().SetHost(host);
        ExecModule::Host exec;
        exec.readSettingsFile = [this](const char16_t* key, std::string* bytes) {
            auto it = settingsFiles.find(key);
            if (it == settingsFiles.end()) return false;
            *bytes = it->second;
            return true;
        };
        exec.initSound = [](char16_t*, size_t) { return true; };
        exec.initGraphics = [](char16_t*, size_t) { return true; };
        exec.terminateBases = [] {};
        exec.sleep = [this](uint32_t ms) { slept += ms; };
        module().SetHost(exec);
        module().Attach(&engine, &FILM::ScreenServices::Instance(), &sounds);
        settingsFiles[u"[StartScript]"] = kTitleStart;
        module().AddRef();
        ASSERT_TRUE(module().Init());
        EXPECT_EQ(engine.created, 1);
    }
    void TearDown() override {
        module().Exit();
        EXPECT_EQ(engine.created, 0);
        module().Release();
        FILM::ScreenServices::Instance().CloseAll();
        FILM::ScreenServices::Instance().SetHost({});
        scopedStepping.reset();
        ScreenWorld::TearDown();
    }
    static ExecModule& module() { return ExecModule::Instance(); }

    // Steps until the mode changes (or the driver ends); the new mode, -100 at
    // the end. Each step moves the clock by stepMs.
    int StepToNextMode(uint32_t stepMs = 20, int maxSteps = 2000) {
        const int from = module().GetMode();
        for (int i = 0; i < maxSteps; ++i) {
            stepping.AdvanceMs(stepMs);
            if (!module().Step()) return -100;
            if (module().GetMode() != from) return module().GetMode();
        }
        ADD_FAILURE() << "mode " << from << " never changed";
        return from;
    }

    modetest::SteppingClock stepping;
    std::unique_ptr<ScopedClockSource> scopedStepping;
    modetest::FakeModeEngine engine;
    FILM::EngineSounds sounds;
    std::map<std::u16string, std::string> settingsFiles;
    uint32_t slept = 0;
};

TEST_F(ExecModuleTest, LogoTitleGameTitleAndQuit) {
    lib->nextMode[2] = 1;  // the title starts a new game
    EXPECT_EQ(StepToNextMode(), 2);
    EXPECT_EQ(engine.flags[u"FLAG_LOGO"], 1) << "the logo was shown once";
    EXPECT_EQ(engine.menuMusic, u"BGM/menu");
    EXPECT_TRUE(module().IsTitleBackgroundShown());

    EXPECT_EQ(StepToNextMode(), 1);
    EXPECT_EQ(lib->Screen(2).inits, 1);
    EXPECT_EQ(lib->Screen(2).terms, 1);
    EXPECT_EQ(engine.scriptNames, std::vector<std::u16string>{u"Script/prologue"});

    // The game runs on the engine thread; the driver only watches it.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(module().Step());
    EXPECT_FALSE(module().IsTitleBackgroundShown());
    EXPECT_EQ(engine.startedWith, std::vector<int>{-1});
    engine.running = false;  // the player returned to the title
    EXPECT_EQ(StepToNextMode(), 2);
    EXPECT_EQ(engine.stops, 1);
    EXPECT_TRUE(module().IsTitleBackgroundShown()) << "rebuilt after the game";

    // Quit from the title's exit popup.
    lib->nextMode[2] = -1;
    lib->Screen(-1).resFlagOnFinish = 1;
    EXPECT_EQ(StepToNextMode(), -100);
    EXPECT_EQ(module().GetFade().GetColour(), 0xFF000000u) << "faded out to black";
    EXPECT_FALSE(module().IsTitleBackgroundShown());
}

TEST_F(ExecModuleTest, StartsTheGameDirectlyWithoutTitleOrLogo) {
    settingsFiles[u"[StartScript]"] = "[LogoView]=\"0\"\r\n[StartScript]=\"Script/first\"\r\n[MovieView]=\"0\"\r\n";
    EXPECT_EQ(StepToNextMode(), 1);
    EXPECT_FALSE(module().GetLogoSheet().IsLoaded());
    EXPECT_EQ(engine.flags[u"FLAG_LOGO"], 1);
    EXPECT_EQ(engine.scriptNames, std::vector<std::u16string>{u"Script/first"});
}

TEST_F(ExecModuleTest, FadesTakeTheirMilliseconds) {
    stepping.SetStepMicros(0);
    engine.flags[u"FLAG_LOGO"] = 1;
    settingsFiles[u"[StartScript]"] = "[LogoView]=\"0\"\r\n[StartMode]=\"Title\"\r\n[EndBGView]=\"0\"\r\n";
    EXPECT_EQ(StepToNextMode(), 2);
    // The first title fade comes from black over 1000 ms.
    module().Step();
    stepping.AdvanceMs(500);
    module().Step();
    EXPECT_EQ(module().GetFade().GetColour(), 0x80000000u);
    stepping.AdvanceMs(499);
    module().Step();
    EXPECT_TRUE(module().GetFade().IsVisible());
    stepping.AdvanceMs(1);
    module().Step();
    EXPECT_FALSE(module().GetFade().IsVisible());

    // A settings menu: the title fades out to white over 500 ms.
    lib->nextMode[2] = 4;
    lib->Screen(2).passes = 1;
    module().Step();  // opens the title screen
    module().Step();  // it finishes
    module().Step();  // the fade starts
    stepping.AdvanceMs(250);
    module().Step();
    EXPECT_EQ(module().GetFade().GetColour(), 0x7FFFFFFFu);
    EXPECT_EQ(StepToNextMode(), 4);
}

TEST_F(ExecModuleTest, TitleBackgroundFollowsTheEndingsReached) {
    settingsFiles[u"[StartScript]"] = "[BaseFile]=\"System/base.png\"\r\n";
    settingsFiles[u"[EndingList]"] =
        "[AllClear]=\"System/all.png\"\r\n[EndingMax]=\"3\"\r\n[Ending01]=\"System/e1.png\"\r\n"
        "[Ending02]=\"System/e2.png\"\r\n[Ending03]=\"System/e3.png\"\r\n";
    EXPECT_EQ(StepToNextMode(), 1);  // reads both files
    EXPECT_EQ(module().GetEndingList().endings.size(), 3u);
    EXPECT_EQ(module().SelectEndingPicture(), u"System/base.png") << "no ending yet";

    engine.flags[u"EndClear"] = 1;
    engine.flags[u"[End00]=\""] = 1;
    engine.flags[u"[End01]=\""] = 1;
    engine.flags[u"EndNo"] = 1;
    EXPECT_EQ(module().SelectEndingPicture(), u"System/e2.png");
    engine.flags[u"EndNo"] = 7;
    EXPECT_EQ(module().SelectEndingPicture(), u"System/base.png") << "an ending outside the list";
    engine.flags[u"[End02]=\""] = 1;
    EXPECT_EQ(module().SelectEndingPicture(), u"System/all.png");
    EXPECT_EQ(engine.flags[u"AllClear"], 1) << "set for good";
}

TEST_F(ExecModuleTest, KeysAndTheCloseButtonByMode) {
    // During the logo the close button does nothing.
    module().Step();
    EXPECT_EQ(module().OnMessage(nullptr, wnd::WM_CLOSE, 0, 0), 0);
    module().OnKey(ExecModule::kKeyCtrlQ);
    EXPECT_FALSE(module().IsQuitRequested());

    // Esc in a window does nothing; Alt+Enter switches with the music paused.
    const int windowed = DX9GraphicBase::IsFullScreen();
    module().OnKey(ExecModule::kKeyEsc);
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), windowed);
    EXPECT_EQ(slept, 0u);
    module().OnKey(ExecModule::kKeyAltEnter);
    EXPECT_NE(DX9GraphicBase::IsFullScreen(), windowed);
    EXPECT_EQ(slept, 500u);
    module().OnKey(ExecModule::kKeyEsc);
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), windowed);
    EXPECT_TRUE(engine.posted.empty());

    // On the title the close button asks through the title screen.
    lib->Screen(2).passes = 1000;
    ASSERT_EQ(StepToNextMode(), 2);
    for (int i = 0; i < 500 && FILM::ScreenServices::Instance().GetMenu() == nullptr; ++i) {
        stepping.AdvanceMs(20);
        module().Step();
    }
    ASSERT_EQ(FILM::ScreenServices::Instance().GetMenu(), &lib->Screen(2));
    module().OnMessage(nullptr, wnd::WM_CLOSE, 0, 0);
    EXPECT_EQ(lib->Screen(2).closeRequest, 1);
}

TEST_F(ExecModuleTest, GalleryGameReturnsToTheGallery) {
    engine.flags[u"FLAG_LOGO"] = 1;
    settingsFiles[u"[StartScript]"] = "[StartMode]=\"Title\"\r\n[EndBGView]=\"0\"\r\n[MovieView]=\"0\"\r\n[LogoView]=\"0\"\r\n";
    lib->nextMode[2] = 5;
    lib->nextMode[5] = 1;
    EXPECT_EQ(StepToNextMode(), 2);
    EXPECT_EQ(StepToNextMode(), 5);
    EXPECT_EQ(StepToNextMode(), 1);
    module().Step();
    // In game, Alt+Enter goes to the engine thread.
    module().OnKey(ExecModule::kKeyAltEnter);
    EXPECT_EQ(engine.posted, std::vector<uint32_t>{ExecModule::kMsgFullScreen});
    engine.listMode = 1;
    engine.running = false;
    EXPECT_EQ(StepToNextMode(), 5);
}

// Start settings that name no logo and no title background (as a file that
// is no settings text gives them) show neither, and try no file without a
// name: nothing is named for them.
TEST_F(ExecModuleTest, NoLogoOrBackgroundNamedTriesNoFile) {
    ForgetReportedFiles();
    settingsFiles[u"[StartScript]"] = "[MovieView]=\"1\"\r\n[StartMode]=\"Title\"\r\n[EndBGView]=\"1\"\r\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(StepToNextMode(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(module().GetStartSettings().logoFile, u"");
    EXPECT_EQ(engine.flags[u"FLAG_LOGO"], 1) << "the logo is over";
    EXPECT_TRUE(module().IsTitleBackgroundShown());
}

TEST_F(ExecModuleTest, LogoMoviePlaysToItsEndOnce) {
    moviefixture::MovieRecipe recipe;
    recipe.frames = 24;  // one second
    std::string why;
    auto bytes = moviefixture::WriteMovie(recipe, &why);
    ASSERT_FALSE(bytes.empty()) << why;
    WriteFile("Movie/logo.wmv", bytes);
    MovieEnvironment env;
    env.openStreamFile = [](const std::u16string& path, uint32_t ahead) { return OpenStreamFile(path.c_str(), ahead); };
    SetMovieEnvironment(env);
    settingsFiles[u"[StartScript]"] =
        "[MovieView]=\"1\"\r\n[LogoFile]=\"Movie/logo\"\r\n[StartMode]=\"Title\"\r\n[EndBGView]=\"0\"\r\n";

    const uint32_t start = TimeGetTime();
    EXPECT_EQ(StepToNextMode(50), 2);
    EXPECT_GE(ElapsedMs(TimeGetTime(), start), 1000u) << "the whole second was shown";
    EXPECT_LT(ElapsedMs(TimeGetTime(), start), 2000u);
    EXPECT_EQ(module().GetStartSettings().logoFile, u"Movie/logo.wmv");
    EXPECT_FALSE(module().GetLogoMovie().IsLoaded());
    EXPECT_EQ(engine.flags[u"FLAG_LOGO"], 1);
    SetMovieEnvironment(MovieEnvironment{});
}
