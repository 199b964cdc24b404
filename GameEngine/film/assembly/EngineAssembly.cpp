#include "GameEngine/film/assembly/EngineAssembly.h"

#include "GameEngine/film/assembly/LayerHost.h"
#include "GameEngine/film/assembly/MenuSoundSettings.h"
#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/layer/LayerFactory.h"
#include "GameEngine/film/modes/engine/FilmModeDriver.h"
#include "GameEngine/film/msgwindow/Subtitle.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/frame/app/EngineStartup.h"
#include "GameEngine/frame/app/ModeDriver.h"
#include "platform/window/WindowSystem.h"

namespace FILM {

namespace {

FILMEngine& E() { return FILMEngine::Instance(); }

// The parts live as long as the process: threads that end late (a layer's
// loader, the deferred-release thread) may still reach them, so they are made
// once and never destroyed.
struct Parts {
    EngineLayerHost layerHost{E(), EngineSoundsInstance()};
    MenuSoundSettings menuSettings;
    // The window follows the engine settings read at the engine's start.
    FILMOBJ::Subtitle messageWindow{E(), [] {
                                        const FilmEngineSettings& s = E().GetSettings();
                                        return FILMOBJ::SubtitleOptions{s.leftArrangement, s.selectType};
                                    }};
};

Parts& P() {
    static Parts* parts = new Parts;
    return *parts;
}

// The mode driver as start-up runs it. A run ended from outside the game's own
// flow (a termination signal, the window system's quit) takes the driver down
// while the engine thread may still be playing: that thread is stopped and
// joined first, so it never outlives the engine object's end.
class AssembledModeDriver final : public IModeDriver {
public:
    void Reference() override { Driver().Reference(); }
    void Unreference() override { Driver().Unreference(); }
    bool Init() override {
        m_exit = ExitStage::None;
        return Driver().Init();
    }
    bool Step() override { return Driver().Step(); }
    void Exit() override {
        // Run again when the run before was cut short inside the wait for the
        // engine thread (the display went away, or was left, while a frame of
        // that thread was shown): the wait goes on, and the driver's exit runs,
        // so that what the menus keep (the settings) is saved. The driver's
        // exit, once begun, is not run twice.
        if (m_exit == ExitStage::Driver) return;
        m_exit = ExitStage::EngineThread;
        StopEngineThread();
        m_exit = ExitStage::Driver;
        Driver().Exit();
    }

private:
    enum class ExitStage { None, EngineThread, Driver };
    ExitStage m_exit = ExitStage::None;

    static IModeDriver& Driver() { return FilmModeDriver(); }

    // The engine thread's last steps send to the main window and wait for the
    // answer, so the wait serves those sends instead of blocking them.
    static void StopEngineThread() {
        FILMEngine& engine = E();
        if (!engine.PostStop()) return;
        while (!engine.WaitStopped(0)) {
            wnd::ServiceSentMessages();
            wnd::WaitForInput(kStopPollMs);
        }
    }
    static constexpr uint32_t kStopPollMs = 5;
};

AssembledModeDriver g_driver;
bool g_installed = false;

}  // namespace

void InstallEngineParts() {
    if (g_installed) return;
    Parts& p = P();
    FILMEngine& engine = E();
    // The installer's values were read by start-up before this point.
    engine.SetInstallValues(InstallVersion, InstallScript);
    engine.SetLayerFactory(FILMOBJ::MakeBaseLayerFactory(&engine, &p.layerHost));
    engine.SetMessageWindow(&p.messageWindow);
    SetMenuSettings(&p.menuSettings);
    SetModeDriver(&g_driver);
    g_installed = true;
}

void RemoveEngineParts() {
    if (!g_installed) return;
    SetModeDriver(nullptr);
    SetMenuSettings(nullptr);
    FILMEngine& engine = E();
    engine.SetMessageWindow(nullptr);
    engine.SetLayerFactory(nullptr);
    g_installed = false;
}

bool AreEnginePartsInstalled() { return g_installed; }

}  // namespace FILM
