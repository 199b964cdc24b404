#pragma once
// The sound the program mixed, as the null sink captured it, and how a test
// judges it: how loud a tone of a given pitch is over a stretch of the mix.
// Positions count frames of the output (44100 a second).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace integration {

class CapturedMix {
public:
    // Adds captured 16-bit samples (interleaved, `channels` per frame); the
    // channels are averaged.
    void Append(const std::vector<int16_t>& interleaved, int channels, int rate);

    size_t Frames() const { return m_samples.size(); }
    size_t FramesOf(uint32_t ms) const { return size_t(uint64_t(ms) * uint64_t(m_rate) / 1000); }

    // The amplitude (0 to 32767) of a sine of `hz` in the frames [from, from + count),
    // measured through a Hann window; other pitches far from it add little.
    double ToneLevel(double hz, size_t from, size_t count) const;
    // Whether the tone reaches `level` in some 50 ms window starting in [from, to).
    bool Hears(double hz, size_t from, size_t to, double level = kAudible) const;
    // The first frame of such a window, or Frames() when there is none.
    size_t FirstHeard(double hz, size_t from, size_t to, double level = kAudible) const;

    // A tone this loud is plainly audible (the test sounds play at about 16000).
    static constexpr double kAudible = 1500.0;

private:
    std::vector<float> m_samples;
    int m_rate = 44100;
};

}  // namespace integration
