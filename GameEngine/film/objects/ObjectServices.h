#pragma once
// What the script objects ask of the engine and of the menu library, behind two
// small seams so the objects do not depend on either being built: the engine's
// language, pause and speed, and the player's sound settings kept by the menu
// library. Both are installed once at start-up (before the first object is
// made); until then the objects see English off, not paused, speed 1, sound on,
// male voices on and full volume.

#include <string_view>

#include "platform/core/Format.h"

struct IEngine;

namespace FILM {

// The engine state the objects read.
class EngineView {
public:
    virtual ~EngineView() = default;
    virtual bool GetUseEnglish() = 0;
    virtual bool IsPaused() = 0;
    virtual float GetSpeed() = 0;
};

// The player's sound settings of the menu library.
class MenuSettings {
public:
    virtual ~MenuSettings() = default;
    // Non-zero: every sound is muted.
    virtual int GetMute() = 0;
    // Non-zero: voices marked male may play.
    virtual int GetMenVoice() = 0;
    // (11 - the player's level of the kind) x the master factor; kind 0 voices,
    // 1 effects, 2 music, 3 the fixed level 2.
    virtual float GetMasterVolume(int kind) = 0;
};

// Installs a view (null: the defaults). The caller keeps it alive while installed.
void SetEngineView(EngineView* view);
// Installs the engine itself through a view over its interface (null: none).
void SetObjectEngine(IEngine* engine);
void SetMenuSettings(MenuSettings* settings);

bool EngineUsesEnglish();
bool EngineIsPaused();
float EngineSpeed();
int MenuMute();
int MenuMenVoice();
float MenuMasterVolume(int kind);

// Names from script data: true when the file system would accept the name
// (not empty, not rooted, no ".." segment) and it fits `maxUnits` code units.
bool IsUsableDataName(std::u16string_view name, size_t maxUnits);

// Writes one line to the error log in the engine's language. The patterns are
// the line as shown, with its closing line feed; the log adds its own.
void LogLine(std::u16string_view line);
template <class... A>
void LogBilingual(std::u16string_view english, std::u16string_view japanese, const A&... args) {
    LogLine(FormatLimited(1024, EngineUsesEnglish() ? english : japanese, args...));
}
// A file an object could not open, named once a run on stderr and in the error
// log in the engine's language: " Unable to open file %s", or why the name is
// refused when it would lead outside the game. An empty path (an object loaded
// twice) only goes to the log.
void LogOpenFailure(std::u16string_view path);
// One trace line (the closing line feed is dropped the same way).
void TraceLine(std::u16string_view line);

}  // namespace FILM
