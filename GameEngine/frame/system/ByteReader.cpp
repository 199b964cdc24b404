/*
 * Reads fixed-width integers and UTF-8 sequences from a cursor that the caller passes by
 * reference. Every read checks the length with Need before touching any byte.
 */
#include "GameEngine/frame/system/ByteReader.h"

#include "GameEngine/frame/system/Exception.h"

namespace {
void Need(uint32_t remaining, uint32_t n) {
    if (remaining < n) throw UTFDataEmptyException();
}
}  // namespace

uint32_t ReadU32LE(const uint8_t*& data, uint32_t& remaining) {
    Need(remaining, 4);
    // The top byte is widened to uint32_t because shifting a promoted int left by 24 overflows for
    // bytes of 0x80 and above.
    uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
    data += 4;
    remaining -= 4;
    return v;
}

uint32_t ReadU32BE(const uint8_t*& data, uint32_t& remaining) {
    Need(remaining, 4);
    uint32_t v = (uint32_t(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3];
    data += 4;
    remaining -= 4;
    return v;
}

uint16_t ReadU16LE(const uint8_t*& data, uint32_t& remaining) {
    Need(remaining, 2);
    uint16_t v = static_cast<uint16_t>(data[0] | (data[1] << 8));
    data += 2;
    remaining -= 2;
    return v;
}

uint16_t ReadU16BE(const uint8_t*& data, uint32_t& remaining) {
    Need(remaining, 2);
    uint16_t v = static_cast<uint16_t>((data[0] << 8) | data[1]);
    data += 2;
    remaining -= 2;
    return v;
}

// The lead byte fixes the count of continuation bytes: 0xC0–0xDF one, 0xE0–0xEF two, 0xF0–0xF7
// three. E2 82 AC builds 0x02, then 0x82, then 0x20AC, and consumes three bytes.
uint32_t DecodeUtf8Char(const uint8_t*& data, uint32_t& remaining) {
    Need(remaining, 1);
    uint8_t lead = data[0];
    uint32_t extra;
    uint32_t value;
    if (lead < 0x80) {
        extra = 0, value = lead;
    } else if (lead < 0xC0 || lead >= 0xF8) {
        ++data, --remaining;
        return kInvalidUtf8Char;
    } else if (lead < 0xE0) {
        extra = 1, value = lead & 0x1F;
    } else if (lead < 0xF0) {
        extra = 2, value = lead & 0x0F;
    } else {
        extra = 3, value = lead & 0x07;
    }
    // The whole announced sequence must be present before any continuation byte is read.
    Need(remaining, 1 + extra);
    uint32_t used = 1;
    for (; used <= extra; ++used) {
        uint8_t b = data[used];
        if ((b & 0xC0) != 0x80) {
            // Not a continuation: the sequence is bad, and this byte starts the next.
            data += used;
            remaining -= used;
            return kInvalidUtf8Char;
        }
        value = (value << 6) | (b & 0x3F);
    }
    data += used;
    remaining -= used;
    return value;
}
