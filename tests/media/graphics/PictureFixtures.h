#pragma once
// PNG and BMP pictures made in the tests (libpng writes the PNG files).

#include <cstdint>
#include <vector>

struct PngRecipe {
    int width = 3, height = 2;
    int colorType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Samples in file order, one per channel (values up to 2^bitDepth - 1);
    // empty: a pattern from the position.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> paletteRgb;  // for palette pictures
};

std::vector<uint8_t> EncodePng(const PngRecipe& recipe);

// A 32-bit BMP with the given header values; `pixels` are copied after the header.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                             uint16_t bitCount = 32, uint32_t offset = 54);
