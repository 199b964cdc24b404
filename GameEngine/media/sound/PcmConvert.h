#pragma once
// Float PCM of the decoders to interleaved 16-bit samples: each sample times
// 32767, cut toward zero, saturated to -32768..32767 (NaN gives 0).

#include <cstddef>
#include <cstdint>

inline int16_t FloatToPcm16(float s) {
    const float v = s * 32767.0f;
    if (v != v) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}

// `frames` frames of `channels` planar channels, starting `offset` frames into
// each channel, interleaved into out.
void ConvertPlanarToPcm16(float* const* channels, uint32_t channelCount, uint32_t offset, uint32_t frames,
                          int16_t* out);
