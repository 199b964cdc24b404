#pragma once
// The engine's services around the screen that the mode driver and the engine
// thread share: the menu and popup places of the menu library (title side and
// in game), the system base picture behind popups and the screen switch, the
// chapter title, the loading picture, and the switches between window and full
// screen and between the display shapes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "GameEngine/film/engine/EngineParts.h"
#include "GameEngine/film/screens/BaseSheet.h"

struct IEngine;
struct IMenuBase;

namespace FILM {

class EngineSounds;

// Draw keys of the screens.
constexpr int kKeyTitleMenu = 1000;
constexpr int kKeyTitlePopup = 1500;
constexpr int kKeyTitlePopupBase = 2000;
constexpr int kKeyTelop = 7750;
constexpr int kKeyScreenSwitchBase = 9000;
constexpr int kKeyGameMenu = 9500;
constexpr int kKeyGamePopup = 9750;
constexpr int kKeyFade = 10000;

// The kinds of AnimateBaseSheet.
constexpr int kSheetFade = 0;
constexpr int kSheetReveal = 1;
constexpr int kSheetWipe = 2;

class ScreenServices final : public IChapterTitle {
public:
    struct Host {
        // Handed to every screen at its Init.
        IEngine* engine = nullptr;
        // The engine state (0 idle, 1 running, ...), the pending start request
        // (-1 for none) and the quit or return question of a running game.
        std::function<int()> state;
        std::function<int()> startRequest;
        std::function<void(int kind)> openReturnDialog;
        // A string and an integer of the engine settings file, by bracketed key.
        std::function<std::u16string(const char16_t* key)> setting;
        std::function<int(const char16_t* key, int def)> settingInt;
        // Lays out the running script layer and the message window again.
        std::function<void()> relayout;
        // The loading flag the engine clears once a load has finished.
        std::function<bool()> loadingRequested;
        std::function<void(bool)> setLoadingRequested;
        // Waits of the display switch (SleepMs unless replaced).
        std::function<void(uint32_t ms)> sleep;
    };

    static ScreenServices& Instance();
    void SetHost(Host host) { m_host = std::move(host); }
    void SetSounds(EngineSounds* sounds) { m_sounds = sounds; }
    IEngine* Engine() const { return m_host.engine; }

    // ---- Menu and popup places ----
    // Title side: the library's screen of a mode, initialised and registered at
    // 1000 (menu) or 1500 (popup). 1 on success.
    int OpenSystemMenu(int mode);
    int OpenExitView(int mode);
    int ProcessSystemMenu();
    int ProcessExitView();
    int MenuCloseRequested();
    int MenuKeepsMusic();
    int CloseSystemMenu();
    int CloseExitView();
    // In game: the screen of a request code at 9500 (menu) or 9750 (popup); 0
    // when the code has no screen.
    int OpenGameMenu(int request);
    int OpenGamePopup(int kind);
    IMenuBase* GetMenu() const { return m_menu.load(); }
    IMenuBase* GetPopup() const { return m_popup.load(); }
    // From the close button and the quit key: the open menu gets the request as
    // its close request; a running game (state 1) opens the quit question.
    void RequestQuit(int request);

    // ---- The system base picture ----
    int ShowBaseSheet(int key);
    void HideBaseSheet();
    int AnimateBaseSheet(int kind, uint32_t a, int b);
    MENU::BaseSheet& GetBaseSheet() { return m_baseSheet; }

    // ---- Chapter title ----
    void ShowTelop() override;
    void HideTelop() override;
    void UpdateTelopFades(uint32_t t) override;
    bool IsTelopShown() const { return m_telopShown; }
    MENU::BaseSheet& GetTelopSheet() { return m_telopSheet; }

    // ---- Loading picture ----
    void ShowLoadingScreen();
    // Main thread, every step of the mode driver. Returns 1.
    int RenderLoadingScreen();
    MENU::BaseSheet& GetLoadingSheet() { return m_loadingSheet; }

    // ---- Display switches (main thread, every step of the mode driver) ----
    void ApplyFullScreenRequest();
    void ApplyWideRequest();

    // Closes every menu and popup still open and hides every sheet (the engine
    // thread's end, shut-down).
    void CloseAll();

private:
    int Install(IMenuBase* screen, std::atomic<IMenuBase*>* place, int key);
    static int CloseScreen(std::atomic<IMenuBase*>* place);
    int EngineState();
    void Sleep(uint32_t ms);

    Host m_host;
    EngineSounds* m_sounds = nullptr;
    // Written by the thread that runs the screens, read by the main thread's
    // close request.
    std::atomic<IMenuBase*> m_menu{nullptr};
    std::atomic<IMenuBase*> m_popup{nullptr};
    MENU::BaseSheet m_baseSheet;
    bool m_baseSheetShown = false;
    MENU::BaseSheet m_telopSheet;
    bool m_telopShown = false;
    MENU::BaseSheet m_loadingSheet;
    // Whether the loading picture is up. Shown by whichever thread asks for a
    // load (the engine thread when a load leaves the game), taken down by the
    // main thread's step once no load is asked for: both decide and act under
    // the lock, so a picture shown for a new request is never taken down on a
    // look at the old one.
    std::mutex m_loadingLock;
    bool m_loadingShown = false;
};

}  // namespace FILM
