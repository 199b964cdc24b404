#include "GameEngine/film/data/BinaryArchive.h"

#include <cstring>

namespace FILM {

BinaryArchive::BinaryArchive(IByteStream* stream) : m_stream(stream) {
    if (m_stream) m_stream->AddRef();
}

BinaryArchive::~BinaryArchive() {
    if (m_stream) m_stream->Release();
}

bool BinaryArchive::WriteBytes(const void* data, uint32_t size) {
    return m_stream && m_stream->Write(data, size) == size;
}

bool BinaryArchive::ReadBytes(void* data, uint32_t size) {
    return m_stream && m_stream->Read(data, size) == size;
}

bool BinaryArchive::WriteFloat(float value) {
    uint8_t b[4];
    std::memcpy(b, &value, 4);  // the platform is little-endian, as the format
    return WriteBytes(b, 4);
}

bool BinaryArchive::ReadFloat(float* value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    std::memcpy(value, b, 4);
    return true;
}

bool BinaryArchive::WriteU16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return WriteBytes(b, 2);
}

bool BinaryArchive::ReadU16(uint16_t* value) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool BinaryArchive::ReadU8(uint8_t* value) { return ReadBytes(value, 1); }

size_t BinaryArchive::EncodeVarInt(int32_t value, uint8_t out[kMaxVarIntBytes]) {
    // Negative values store the complement (-v - 1) with the sign bit 0x40 in the
    // first byte; the magnitude then never has its top bit set.
    const uint32_t sign = value < 0 ? 0x40u : 0u;
    const uint32_t m = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    size_t n = m < (1u << 6) ? 1 : m < (1u << 13) ? 2 : m < (1u << 20) ? 3 : m < (1u << 27) ? 4 : 5;
    // The first byte takes the top 6 bits of the group, each further byte 7.
    const unsigned firstShift = static_cast<unsigned>(7 * (n - 1));
    out[0] = static_cast<uint8_t>(((m >> firstShift) & 0x3F) | sign | (n > 1 ? 0x80 : 0));
    for (size_t i = 1; i < n; ++i) {
        const unsigned shift = static_cast<unsigned>(7 * (n - 1 - i));
        out[i] = static_cast<uint8_t>(((m >> shift) & 0x7F) | (i + 1 < n ? 0x80 : 0));
    }
    return n;
}

bool BinaryArchive::WriteVarInt(int32_t value) {
    uint8_t b[kMaxVarIntBytes];
    size_t n = EncodeVarInt(value, b);
    return WriteBytes(b, static_cast<uint32_t>(n));  // one write for the whole VarInt
}

bool BinaryArchive::ReadVarInt(int32_t* value) {
    uint8_t b;
    if (!ReadU8(&b)) return false;
    const bool negative = (b & 0x40) != 0;
    bool more = (b & 0x80) != 0;
    uint32_t m = b & 0x3Fu;
    while (more) {
        if (!ReadU8(&b)) {
            *value = static_cast<int32_t>(m);
            return false;
        }
        m = (m << 7) | (b & 0x7Fu);  // unsigned: surplus continuation bytes just shift out
        more = (b & 0x80) != 0;
    }
    *value = static_cast<int32_t>(negative ? ~m : m);
    return true;
}

bool BinaryArchive::WriteString(const char16_t* text) {
    return WriteString(text ? std::u16string_view(text) : std::u16string_view());
}

bool BinaryArchive::WriteString(std::u16string_view text) {
    if (text.size() > 0x7FFFFFFFu) return false;
    if (!WriteVarInt(static_cast<int32_t>(text.size()))) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!WriteU16(static_cast<uint16_t>(text[i] ^ static_cast<uint16_t>(i)))) return false;
    }
    return true;
}

bool BinaryArchive::ReadStringUnits(uint32_t capacity, uint32_t* length) {
    int32_t n;
    if (!ReadVarInt(&n)) return false;
    *length = static_cast<uint32_t>(n);  // negative lengths become huge and fail
    return *length < capacity;
}

bool BinaryArchive::ReadString(char16_t* buffer, uint32_t capacity) {
    uint32_t n;
    if (!ReadStringUnits(capacity, &n)) return false;
    if (!ReadStringChunks(n, [&](uint32_t i, char16_t c) { buffer[i] = c; })) return false;
    buffer[n] = u'\0';
    return true;
}

bool BinaryArchive::ReadString(std::u16string& out, uint32_t capacity) {
    out.clear();
    uint32_t n;
    if (!ReadStringUnits(capacity, &n)) return false;
    // Grown as units arrive: a length from the stream never sizes an allocation.
    return ReadStringChunks(n, [&](uint32_t, char16_t c) { out.push_back(c); });
}

}  // namespace FILM
