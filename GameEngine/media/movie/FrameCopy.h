#pragma once
// Copies a decoded movie frame into locked texture or surface memory, upright.
//
// A target with room for two rows more than the frame (the engine makes movie
// textures and surfaces height + 2 and draws rows 1 to height) gets the frame at
// row 1 with its top and bottom rows repeated above and below, so filtering at
// the edges samples the picture. Any other target gets the frame at row 0. Only
// what fits both sides is copied.

#include <cstdint>

struct FrameView {
    const uint8_t* data = nullptr;
    uint32_t rowBytes = 0;  // also the pitch
    uint32_t rows = 0;
    bool bottomUp = false;  // rows stored last row first
};

struct LockedTarget {
    uint8_t* bits = nullptr;
    uint32_t rowBytes = 0;  // usable bytes of a row
    uint32_t rows = 0;
    uint32_t pitch = 0;
};

// The rows of the target written (0 when nothing could be copied).
uint32_t CopyFrameUpright(const FrameView& frame, const LockedTarget& target);
