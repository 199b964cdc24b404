#pragma once
// The script layer as the engine's script slots drive it: one loaded script with
// its objects and sounds, drawn as the render module at key 0. The layer loads
// on a thread of its own; the slot polls it. Everything else runs on the engine
// thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/DXGraphicModule.h"

namespace FILM {

class FlagsHash;

// One text line waiting for the message window.
struct PendingLine {
    std::u16string text;
    std::u16string ruby;
    int value = 0;
};

struct IScriptLayer : DXGraphicModule {
    // ---- Loading ----
    // Takes a whole copy of the game flags, keeps name and version and starts
    // the loader. A layer may be asked to load again after a failed load.
    virtual void Load(std::u16string_view name, float version) = 0;
    // 0 while the loader runs, 1 when it ended without error, -1 on an error.
    virtual int PollLoad() = 0;
    virtual std::u16string GetScriptName() = 0;
    virtual float GetVersion() = 0;
    // The copy of the game flags taken at load (null before a load).
    virtual const FlagsHash* GetLoadFlags() = 0;

    // ---- Play ----
    // Scheduler pass up to frame t; its result.
    virtual int Update(uint32_t t) = 0;
    // Real-time pass (text, animations) at frame t.
    virtual int UpdateRealtime(uint32_t t) = 0;
    virtual void SetSpeed(float factor) = 0;
    virtual void PausePlayback(uint32_t t) = 0;
    virtual void ResumePlayback(uint32_t t) = 0;
    virtual void SeekPlayback(uint32_t t, int flag) = 0;
    // Starts the script over at frame t (start frame, objects, sound channels).
    virtual void Reset(uint32_t t) = 0;
    // True when the "ROUTE" and "SCENE" flags kept at load equal the current ones.
    virtual bool RouteUnchanged() = 0;

    // ---- Script facts ----
    // What "[Next]" chose (empty after "[Exit]" or before either ran).
    virtual std::u16string GetNextScriptName() = 0;
    virtual uint32_t GetEndTime() = 0;
    virtual uint32_t GetChangeTarget() = 0;
    virtual uint32_t GetStartFrame() = 0;

    // ---- Placement (authored for 800 x 450) ----
    virtual void SetBaseSize(int width, int height) = 0;
    virtual void SetPlacement(float x, float y, float scale) = 0;

    // ---- Sounds ----
    virtual void SetVoiceVolume(float volume) = 0;
    virtual void SetCommentaryVolume(float volume) = 0;
    virtual void SetSeVolume(float volume) = 0;
    virtual void SetMute(int mute) = 0;
    // Deletes the voices (both groups), stops the effect channels and end music.
    virtual void ReleaseSounds() = 0;
    // Detaches and deletes the voices.
    virtual void ReleaseVoices() = 0;
    virtual void StopAllSoundChannels() = 0;

    // ---- The one choice of the script ----
    // Number of options (0 when the script has no choice armed).
    virtual int GetSelectCount() = 0;
    virtual uint32_t GetSelectStart() = 0;
    virtual uint32_t GetSelectEnd() = 0;
    virtual std::u16string GetSelectText(int option) = 0;
    // -1 no pick, or the option index; HasSelectResult tells whether one is stored.
    virtual int GetSelectResult() = 0;
    virtual bool HasSelectResult() = 0;
    virtual void SetSelectResult(int pick) = 0;
    // In play-list mode, the engine's own pick (-1 none, or an option) when its
    // target was read, else an outcome among the read ones; -2 for none yet.
    virtual int ChooseReadSelect(int pick) = 0;

    // ---- Text for the message window ----
    // Negative: hide the page; positive: lines waiting.
    virtual int GetPendingLineCount() = 0;
    virtual void SetPendingLineCount(int count) = 0;
    virtual PendingLine GetPendingLine(int index) = 0;

protected:
    ~IScriptLayer() = default;
};

// Makes a new layer (one reference for the caller) with its first frame and the
// engine's speed factor.
using ScriptLayerFactory = std::function<IScriptLayer*(uint32_t startFrame, float speed)>;

}  // namespace FILM
