#pragma once
// An IByteStream over a growable byte buffer: writes append at the position
// (overwriting what lies there), reads take from the position up to the end.

#include <cstdint>
#include <vector>

#include "GameEngine/film/data/ByteStream.h"
#include "common/InterfaceBase.h"

namespace FILM {

class MemoryStream : public InterfaceBase<IByteStream> {
public:
    MemoryStream() = default;
    MemoryStream(const void* data, size_t size);
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;

    // Writes fail once this many bytes are stored (for tests of short writes).
    void SetWriteLimit(size_t limit) { m_limit = limit; }
    void Rewind() { m_pos = 0; }
    size_t Position() const { return m_pos; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    size_t m_limit = SIZE_MAX;
};

}  // namespace FILM
