#pragma once
// Mouth-open levels of a voice: 23 checkpoints per second of decoded audio, each 1
// when the sample there is loud (>= 61 or <= -60), else 0. Each level carries
// the media time of its checkpoint (100-ns units from the start of the sound, or
// from the position of the last seek), so a reader asks by the time it shows.

#include <cstddef>
#include <cstdint>
#include <deque>

class LipLevels {
public:
    // Starts over at media time `baseTime`.
    void Reset(int64_t baseTime);
    // Samples one decoded block of `bytes` bytes; blockSize is the bytes of a full
    // block (half a second).
    void Sample(const int16_t* samples, uint32_t bytes, uint32_t blockSize);
    // The last level stamped at or before `time`; earlier levels are dropped. 0
    // when there is none yet.
    uint32_t GetLevelAt(int64_t time);
    size_t Size() const { return m_levels.size(); }

    static constexpr int kLoudHigh = 61;
    static constexpr int kLoudLow = -60;

private:
    struct Level {
        uint32_t level;
        int64_t time;
    };
    std::deque<Level> m_levels;
    uint64_t m_counter = 0;  // next checkpoint
    uint64_t m_seen = 0;     // bytes sampled since the base
    int64_t m_base = 0;
};
