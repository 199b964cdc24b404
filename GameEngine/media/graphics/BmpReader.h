#pragma once
// BMP pictures of 32 bits per pixel (blue, green, red, alpha), rows of
// width x 4 bytes without gaps from the pixel-data offset. A positive height
// stores the bottom row first; zero or negative heights store the top row first.
// Every size is checked in 64 bits against the file before anything is copied.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/IFile.h"

class BmpReader {
public:
    static constexpr int32_t kMaxDimension = 8192;
    static constexpr size_t kHeaderBytes = 30;  // through the bits-per-pixel field

    // Reads the whole file and checks it; false when it is not a picture we take.
    bool Read(IFile* file);
    // Checks a file image held by the caller (not copied; must outlive the reader).
    bool Parse(const uint8_t* data, size_t size);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsBottomUp() const { return m_bottomUp; }
    // Stored row i (i < Height()), width x 4 bytes.
    const uint8_t* Row(int32_t i) const { return m_data + m_offset + size_t(i) * size_t(m_width) * 4; }

private:
    std::vector<uint8_t> m_owned;
    const uint8_t* m_data = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    size_t m_offset = 0;
    bool m_bottomUp = false;
};
