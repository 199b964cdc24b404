#include "GameEngine/media/sound/LipLevels.h"

void LipLevels::Reset(int64_t baseTime) {
    m_levels.clear();
    m_counter = 0;
    m_seen = 0;
    m_base = baseTime;
}

void LipLevels::Sample(const int16_t* samples, uint32_t bytes, uint32_t blockSize) {
    if (blockSize == 0) return;
    const uint64_t k = blockSize;
    const uint64_t end = m_seen + bytes;
    // Checkpoint c lies at c / 23 s, that is sample index k * c / 23 of the sound
    // (k bytes are half a second, so k 16-bit samples are one second).
    uint64_t c = m_counter;
    for (; c * 2 * k <= end * 23; ++c) {
        const int64_t i = static_cast<int64_t>(k * c / 23) - static_cast<int64_t>(m_seen / 2);
        uint32_t level = 0;
        if (i >= 0) {
            if (static_cast<uint64_t>(i) >= bytes / 2) break;  // in the next block
            const int s = samples[i];
            level = (s >= kLoudHigh || s <= kLoudLow) ? 1 : 0;
        }
        const int64_t stamp = m_base + static_cast<int64_t>((c * 10000000ull + 11) / 23);
        m_levels.push_back({level, stamp});
    }
    m_counter = c;
    m_seen = end;
}

uint32_t LipLevels::GetLevelAt(int64_t time) {
    while (m_levels.size() >= 2 && m_levels[1].time <= time) m_levels.pop_front();
    if (!m_levels.empty() && m_levels.front().time <= time) return m_levels.front().level;
    return 0;
}
