#pragma once
// Volume in hundredths of a decibel to a linear gain: 10^(v / 2000); -10000 and
// below is silence, 0 and above is unity.

#include <cmath>
#include <cstdint>

#include "platform/audio/SoundTypes.h"

inline float SoundVolumeToGain(int32_t volume) {
    if (volume <= kSoundVolumeMin) return 0.0f;
    if (volume >= kSoundVolumeMax) return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}
