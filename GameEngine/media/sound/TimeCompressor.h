#pragma once
// Playing faster without raising the pitch: per output block of B frames, B - X
// frames are copied, then X frames are crossfaded with the X frames that follow a
// skip of S frames. Frames are 4 bytes (two 16-bit samples: left and right, or
// two samples of a mono sound). The position inside the output block and the
// crossfade survive between calls, so a block may span two refills.

#include <cstdint>
#include <vector>

// The source of input bytes.
class PcmInput {
public:
    virtual ~PcmInput() = default;
    // Reads up to `bytes`; fewer when the source ended (*ended set) or has nothing
    // for now (an underrun, *ended left false).
    virtual uint32_t ReadBytes(uint8_t* dst, uint32_t bytes, bool* ended) = 0;
};

struct SpeedPlan {
    float requested = 1.0f;
    float frequencyFactor = 1.0f;
    bool skipping = false;
    uint32_t blockFrames = 0;      // B
    uint32_t crossfadeFrames = 0;  // X
    uint32_t skippedFrames = 0;    // S
};

// The plan for a speed factor at a sample rate: up to 2 by skipping, above that by
// also raising the frequency; above 24, or too close to 1 to skip, normal speed.
SpeedPlan ComputeSpeedPlan(float factor, uint32_t samplesPerSec);

class TimeCompressor {
public:
    void Configure(uint32_t blockFrames, uint32_t crossfadeFrames, uint32_t skippedFrames);
    void Clear();
    // Back to the start of an output block.
    void Reset();
    // Writes `frames` output frames; on the end of the input the crossfade built so
    // far is written, the rest is zero and *ended is set.
    void Fill(uint8_t* dst, uint32_t frames, PcmInput& in, bool* ended);

private:
    void Build(PcmInput& in);
    uint32_t ReadFrames(PcmInput& in, int16_t* dst, uint32_t frames);

    uint32_t m_b = 0;
    uint32_t m_x = 0;
    uint32_t m_s = 0;
    uint32_t m_pos = 0;       // position in the output block
    bool m_built = false;     // the crossfade of this block is ready
    uint32_t m_xfFrames = 0;  // crossfade frames built (fewer at the end of the input)
    bool m_inputEnded = false;
    std::vector<int16_t> m_xf;       // X frames
    std::vector<int16_t> m_scratch;  // reading space
};
