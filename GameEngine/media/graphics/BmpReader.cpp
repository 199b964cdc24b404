// BMP pictures.

#include "GameEngine/media/graphics/BmpReader.h"

#include <cstring>
#include <new>

namespace {
// Builds a little-endian 32-bit value, with the first byte as the lowest.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

bool BmpReader::Read(IFile* file) {
    if (!file) return false;
    uint32_t size = uint32_t(file->GetSize());
    try {
        m_owned.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A short read fails. On success Parse points m_data into m_owned, so the pixels stay valid
    // until the next Read.
    if (file->Read(m_owned.data(), size) != size) return false;
    return Parse(m_owned.data(), m_owned.size());
}

bool BmpReader::Parse(const uint8_t* data, size_t size) {
    m_data = data;
    // kHeaderBytes covers every field read below, up to the bit count at bytes 28 and 29.
    if (!data || size < kHeaderBytes || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offset = U32(data + 10);
    int32_t width = int32_t(U32(data + 18));
    int32_t height = int32_t(U32(data + 22));
    uint32_t bitCount = uint32_t(data[28]) | uint32_t(data[29]) << 8;
    if (bitCount != 32 || width <= 0 || width > kMaxDimension) return false;
    // INT32_MIN cannot be negated.
    if (height == INT32_MIN) return false;
    bool bottomUp = height > 0;
    // The row count is the height's magnitude: -100 gives 100 top-first rows, and 100 gives 100
    // bottom-first rows.
    int64_t rows = bottomUp ? height : -int64_t(height);
    if (rows > kMaxDimension) return false;
    // Pixel bytes end at offset + width × 4 × rows, for example 54 + 2×4×3 = 78. The sum is taken
    // in 64 bits so it cannot wrap before the size check.
    uint64_t need = uint64_t(offset) + uint64_t(width) * 4 * uint64_t(rows);
    if (need > size) return false;
    m_width = width;
    m_height = int32_t(rows);
    m_offset = offset;
    m_bottomUp = bottomUp;
    return true;
}
