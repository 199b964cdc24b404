#pragma once
// The parts of the engine that other components supply: the in-game menus and
// popups (states 3, 5 and 6), the engine's music, sound effects and motion
// cues, and the chapter-title picture. The engine calls them through these
// seams; while a part is not installed the engine does the least that keeps
// the game going (a menu state returns to play at once, sounds are silent).

#include <cstdint>

namespace FILM {

struct IInGameStates {
    virtual ~IInGameStates() = default;
    // One pass of state 3 (in-game menu), 5 (return dialog), 6 (screen switch).
    virtual bool MenuTick() = 0;
    virtual bool PopupTick() = 0;
    virtual bool ScreenSwitchTick() = 0;
    // Shows the save-comment dialog on the main thread and waits; 1 after it closed.
    virtual int OpenCommentDialog(const char16_t* oldComment) = 0;
    // The engine thread ends: close a menu or popup still open.
    virtual void CloseOpenMenus() = 0;
};

struct IEngineSounds {
    virtual ~IEngineSounds() = default;
    virtual void PlaySystemSe(int kind) = 0;
    virtual void PlaySe(const char16_t* file) = 0;
    virtual void SetBgmVolume(float volume) = 0;
    virtual void SetMute(int mute) = 0;
    // Music paused at tick t / resumed with the master volume.
    virtual void PauseMusic(uint32_t t) = 0;
    virtual void ResumeMusic() = 0;
    virtual void SetBgmSpeed(float factor) = 0;
    virtual void FadeBgmStep(uint32_t t) = 0;
    virtual void CheckBgmEnd(uint32_t t, int scriptEnd) = 0;
    virtual void ClearBgmName() = 0;
    virtual void StopBgm(uint32_t t, bool fade) = 0;
    // The motion device of the running script: held still while the game is
    // paused and moved again on resume (the cue is kept); SomStop ends the cue
    // (a restart or a skip), so that no resume moves the device again.
    virtual void SomPause() = 0;
    virtual void SomResume() = 0;
    virtual void SomStop() = 0;
    virtual void SomCheckEnd(uint32_t t) = 0;
    virtual void ReleaseFinishedSe() = 0;
    // The engine thread starts: no story music name, track, queued request or
    // continue flag is left from an earlier run, and no motion cue.
    virtual void ResetForRun() = 0;
    // The engine thread ends: stop and drop the script music.
    virtual void StopAllMusic() = 0;
};

struct IChapterTitle {
    virtual ~IChapterTitle() = default;
    virtual void ShowTelop() = 0;
    virtual void HideTelop() = 0;
    virtual void UpdateTelopFades(uint32_t t) = 0;
};

}  // namespace FILM
