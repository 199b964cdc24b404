#pragma once
// ExecModule: the program's behaviour on the main thread, one step per pass of
// the main loop. A state machine over the modes of the menu library: -1 the
// exit popup, 0 the logo and the title background, 1 the game (run by the
// engine thread while this module only waits for it), 2 the title screen, 3 and
// above the other title-side menus. It also brings up the sound and graphic
// bases and the engine object, owns the keys that work in every mode (quit,
// Alt+Enter, Esc) and the close button, and draws its own full-screen fade at
// key 10000.

#include <cstdint>
#include <functional>
#include <string>

#include "GameEngine/film/modes/StartSettings.h"
#include "GameEngine/film/screens/BaseSheet.h"
#include "GameEngine/film/screens/FadeSprite.h"
#include "GameEngine/film/screens/MovieView.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "GameEngine/frame/window/WinMessInterface.h"
#include "common/DXGraphicModule.h"
#include "common/InterfaceBase.h"

namespace FILM {

class IModeEngine;
class EngineSounds;
class ScreenServices;

class ExecModule final : public WinMessInterface,
                         public KeyAcceleratorCallBack,
                         public InterfaceBaseNoRef<DXGraphicModule> {
public:
    static constexpr uint32_t kKeyAltEnter = 0x8000000D;
    static constexpr uint32_t kKeyEsc = 0x1B;
    static constexpr uint32_t kKeyCtrlQ = 0x40000051;
    static constexpr uint32_t kMsgFullScreen = 0x8010;
    static constexpr uint32_t kMsgLeaveFullScreen = 0x8011;
    static constexpr int kDrawKeyFade = 10000;
    static constexpr int kDrawKeyBackground = 0;

    // What the module takes from around it. Every member has a default for the
    // program; tests replace some.
    struct Host {
        // Reads a settings file named by a key of the engine settings
        // ("[StartScript]", "[EndingList]") into bytes; false when it cannot.
        std::function<bool(const char16_t* key, std::string* bytes)> readSettingsFile;
        // The window subtitle once the start settings were read.
        std::function<void()> setSubtitle;
        // Brings up and takes down the sound and graphic bases (the program's
        // own unless replaced); false with the error text.
        std::function<bool(char16_t* error, size_t capacity)> initSound;
        std::function<bool(char16_t* error, size_t capacity)> initGraphics;
        std::function<void()> terminateBases;
        std::function<void(uint32_t ms)> sleep;
    };

    static ExecModule& Instance();

    // The engine object and the services (before Init).
    void Attach(IModeEngine* engine, ScreenServices* screens, EngineSounds* sounds);
    void SetHost(Host host);

    bool Init();
    bool Step();
    void Exit();

    wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;
    void OnKey(uint32_t keyCode) override;

    // The full-screen fade over ms: out to or in from white or black. True when done.
    bool Fade(bool out, uint32_t ms, int nextMode, bool white);

    // Observers (tests and diagnostics).
    int GetMode() const { return m_mode; }
    bool IsQuitRequested() const { return m_quitRequested; }
    bool IsTitleBackgroundShown() const { return m_titleBackgroundShown; }
    bool IsBackgroundMovie() const { return m_backgroundIsMovie; }
    const StartSettings& GetStartSettings() const { return m_start; }
    const EndingList& GetEndingList() const { return m_endings; }
    const FadeSprite& GetFade() const { return m_fade; }
    MENU::BaseSheet& GetLogoSheet() { return m_logoSheet; }
    MENU::BaseSheet& GetBackgroundSheet() { return m_backgroundSheet; }
    MENU::MovieView& GetLogoMovie() { return m_logoMovie; }
    MENU::MovieView& GetBackgroundMovie() { return m_backgroundMovie; }
    std::u16string SelectEndingPicture();

    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

protected:
    void Start() override;
    void Stop() override;

private:
    ExecModule();

    bool StartSequence();
    bool ClearTitleBackground();
    void PlayLogoPicture();
    void PlayLogoMovie();
    bool ReadStartScriptIni();
    void ReadEndingList();
    int CountEndings();
    void LoadTitleBackground();
    int GameMode();
    int TitleMode(int fromGame);
    int MenuMode(int mode);
    int ExitDialogMode(int mode);
    void QuitNow();
    void SwitchWindowMode(int mode);
    int NextMode(int mode);
    void RenderFrame();
    uint32_t FadeElapsed();
    void Sleep(uint32_t ms);

    IModeEngine* m_engine = nullptr;
    ScreenServices* m_screens = nullptr;
    EngineSounds* m_sounds = nullptr;
    Host m_host;

    bool m_quitRequested = false;
    bool m_settingsRead = false;
    bool m_titleBackgroundShown = false;
    bool m_registered = false;
    bool m_engineCreated = false;
    MENU::BaseSheet m_logoSheet;
    MENU::BaseSheet m_backgroundSheet;
    MENU::MovieView m_logoMovie;
    MENU::MovieView m_backgroundMovie;
    StartSettings m_start;
    EndingList m_endings;
    int m_mode = 0;
    int m_modeStep = 0;
    int m_logoStep = 0;
    int m_popupStep = 0;
    int m_fromGame = 0;
    int m_titleMusicPlaying = 0;
    int m_afterReplay = 0;
    bool m_backgroundIsMovie = false;
    bool m_fadeModuleRegistered = false;
    FadeSprite m_fade;
    // The start of the running fade, hold or logo movie.
    uint32_t m_fadeStart = 0;
    bool m_fadeRunning = false;
    // When the moving title background began (its view time counts from there).
    uint32_t m_backgroundStart = 0;
};

}  // namespace FILM
