/*
 * Parses a click-map buffer: a little-endian width and height header, then one byte per cell. Each
 * byte is widened into the 16-bit cells vector.
 */
#include "GameEngine/frame/clickmap/ClickMapFile.h"

#include <utility>

namespace {
int32_t ReadI32LE(const uint8_t* p) {
    // Assembled byte by byte, so the result does not depend on the host's byte order.
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}
}  // namespace

bool ParseClickMap(const uint8_t* data, size_t size, ClickMapCells* out) {
    if (!data || !out || size < kClickMapHeaderSize) return false;
    int32_t w = ReadI32LE(data);
    int32_t h = ReadI32LE(data + 4);
    if (w < 1 || h < 1) return false;
    // In 64 bits: two positive 32-bit values cannot overflow it.
    uint64_t count = uint64_t(w) * uint64_t(h);
    // Size is at least 8 here, so the subtraction cannot wrap. For a 3 x 2 map the count is 6, so
    // at least 14 bytes are needed.
    if (count > kMaxClickMapCells || size - kClickMapHeaderSize < count) return false;
    // The result is built in a local and moved out only on success, so *out is untouched on any
    // false return.
    ClickMapCells c;
    c.width = w;
    c.height = h;
    c.cells.assign(data + kClickMapHeaderSize, data + kClickMapHeaderSize + count);
    *out = std::move(c);
    return true;
}
