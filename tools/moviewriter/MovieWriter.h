#pragma once
// Writes short WMV movies (wmv2 video in an ASF file) into memory with FFmpeg's
// encoders, from frames the caller paints: the sample game's movies and the
// tests' movie fixtures.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moviewriter {

struct MovieRecipe {
    int width = 32;         // even
    int height = 32;        // even
    int frames = 12;
    int fps = 24;
    int gop = 6;             // a key frame every gop frames
    int quantiser = 2;       // 2 best .. 31 smallest
    bool silentAudio = false;  // a silent audio stream before the video
};

// One frame's planes to paint: YUV 4:2:0 (BT.601, limited range); the chroma
// planes have half the width and half the height (rounded up).
struct FramePlanes {
    int width = 0, height = 0;
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yPitch = 0, uPitch = 0, vPitch = 0;
};

// Paints frame `index` (0-based) into the planes.
using FramePainter = std::function<void(int index, const FramePlanes& planes)>;

// Paints 32-bit 0xAARRGGBB pixels (rows `pitch` pixels apart, the planes' size)
// into the planes.
void PaintRgb(const uint32_t* pixels, int pitch, const FramePlanes& planes);

// The movie file's bytes; empty on failure (the reason in *error).
std::vector<uint8_t> EncodeWmv(const MovieRecipe& recipe, const FramePainter& paint, std::string* error = nullptr);

}  // namespace moviewriter
