/*
 * Declares a decode buffer that owns a copy of one PCM block and, optionally, its time stamp.
 */
#pragma once
// One decoded block of PCM, with an optional time stamp.

#include <cstdint>
#include <vector>

#include "GameEngine/media/sound/AudioCodec.h"
#include "common/InterfaceBase.h"

class acmData : public InterfaceBase<IAudioDecodeBuffer> {
public:
    acmData() = default;
    acmData(int64_t time, uint32_t size, const void* bytes);
    acmData(uint32_t size, const void* bytes);

    bool GetTime(int64_t* out) override;
    bool GetDuration(int64_t* out) override;
    bool GetData(void** out) override;
    bool GetSize(uint32_t* out) override;

private:
    // Only the timed constructor sets this; without it GetTime returns false.
    bool m_hasTime = false;
    int64_t m_time = 0;
    std::vector<uint8_t> m_data;
};
