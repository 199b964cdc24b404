#pragma once
// Small WMV movies for tests and benchmarks, written with the movie writer of
// the tools (tools/moviewriter).
//
// Each frame's top half is a flat grey whose level encodes the frame index
// (FrameLevel); the bottom half is one fixed colour, so a picture turned upside
// down is seen at once.

#include <cstdint>
#include <string>
#include <vector>

namespace moviefixture {

struct MovieRecipe {
    int width = 32;
    int height = 32;
    int frames = 12;
    int fps = 24;
    int gop = 6;            // key frame every gop frames
    bool withAudio = false;  // adds a silent audio stream before the video
    bool busy = false;       // moving texture instead of flat colours (for benchmarks)
};

// Luma of frame i's top half; indices up to 31 stay apart by 7 levels.
int FrameLevel(int index);
// The index whose level is nearest to luma y.
int IndexFromLevel(int y);

// The fixed colour of the bottom half, in YUV (BT.601, limited range)...
constexpr int kBottomY = 81;
constexpr int kBottomU = 90;
constexpr int kBottomV = 240;
// ...and roughly in RGB (a strong red).
constexpr int kBottomR = 250;
constexpr int kBottomG = 0;
constexpr int kBottomB = 0;

// The movie as ASF bytes; empty on failure (the reason goes to *error).
std::vector<uint8_t> WriteMovie(const MovieRecipe& recipe, std::string* error = nullptr);

}  // namespace moviefixture
