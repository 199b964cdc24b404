/*
 * Builds the test movies by handing a recipe and a painting callback to the tools' WMV encoder.
 * The callback fills each frame's Y, U and V planes. Flat frames get a top half whose luma encodes
 * the frame index through FrameLevel and a fixed-colour bottom half; busy frames get a pattern
 * that moves from frame to frame.
 */
#include "tests/platform/video/MovieFixture.h"

#include <algorithm>
#include <cmath>

#include "tools/moviewriter/MovieWriter.h"

namespace moviefixture {

// Index 3 gives 41; indices wrap every 32, so index 35 also gives 41.
int FrameLevel(int index) { return 20 + (index % 32) * 7; }

// Inverse of FrameLevel with rounding: luma 43 gives round(23 / 7) = 3, and levels outside the
// range clamp, so luma 0 gives 0 and 255 gives 31.
int IndexFromLevel(int y) { return std::clamp(static_cast<int>(std::lround((y - 20) / 7.0)), 0, 31); }

std::vector<uint8_t> WriteMovie(const MovieRecipe& recipe, std::string* error) {
    moviewriter::MovieRecipe movie;
    movie.width = recipe.width;
    movie.height = recipe.height;
    movie.frames = recipe.frames;
    movie.fps = recipe.fps;
    movie.gop = recipe.gop;
    // Busy frames get the coarser quantiser 4, flat ones 2.
    movie.quantiser = recipe.busy ? 4 : 2;
    movie.silentAudio = recipe.withAudio;
    auto paint = [&](int index, const moviewriter::FramePlanes& p) {
        const int half = p.height / 2;
        for (int y = 0; y < p.height; ++y) {
            uint8_t* row = p.y + y * p.yPitch;
            for (int x = 0; x < p.width; ++x) {
                if (recipe.busy)
                    row[x] = static_cast<uint8_t>(16 + ((x * 3 + y * 2 + index * 5) ^ (x * y / 16)) % 220);
                else
                    row[x] = static_cast<uint8_t>(y < half ? FrameLevel(index) : kBottomY);
            }
        }
        // Chroma planes are half size each way, rounded up. A chroma row is top when its first
        // luma row, y * 2, lies in the top half: in a 32-high frame, row 7 (luma 14) is top and
        // row 8 (luma 16) is bottom.
        for (int y = 0; y < (p.height + 1) / 2; ++y) {
            uint8_t* u = p.u + y * p.uPitch;
            uint8_t* v = p.v + y * p.vPitch;
            const bool top = y * 2 < half;
            for (int x = 0; x < (p.width + 1) / 2; ++x) {
                u[x] = static_cast<uint8_t>(recipe.busy ? (128 + x % 32) : top ? 128 : kBottomU);
                v[x] = static_cast<uint8_t>(recipe.busy ? (128 - y % 32) : top ? 128 : kBottomV);
            }
        }
    };
    return moviewriter::EncodeWmv(movie, paint, error);
}

}  // namespace moviefixture
