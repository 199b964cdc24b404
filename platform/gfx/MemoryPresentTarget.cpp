// Memory present target: keeps the last frame and writes it out as PNG.

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/gfx/PresentTarget.h"

// A null source, an empty size, or a pitch shorter than one row of 4-byte pixels is rejected and
// the previous frame is kept. Otherwise each row is copied on its own, so any padding is dropped:
// with width 3 and pitch 16, 12 bytes of each row are kept.
bool MemoryPresentTarget::PresentFrame(const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
    m_pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
        std::memcpy(&m_pixels[size_t(y) * size_t(width)], row, size_t(width) * 4);
    }
    // Size and frame count change only after a full copy, so a rejected frame leaves all three as
    // they were.
    m_width = width;
    m_height = height;
    ++m_frames;
    return true;
}

// A repeat counts only once a frame exists; the stored pixels stay untouched.
bool MemoryPresentTarget::RepeatFrame() {
    if (m_frames == 0) return false;
    ++m_frames;
    ++m_repeats;
    return true;
}

bool MemoryPresentTarget::WritePng(const std::string& path) const {
    if (m_pixels.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t(m_width) * 3);
    bool ok = false;
    // libpng reports errors by jumping back here with a nonzero setjmp result, which skips ok =
    // true; in both cases the structs are freed and the file is closed below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, uint32_t(m_width), uint32_t(m_height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                uint32_t p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
                // Alpha is dropped: each pixel gives its red, green and blue bytes from bits 16, 8
                // and 0.
                row[size_t(x) * 3 + 0] = uint8_t(p >> 16);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // The fclose result is checked too, so a buffered write that fails on close still returns
    // false.
    return std::fclose(f) == 0 && ok;
}
