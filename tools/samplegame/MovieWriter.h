#pragma once
// Encodes a short WMV movie (wmv2 video in an ASF file, no sound) in memory
// with FFmpeg's encoders, from frames drawn by the caller.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegame/Canvas.h"

namespace samplegame {

struct MovieRecipe {
    int width = 640;   // even
    int height = 360;  // even
    int frames = 48;
    int fps = 24;
    int quality = 5;   // quantiser: 2 best .. 31 smallest
};

// Draws frame i (0-based) of the movie at its size.
using FrameSource = std::function<Canvas(int index)>;

// The movie file's bytes; empty on failure (the reason in *error).
std::vector<uint8_t> EncodeWmv(const MovieRecipe& recipe, const FrameSource& frames, std::string* error);

}  // namespace samplegame
