// Start-up and shut-down of the engine in this process, on a generated data
// folder and a headless window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/frame/app/EngineStartup.h"
#include "GameEngine/frame/app/InstallInfo.h"
#include "GameEngine/frame/app/SoundOutput.h"
#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/input/InputKeybord.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "GameEngine/frame/registry/Registory.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "platform/core/Text.h"
#include "platform/window/HeadlessBackend.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(EngineStartup, ModulesStartInOrderAndTheShutDownRunsOnce) {
    fs::path dir = fs::temp_directory_path() / ("meridalune-startup-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    // The build's sample game, its packs linked in: the program's own files
    // (user settings, error log) go next to them.
    ASSERT_FALSE(sampletest::GameFolder().empty()) << sampletest::Error();
    fs::create_directory_symlink(fs::path(sampletest::GameFolder()) / "Packs", dir / "Packs");
    setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
    SetModuleDirectory(Utf8ToWide(dir.string()));
    SetStartDirectory(Utf8ToWide(dir.string()));
    fs::path oldCwd = fs::current_path();
    fs::current_path(dir);  // the error log goes to the current folder

    wnd::ResetWindowSystem();
    wnd::SetBackend(std::make_unique<wnd::HeadlessBackend>());
    ClearMessageRegistry();
    ResetEngineSettings();
    setenv("MERIDALUNE_AUDIO", "null", 1);
    SoundOutput sound;

    // The same order as the program's entry.
    ASSERT_TRUE(LoadEngineSettings(nullptr));
    EXPECT_TRUE(GetStreamEngine().IsRunning());
    ASSERT_TRUE(Registory::Instance().Init());
    InstallInfo install;
    ASSERT_TRUE(install.Init());
    EXPECT_TRUE(IsErrorLogEnabled());  // "[LogCreate]" of the sample game
    EXPECT_EQ(install.GetVersion(), u"");  // not installed: empty, start-up goes on
    ASSERT_TRUE(CreateScriptWindow(nullptr, &MainWindowProc));
    sound.Open();
    ASSERT_TRUE(InitializeEngine(&install));
    EXPECT_TRUE(IsEngineStarted());
    EXPECT_EQ(KeyAccelerator::Instance().RefCount(), 1);
    EXPECT_EQ(InputMouse::Instance().RefCount(), 1);
    EXPECT_TRUE(DX9GraphicBase::IsInitialized());
    EXPECT_TRUE(DX8SoundBase::IsInitialized());
    EXPECT_TRUE(FILM::objDelete::Instance().IsActive());
    EXPECT_FALSE(GetWaitMessageMode());

    // Steps run until the window is closed.
    wnd::Msg msg;
    ASSERT_TRUE(PumpMessages(false, &msg));
    EXPECT_EQ(TickEngine(), 1);
    PostToMainWindow(wnd::WM_CLOSE);
    ASSERT_TRUE(PumpMessages(false, &msg));
    EXPECT_EQ(TickEngine(), 0);
    EXPECT_FALSE(DX9GraphicBase::IsInitialized());

    TerminateEngine();
    EXPECT_FALSE(IsEngineStarted());
    EXPECT_TRUE(fs::exists(dir / "Config.DAT"));
    EXPECT_FALSE(GetStreamEngine().IsStarted());
    EXPECT_FALSE(FILM::objDelete::Instance().IsActive());
    EXPECT_EQ(KeyAccelerator::Instance().RefCount(), 0);
    EXPECT_EQ(InputKeybord::Instance().RefCount(), 0);
    EXPECT_EQ(InputMouse::Instance().RefCount(), 0);
    EXPECT_EQ(DX9GraphicBase::Instance().RefCount(), 0);
    EXPECT_EQ(Config::Instance().RefCount(), 0);
    // A second run (the exit list after the loop) does nothing.
    fs::remove(dir / "Config.DAT");
    TerminateEngine();
    EXPECT_FALSE(fs::exists(dir / "Config.DAT"));

    install.Term();
    Registory::Instance().Term();
    sound.Close();
    DestroyScriptWindow();
    wnd::ResetWindowSystem();
    ResetEngineSettings();
    SetErrorLogEnabled(false);
    fs::current_path(oldCwd);
    fs::remove_all(dir);
}

}  // namespace
