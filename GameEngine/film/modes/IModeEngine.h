#pragma once
// What the mode driver and the in-game menu states use of the engine object.
// The program's engine stands behind these (engine/EngineWiring.h); tests put
// a small stand-in there.

#include <cstdint>
#include <string>
#include <string_view>

struct IEngine;

namespace FILM {

// The mode driver's view: the engine holder, the engine thread's control and
// the few engine values it reads between games.
class IModeEngine {
public:
    virtual ~IModeEngine() = default;
    // The engine holder: the first reference starts the engine (settings, flag
    // file, font, menu library), the last one ends it.
    virtual void CreateEngine() = 0;
    virtual void ReleaseEngine() = 0;
    // The engine interface handed to the menu library.
    virtual IEngine* Engine() = 0;

    virtual bool StartThread(int startRequest) = 0;
    // False once the engine thread went idle or ended (resets a lost device).
    virtual bool IsRunning() = 0;
    virtual bool PostStop() = 0;
    // Whether the engine thread has ended (joins it then); never blocks.
    virtual bool WaitStopped() = 0;
    // A key message for the engine thread (the full-screen switches).
    virtual void PostKeyMessage(uint32_t message) = 0;

    virtual int GetStartRequest() = 0;
    virtual int GetReplayMode() = 0;
    virtual int GetScriptListMode() = 0;
    virtual void SetScriptName(const std::u16string& name) = 0;
    virtual int GetSystemBool(const char16_t* name) = 0;
    virtual void SetSystemBool(const char16_t* name, int value) = 0;
    virtual int GetSystemInt(const char16_t* name) = 0;
    virtual void SetMenuMusicName(std::u16string_view name) = 0;
    virtual void SetEndingBackgroundFlag(int on) = 0;
};

// The in-game menu states' view of the engine (engine thread).
class IGameControl {
public:
    virtual ~IGameControl() = default;
    virtual IEngine* Engine() = 0;
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    virtual int GetSubstate() = 0;
    virtual void SetSubstate(int step) = 0;
    virtual int GetMenuRequest() = 0;
    virtual void SetMenuRequest(int request) = 0;
    // The popup over the game or over the open screen: its kind (the request
    // code of its screen), its step, and whether it is the route-end popup in
    // front of the save screen (the engine opens that one, with its kind).
    virtual int GetPopupKind() = 0;
    virtual void SetPopupKind(int kind) = 0;
    virtual int GetPopupStep() = 0;
    virtual void SetPopupStep(int step) = 0;
    virtual int GetPopupFromMenu() = 0;
    virtual void SetPopupFromMenu(int on) = 0;
    virtual bool IsEndOfGamePending() = 0;
    virtual int GetScriptListMode() = 0;
    virtual void SetSystemBool(const char16_t* name, int value) = 0;
    // The music of the in-game menus.
    virtual std::u16string GetMenuMusicName() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Whether the player paused the game before the menu opened.
    virtual bool IsUserPaused() = 0;
    virtual void ShowHud() = 0;
    virtual void HideHud() = 0;
    // The main script slot in or out of the draw list.
    virtual void RegisterMainSlot() = 0;
    virtual void UnregisterMainSlot() = 0;
    // The chapter title shown flag of the engine (its frames update the title).
    virtual void SetChapterTitleShown(int shown) = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

}  // namespace FILM
