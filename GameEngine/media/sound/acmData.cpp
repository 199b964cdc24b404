/*
 * Copies decoded bytes into an owned buffer served through the decode-buffer interface; the timed
 * constructor delegates to the untimed one and then records the stamp.
 */
#include "GameEngine/media/sound/acmData.h"

#include <cstring>

acmData::acmData(int64_t time, uint32_t size, const void* bytes) : acmData(size, bytes) {
    m_hasTime = true;
    m_time = time;
}

acmData::acmData(uint32_t size, const void* bytes) {
    // A zero size or a null source leaves the buffer empty, so GetData later returns false.
    if (size && bytes) m_data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
}

bool acmData::GetTime(int64_t* out) {
    if (!m_hasTime) return false;
    if (out) *out = m_time;
    return true;
}

bool acmData::GetDuration(int64_t* out) {
    if (out) *out = kMediaUnitsPerFrame;
    return true;
}

bool acmData::GetData(void** out) {
    if (m_data.empty()) return false;
    if (out) *out = m_data.data();
    return true;
}

bool acmData::GetSize(uint32_t* out) {
    if (out) *out = static_cast<uint32_t>(m_data.size());
    return true;
}
