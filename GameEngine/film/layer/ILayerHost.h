#pragma once
// What a script layer needs of the engine beyond the engine interface: the
// game flags it copies at load, where and how scripts are stored, the state of
// a script change, the back log, the engine's music queue and the motion
// device. The engine object implements it; tests use fakes.

#include <cstdint>
#include <string>

#include "GameEngine/film/message/IChoiceHost.h"

namespace FILMOBJ {
class BgmSound;
}

namespace FILM {

class FlagsHash;
class TextResource;

// Engine states (IEngine::GetState) and the script-change kind the layer looks at.
constexpr int kLayerStateRunning = 1;
constexpr int kLayerStateMenu = 3;
constexpr int kLayerStateScriptChange = 4;
constexpr int kChangeKindRestart = 1;

struct ILayerHost : IChoiceHost {
    // ---- Loading (called on the layer's loader thread as well) ----
    // The engine's game flags (the layer copies them at load); may be null.
    virtual FlagsHash* GetGameFlags() = 0;
    // The script folder of the engine settings, with "English/" already added
    // in English mode.
    virtual std::u16string GetScriptFolder() = 0;
    // "[UnicodeFile]": scripts are Unicode text (else 8-bit in the system code page).
    virtual bool IsUnicodeScript() = 0;

    // ---- Script changes ----
    virtual bool IsSuperSkip() = 0;
    virtual bool IsBackSelect() = 0;
    // Set while a script change moves the clock forward past commands.
    virtual int GetJumpFlag() = 0;
    // The kind of the script change in progress (1 a restart).
    virtual int GetChangeKind() = 0;

    // ---- Back log ----
    // One shown message line, by its text table and id.
    virtual void AddBackLogMessage(TextResource* table, int32_t id) = 0;

    // ---- Music ----
    // Records whether name (compared ignoring case) is the music playing now.
    virtual void SetBgmContinues(const std::u16string& name) = 0;
    // Takes the music object over: queued, or discarded when the same music
    // already plays.
    virtual void QueueBgm(const std::u16string& name, float volumeOffset, FILMOBJ::BgmSound* music) = 0;
    virtual void StartQueuedBgm(uint32_t t) = 0;
    virtual void CheckBgmEnd(uint32_t t, int scriptEnd) = 0;

    // ---- Motion device ----
    // The menu library reports a motion device.
    virtual bool HasMotionDevice() = 0;
    virtual void SetSomActive(int on) = 0;
    // Sends value and remembers the stop time (relative to the layer's start).
    virtual void SomMove(int value, uint32_t stop) = 0;
    virtual void SomCheckEnd(uint32_t rel) = 0;

protected:
    ~ILayerHost() = default;
};

}  // namespace FILM
