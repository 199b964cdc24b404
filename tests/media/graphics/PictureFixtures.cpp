// PNG and BMP pictures for the tests.

#include "tests/media/graphics/PictureFixtures.h"

#include <png.h>

#include <cstring>

namespace {
// libpng write callback: it appends each chunk of output to the vector given as the io pointer.
void WriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// There is nothing to flush, since all output goes straight into memory.
void Flush(png_structp) {}
// Samples per pixel for a PNG colour type. A palette pixel is one index sample.
int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette index
    }
}
}  // namespace

std::vector<uint8_t> EncodePng(const PngRecipe& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error, and the recipe then yields an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, Flush);
    png_set_IHDR(png, info, uint32_t(s.width), uint32_t(s.height), s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> pal;
        // Palette bytes are taken in RGB triples, and a trailing partial triple is ignored.
        for (size_t i = 0; i + 2 < s.paletteRgb.size(); i += 3)
            pal.push_back(png_color{s.paletteRgb[i], s.paletteRgb[i + 1], s.paletteRgb[i + 2]});
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
    }
    png_write_info(png, info);
    if (s.bitDepth == 16) png_set_swap(png);  // samples are given in host order
    int ch = Channels(s.colorType);
    size_t perRow = size_t(s.width) * size_t(ch);
    std::vector<uint16_t> samples = s.samples;
    // Default samples follow the pattern (i * 37 + 11) mod 2^bitDepth. At 8 bits, the first three
    // are 11, 48 and 85.
    if (samples.empty()) {
        uint32_t maxv = (1u << s.bitDepth) - 1;
        for (size_t i = 0; i < perRow * size_t(s.height); ++i) samples.push_back(uint16_t((i * 37 + 11) % (maxv + 1)));
    }
    // Pack rows at the bit depth.
    size_t rowBytes = (perRow * size_t(s.bitDepth) + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(size_t(s.height), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < s.height; ++y) {
        auto& r = rows[size_t(y)];
        for (size_t i = 0; i < perRow; ++i) {
            uint16_t v = samples[size_t(y) * perRow + i];
            if (s.bitDepth == 16) {
                std::memcpy(&r[i * 2], &v, 2);
            } else if (s.bitDepth == 8) {
                r[i] = uint8_t(v);
            } else {
                size_t bit = i * size_t(s.bitDepth);
                // Sub-byte samples are packed high bit first. At depth 1, sample 8 lands in byte 1
                // at shift 8 - 1 - 0 = 7.
                r[bit / 8] |= uint8_t(v << (8 - s.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, const std::vector<uint32_t>& pixels, uint16_t bitCount,
                             uint32_t offset) {
    // The header is exactly `offset` bytes. put32 skips any field that does not fit, so a short
    // offset yields a truncated header.
    std::vector<uint8_t> f(offset, 0);
    f[0] = 'B', f[1] = 'M';
    auto put32 = [&](size_t at, uint32_t v) {
        if (at + 4 <= f.size()) std::memcpy(&f[at], &v, 4);
    };
    // The file size always counts 4 bytes per pixel, whatever `bitCount` says.
    put32(2, uint32_t(offset + pixels.size() * 4));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    // Planes and bit count are written only when the header reaches byte 30.
    if (f.size() >= 30) {
        f[26] = 1;
        std::memcpy(&f[28], &bitCount, 2);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    f.insert(f.end(), bytes, bytes + pixels.size() * sizeof(uint32_t));
    return f;
}
