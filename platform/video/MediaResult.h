#pragma once
// Result codes of the media layer: 0 and above succeed, negative values fail.

#include <cstdint>

using MediaResult = int32_t;

constexpr MediaResult kMediaOk = 0;
constexpr MediaResult kMediaNotImplemented = -1;
constexpr MediaResult kMediaInvalidArg = -2;
constexpr MediaResult kMediaFail = -3;
// The reader has delivered its last sample (until the next SetRange).
constexpr MediaResult kMediaNoMoreSamples = -4;
// A packet or frame of the movie could not be decoded; reading may go on.
constexpr MediaResult kMediaCorrupt = -5;
// The movie is not in a form this reader takes (container, codec, size).
constexpr MediaResult kMediaUnsupported = -6;
constexpr MediaResult kMediaNotOpen = -7;

inline bool MediaSucceeded(MediaResult r) { return r >= 0; }
