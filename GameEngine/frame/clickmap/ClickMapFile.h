#pragma once
// The ".cmap" click-map file, little-endian:
//   offset 0  int32  width W  (at least 1)
//   offset 4  int32  height H (at least 1)
//   offset 8  W x H bytes: the region of each pixel, rows top to bottom, each row
//             left to right.
// Bytes after the cells are ignored.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ClickMapCells {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> cells;  // width x height, row by row
};

// Largest map accepted, in cells (a 4096 x 4096 picture).
constexpr uint64_t kMaxClickMapCells = uint64_t(1) << 24;
constexpr size_t kClickMapHeaderSize = 8;

// False when W or H is below 1, W x H is above the limit, or the data holds fewer
// than 8 + W x H bytes; *out is left untouched then.
bool ParseClickMap(const uint8_t* data, size_t size, ClickMapCells* out);
