/*
 * Binds the mode driver to the engine singleton. Two adapter classes forward every call to
 * FILMEngine::Instance(): one for ExecModule and one for the in-game states. WireServices fills in
 * the hosts of the sound, screen, movie and exec services with lambdas that reach the engine when
 * called. It then installs the single InGameStates instance. Driver::Init wires everything before
 * ExecModule::Init, and Driver::Exit tears things down in a fixed order, with a progress note
 * after each step.
 */
#include "GameEngine/film/modes/engine/FilmModeDriver.h"

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/modes/ExecModule.h"
#include "GameEngine/film/modes/IModeEngine.h"
#include "GameEngine/film/modes/InGameStates.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/screens/CommentDialog.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/frame/app/EngineStartup.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/media/movie/MovieEnvironment.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Thread.h"
#include "platform/core/WorkProgress.h"

namespace FILM {

namespace {

FILMEngine& E() { return FILMEngine::Instance(); }

// The mode driver's view of the engine object.
class EngineForModes final : public IModeEngine {
public:
    // CreateEngine and ReleaseEngine add and drop one reference on the engine singleton.
    void CreateEngine() override { E().AddRef(); }
    void ReleaseEngine() override { E().Release(); }
    IEngine* Engine() override { return &E(); }
    bool StartThread(int startRequest) override { return E().Start(startRequest); }
    bool IsRunning() override { return E().IsRunning(); }
    bool PostStop() override { return E().PostStop(); }
    bool WaitStopped() override { return E().WaitStopped(0); }
    void PostKeyMessage(uint32_t message) override { E().PostMessage(message, 0, 0); }
    int GetStartRequest() override { return E().GetStartRequest(); }
    int GetReplayMode() override { return E().GetReplayMode(); }
    int GetScriptListMode() override { return E().GetScriptListMode(); }
    void SetScriptName(const std::u16string& name) override { E().SetScriptName(name.c_str()); }
    int GetSystemBool(const char16_t* name) override { return E().GetSystemBool(name); }
    void SetSystemBool(const char16_t* name, int value) override { E().SetSystemBool(name, value); }
    int GetSystemInt(const char16_t* name) override { return E().GetSystemInt(name); }
    void SetMenuMusicName(std::u16string_view name) override { E().SetMenuMusicName(name); }
    void SetEndingBackgroundFlag(int on) override { E().SetEndingBackgroundFlag(on); }
};

// The in-game states' view of the engine object (engine thread).
class EngineForGame final : public IGameControl {
public:
    IEngine* Engine() override { return &E(); }
    int GetState() override { return E().GetState(); }
    void SetState(int state) override { E().SetState(state); }
    int GetSubstate() override { return E().GetSubstate(); }
    void SetSubstate(int step) override { E().SetSubstate(step); }
    int GetMenuRequest() override { return E().GetMenuRequest(); }
    void SetMenuRequest(int request) override { E().SetMenuRequest(request); }
    int GetPopupKind() override { return E().GetPopupKind(); }
    void SetPopupKind(int kind) override { E().SetPopupKind(kind); }
    int GetPopupStep() override { return E().GetPopupStep(); }
    void SetPopupStep(int step) override { E().SetPopupStep(step); }
    int GetPopupFromMenu() override { return E().GetPopupFromMenu(); }
    void SetPopupFromMenu(int on) override { E().SetPopupFromMenu(on); }
    bool IsEndOfGamePending() override { return E().IsEndOfGamePending(); }
    int GetScriptListMode() override { return E().GetScriptListMode(); }
    void SetSystemBool(const char16_t* name, int value) override { E().SetSystemBool(name, value); }
    std::u16string GetMenuMusicName() override { return E().GetMenuMusicName(); }
    void Pause() override { E().Pause(); }
    void Resume() override { E().Resume(); }
    bool IsUserPaused() override { return E().IsUserPaused(); }
    void ShowHud() override { E().ShowHud(); }
    void HideHud() override { E().HideHud(); }
    void RegisterMainSlot() override { E().MainSlot().Register(); }
    void UnregisterMainSlot() override { E().MainSlot().Unregister(); }
    void SetChapterTitleShown(int shown) override { E().SetChapterTitleShown(shown); }
    void Sleep(uint32_t ms) override { SleepMs(ms); }
};

EngineForModes g_modeEngine;
EngineForGame g_gameControl;

void WireServices() {
    EngineSounds& sounds = EngineSoundsInstance();
    sounds.SetHost(EngineSounds::Host{
        [](int kind) { return kind >= 0 && kind < 7 ? E().GetSettings().systemSe[kind] : std::u16string(); },
        [] { return E().GetSpeed(); },
    });

    ScreenServices::Host host;
    host.engine = &E();
    // Each lambda reads the engine when it is called, so later state changes are seen.
    host.state = [] { return E().GetState(); };
    host.startRequest = [] { return E().GetStartRequest(); };
    host.openReturnDialog = [](int kind) { E().OpenReturnDialog(kind); };
    host.setting = [](const char16_t* key) { return E().GetSettings().text.GetString(key, u""); };
    host.settingInt = [](const char16_t* key, int def) { return E().GetSettings().text.GetInt(key, def); };
    host.relayout = [] { E().Relayout(); };
    host.loadingRequested = [] { return E().IsLoadingRequested(); };
    host.setLoadingRequested = [](bool on) { E().SetLoadingRequested(on); };
    ScreenServices::Instance().SetHost(std::move(host));
    ScreenServices::Instance().SetSounds(&sounds);

    // A function-local static, built on the first WireServices call and reused by every later
    // call.
    static InGameStates states(&g_gameControl, &ScreenServices::Instance(), &sounds, &CommentDialog::Instance());
    E().SetInGameStates(&states);
    E().SetEngineSounds(&sounds);
    E().SetChapterTitle(&ScreenServices::Instance());
    CommentDialog::Instance().Install(nullptr);

    MovieEnvironment env;
    env.openStreamFile = [](const std::u16string& path, uint32_t readAhead) {
        return OpenStreamFile(path.c_str(), readAhead);
    };
    env.playSpeed = [] { return E().GetSpeed(); };
    env.debugOutput = [](const std::u16string& line) { DebugOutput(line); };
    SetMovieEnvironment(std::move(env));

    ExecModule::Host execHost;
    execHost.setSubtitle = [] {
        // The version is read from the settings only while the cached string is empty, then shown
        // as the window subtitle and passed to the engine.
        if (InstallVersion.empty()) InstallVersion += GetEngineSettings().GetString(u"[Version]", u"");
        SetWindowSubTitle(InstallVersion.c_str());
        E().SetInstallVersion(InstallVersion);
    };
    ExecModule::Instance().SetHost(std::move(execHost));
    // Attach comes after SetHost, so the exec module is wired to a host that is already set.
    ExecModule::Instance().Attach(&g_modeEngine, &ScreenServices::Instance(), &sounds);
}

class Driver final : public IModeDriver {
public:
    void Reference() override { ExecModule::Instance().AddRef(); }
    void Unreference() override { ExecModule::Instance().Release(); }
    // Services are wired before ExecModule::Init, so the exec module starts with its hosts in
    // place.
    bool Init() override {
        WireServices();
        CommentDialog::Instance().SetEnglish(E().GetSettings().useEnglish);
        // The engine's font is 48 x 48 (FILMEngine::Init).
        CommentDialog::Instance().SetGlyphDrawer(
            [](void* bits, int x, int y, int pitch, char16_t ch) { E().DrawGlyph(bits, x, y, pitch, ch); }, 48, 48);
        return ExecModule::Instance().Init();
    }
    bool Step() override { return ExecModule::Instance().Step(); }
    void Exit() override {
        // Sounds and pictures go while the sound and graphic bases still run;
        // the driver's exit then ends the engine and stops the bases.
        // Each step done is progress of the program's end (WorkProgress.h).
        CommentDialog::Instance().Uninstall();
        EngineSoundsInstance().StopEverything();
        NoteProgress();
        EndStepBegins();
        ScreenServices::Instance().CloseAll();
        NoteProgress();
        EndStepBegins();
        ExecModule::Instance().Exit();
        NoteProgress();
        EndStepBegins();
    }
};

}  // namespace

IModeDriver& FilmModeDriver() {
    // One driver per process, built on the first call.
    static Driver driver;
    return driver;
}

IGameControl& FilmGameControl() { return g_gameControl; }

}  // namespace FILM
