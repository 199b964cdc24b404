/*
 * Collects the captured output as one mono stream and measures tones in it. Append averages each
 * interleaved frame into one float sample and records the rate. ToneLevel runs a Hann-windowed
 * Goertzel filter over a stretch of that stream. FirstHeard slides a 50 ms window across a range
 * in half-window steps, calling ToneLevel at each start, and Hears checks its result against
 * Frames().
 */
#include "tests/integration/support/CapturedMix.h"

#include <algorithm>
#include <cmath>

namespace integration {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kWindowMs = 50;
}  // namespace

void CapturedMix::Append(const std::vector<int16_t>& interleaved, int channels, int rate) {
    if (channels <= 0) return;
    m_rate = rate;
    // Only whole frames are taken: a trailing partial frame is dropped.
    for (size_t i = 0; i + size_t(channels) <= interleaved.size(); i += size_t(channels)) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += float(interleaved[i + size_t(c)]);
        m_samples.push_back(sum / float(channels));
    }
}

double CapturedMix::ToneLevel(double hz, size_t from, size_t count) const {
    // A count below 2 would divide by zero in the window's count - 1 below.
    if (from >= m_samples.size() || count < 2) return 0.0;
    count = std::min(count, m_samples.size() - from);
    // Goertzel's recurrence over the windowed samples.
    const double w = 2.0 * kPi * hz / double(m_rate);
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(count - 1));
        windowSum += hann;
        const double s0 = double(m_samples[from + i]) * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A Hann window sums to about count/2, and the Goertzel magnitude of a real sine of amplitude
    // A is about A times the window sum over 2. So a full sine of 16000 comes out near 16000.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

size_t CapturedMix::FirstHeard(double hz, size_t from, size_t to, double level) const {
    const size_t window = FramesOf(kWindowMs);
    const size_t step = window / 2;
    to = std::min(to, m_samples.size());
    // At 44100 Hz the window is 2205 frames and the step is 1102. Each window must fit inside the
    // captured frames, while `to` bounds only where a window starts.
    for (size_t at = from; at + window <= m_samples.size() && at < to; at += step)
        if (ToneLevel(hz, at, window) >= level) return at;
    return m_samples.size();
}

bool CapturedMix::Hears(double hz, size_t from, size_t to, double level) const {
    return FirstHeard(hz, from, to, level) < m_samples.size();
}

}  // namespace integration
