#pragma once
// The byte encoding of saved game data over one open stream: raw little-endian
// values, signed variable-length integers (VarInt, 1 to 5 bytes) and strings
// (a VarInt length, then UTF-16 units each XORed with its index).
//
// Every operation returns true only when the stream moved exactly the bytes
// asked for. Nothing read from the stream is trusted for an allocation: strings
// are read into a caller buffer of known capacity.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/data/ByteStream.h"

namespace FILM {

class BinaryArchive {
public:
    // Holds a reference to the stream for the archive's lifetime.
    explicit BinaryArchive(IByteStream* stream);
    ~BinaryArchive();
    BinaryArchive(const BinaryArchive&) = delete;
    BinaryArchive& operator=(const BinaryArchive&) = delete;

    bool WriteFloat(float value);
    bool ReadFloat(float* value);
    bool WriteU16(uint16_t value);
    bool ReadU16(uint16_t* value);
    bool ReadU8(uint8_t* value);
    bool WriteVarInt(int32_t value);
    bool ReadVarInt(int32_t* value);
    // Writes a NUL-terminated string (null writes the empty string).
    bool WriteString(const char16_t* text);
    bool WriteString(std::u16string_view text);
    // Reads a string into buffer and terminates it; fails when its length is not
    // below capacity (the buffer then holds what was read, unterminated).
    bool ReadString(char16_t* buffer, uint32_t capacity);
    // The same into a string (which may hold NUL units); the length must be below capacity.
    bool ReadString(std::u16string& out, uint32_t capacity);

    // Raw bytes straight on the stream (magics of the formats built on this).
    bool WriteBytes(const void* data, uint32_t size);
    bool ReadBytes(void* data, uint32_t size);

    static constexpr size_t kMaxVarIntBytes = 5;
    // The VarInt bytes of value; returns their count (1 to 5).
    static size_t EncodeVarInt(int32_t value, uint8_t out[kMaxVarIntBytes]);

    IByteStream* Stream() const { return m_stream; }

private:
    // Reads a string's length; false when it cannot be read or is not below capacity.
    bool ReadStringUnits(uint32_t capacity, uint32_t* length);

    // Reads a string's n stored units a block at a time and hands each, unmasked,
    // to put(index, unit); false when the stream ends first.
    template <typename Put>
    bool ReadStringChunks(uint32_t n, Put put) {
        uint8_t block[128];
        for (uint32_t i = 0; i < n;) {
            const uint32_t units = n - i < sizeof block / 2 ? n - i : uint32_t(sizeof block / 2);
            if (!ReadBytes(block, units * 2)) return false;
            for (uint32_t j = 0; j < units; ++j, ++i)
                put(i, static_cast<char16_t>((block[2 * j] | (block[2 * j + 1] << 8)) ^ static_cast<uint16_t>(i)));
        }
        return true;
    }

    IByteStream* m_stream;
};

}  // namespace FILM
