/*
 * Speeds sound up without a pitch change. ComputeSpeedPlan picks B, X and S for a factor;
 * Configure loads them, and Fill turns input into output blocks. Each B output frames consume B +
 * S + X input frames: B - X copied, X faded out, S dropped, and X faded in and summed onto the
 * faded-out ones. The block position and the crossfade persist across Fill calls.
 */
#include "GameEngine/media/sound/TimeCompressor.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kFrameBytes = 4;
}

// At 44100 Hz, B = 2205 and X = 353 (rounded up). Factor 1.5 gives T = 3307, S = 749 and a
// frequency factor of about 1.0002; factor 3 caps g at 2, so T = 4410, S = 1852 and the frequency
// factor is 1.5.
SpeedPlan ComputeSpeedPlan(float factor, uint32_t samplesPerSec) {
    SpeedPlan plan;
    if (factor <= 1.0f) {
        plan.requested = factor;
        plan.frequencyFactor = factor;
        return plan;
    }
    if (factor > 24.0f) return plan;
    const float g = std::min(factor, 2.0f);
    const uint32_t b = (samplesPerSec * 50 + 999) / 1000;  // 50 ms
    uint32_t x = (samplesPerSec * 8 + 999) / 1000;         // 8 ms
    const uint32_t t = static_cast<uint32_t>(static_cast<float>(b) * g);
    // A factor so near 1 that T truncates to B leaves X at 0, and the default plan then means
    // normal speed.
    x = std::min(x, t - b);
    if (x == 0) return plan;
    plan.requested = factor;
    plan.skipping = true;
    plan.blockFrames = b;
    plan.crossfadeFrames = x;
    plan.skippedFrames = t - b - x;
    // T / B times this factor equals the requested factor, so the frequency covers what skipping
    // does not.
    plan.frequencyFactor = static_cast<float>(b) * factor / static_cast<float>(t);
    return plan;
}

void TimeCompressor::Configure(uint32_t blockFrames, uint32_t crossfadeFrames, uint32_t skippedFrames) {
    m_b = blockFrames;
    m_x = crossfadeFrames;
    m_s = skippedFrames;
    m_xf.assign(static_cast<size_t>(m_x) * 2, 0);
    Reset();
}

void TimeCompressor::Clear() {
    m_b = m_x = m_s = 0;
    m_xf.clear();
    m_xf.shrink_to_fit();
    Reset();
}

void TimeCompressor::Reset() {
    m_pos = 0;
    m_built = false;
    m_xfFrames = 0;
    m_inputEnded = false;
}

uint32_t TimeCompressor::ReadFrames(PcmInput& in, int16_t* dst, uint32_t frames) {
    bool ended = false;
    const uint32_t bytes = in.ReadBytes(reinterpret_cast<uint8_t*>(dst), frames * kFrameBytes, &ended);
    const uint32_t got = bytes / kFrameBytes;
    if (got < frames) {
        // A missing tail (the end, or nothing decoded yet) is silence.
        std::memset(dst + static_cast<size_t>(got) * 2, 0, static_cast<size_t>(frames - got) * kFrameBytes);
        if (ended) m_inputEnded = true;
    }
    return got;
}

void TimeCompressor::Build(PcmInput& in) {
    const uint32_t x = m_x;
    const int32_t div = static_cast<int32_t>(x) + 1;
    // Scratch holds the X fade-in frames; skip reads go in chunks of its size, capped at 4096
    // frames.
    m_scratch.resize(static_cast<size_t>(std::max(x, std::min<uint32_t>(m_s, 4096))) * 2);
    const uint32_t first = ReadFrames(in, m_xf.data(), x);
    for (uint32_t i = 0; i < x; ++i) {
        const int32_t w = static_cast<int32_t>(x - i);
        // Fade-out weight (X - i) / (X + 1): with X = 353, frame 0 keeps 353/354 of its value.
        m_xf[2 * i] = static_cast<int16_t>(m_xf[2 * i] * w / div);
        m_xf[2 * i + 1] = static_cast<int16_t>(m_xf[2 * i + 1] * w / div);
    }
    // Frames missing for now (not the end) count as silence.
    m_xfFrames = m_inputEnded ? first : x;
    m_built = true;
    if (m_inputEnded) return;
    // Each chunk counts as skipped whether or not the input had it; only the end of the input
    // stops the loop early.
    for (uint32_t left = m_s; left > 0 && !m_inputEnded;) {
        const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(m_scratch.size() / 2));
        ReadFrames(in, m_scratch.data(), n);
        left -= n;
    }
    if (m_inputEnded) return;
    ReadFrames(in, m_scratch.data(), x);
    for (uint32_t i = 0; i < x; ++i) {
        const int32_t w = static_cast<int32_t>(i + 1);
        // The two weights of a frame sum to one; the sum wraps in 16 bits.
        m_xf[2 * i] = static_cast<int16_t>(static_cast<uint16_t>(m_xf[2 * i]) +
                                           static_cast<uint16_t>(static_cast<int16_t>(m_scratch[2 * i] * w / div)));
        m_xf[2 * i + 1] = static_cast<int16_t>(
            static_cast<uint16_t>(m_xf[2 * i + 1]) +
            static_cast<uint16_t>(static_cast<int16_t>(m_scratch[2 * i + 1] * w / div)));
    }
}

void TimeCompressor::Fill(uint8_t* dst, uint32_t frames, PcmInput& in, bool* ended) {
    // Positions below B - X copy input straight; positions from B - X up to B play the crossfade.
    const uint32_t plainEnd = m_b - m_x;
    uint32_t done = 0;
    auto finish = [&] {
        std::memset(dst + static_cast<size_t>(done) * kFrameBytes, 0, static_cast<size_t>(frames - done) * kFrameBytes);
        *ended = true;
    };
    while (done < frames) {
        if (m_pos < plainEnd) {
            const uint32_t want = std::min(frames - done, plainEnd - m_pos);
            bool end = false;
            const uint32_t got = in.ReadBytes(dst + static_cast<size_t>(done) * kFrameBytes, want * kFrameBytes, &end) /
                                 kFrameBytes;
            done += got;
            m_pos += got;
            if (got < want) {
                if (end) {
                    finish();
                } else {
                    // Nothing decoded yet: silence now, the block goes on next time.
                    std::memset(dst + static_cast<size_t>(done) * kFrameBytes, 0,
                                static_cast<size_t>(frames - done) * kFrameBytes);
                }
                return;
            }
            continue;
        }
        // Build reads all 2X + S input frames at once, even when this call needs only part of the
        // crossfade.
        if (!m_built) Build(in);
        const uint32_t built = plainEnd + m_xfFrames;
        if (m_pos < built) {
            const uint32_t n = std::min(frames - done, built - m_pos);
            std::memcpy(dst + static_cast<size_t>(done) * kFrameBytes, m_xf.data() + static_cast<size_t>(m_pos - plainEnd) * 2,
                        static_cast<size_t>(n) * kFrameBytes);
            done += n;
            m_pos += n;
        }
        // After an end inside Build only m_xfFrames crossfade frames exist, so output stops there
        // and the rest is zero.
        if (m_pos >= built && m_inputEnded) {
            finish();
            return;
        }
        // A full block: the next frames are plain input again, with a fresh crossfade.
        if (m_pos >= m_b) {
            m_pos = 0;
            m_built = false;
        }
    }
}
