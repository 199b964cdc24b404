#pragma once
// What the movie loaders take from the rest of the program: how to open a movie
// as a streamed file, the engine's play speed, and where their trace lines go. Set
// once at start-up, before the first loader is made; each loader copies it.

#include <cstdint>
#include <functional>
#include <string>

#include "common/IFile.h"
#include "platform/video/IVideoSyncReader.h"

struct MovieEnvironment {
    // Opens path as a streamed file reading `readAhead` bytes ahead; returns the
    // file with one reference, or null.
    std::function<IStreamFile*(const std::u16string& path, uint32_t readAhead)> openStreamFile;
    // The engine's play speed (1.0 = normal); normal speed when unset.
    std::function<float()> playSpeed;
    // A line for the debug output. (A movie that cannot be opened or played is
    // named to the player through the problem report.)
    std::function<void(const std::u16string&)> debugOutput;
    // Makes the movie reader (one reference); FFmpeg's when unset.
    std::function<IVideoSyncReader*()> createVideoReader;
};

void SetMovieEnvironment(MovieEnvironment env);
MovieEnvironment GetMovieEnvironment();

// Engine-clock frames (24 a second) to 100-ns units, rounded to the nearest unit.
inline int64_t MovieFramesToMediaTime(int64_t frames) { return (frames * 10000000 + 12) / 24; }
