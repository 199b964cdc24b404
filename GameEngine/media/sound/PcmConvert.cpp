/*
 * Interleaves planar float channels into 16-bit PCM: channel c of frame i goes to out[i *
 * channelCount + c].
 */
#include "GameEngine/media/sound/PcmConvert.h"

void ConvertPlanarToPcm16(float* const* channels, uint32_t channelCount, uint32_t offset, uint32_t frames,
                          int16_t* out) {
    for (uint32_t c = 0; c < channelCount; ++c) {
        const float* src = channels[c] + offset;
        int16_t* dst = out + c;
        for (uint32_t i = 0; i < frames; ++i) dst[static_cast<size_t>(i) * channelCount] = FloatToPcm16(src[i]);
    }
}
