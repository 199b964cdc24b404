/*
 * Keeps bytes in a vector with one position shared by reads and writes. A write grows the vector
 * but stops at the write limit. A read past the end yields 0.
 */
#include "GameEngine/film/data/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace FILM {

MemoryStream::MemoryStream(const void* data, size_t size)
    : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

uint32_t MemoryStream::Read(void* buffer, uint32_t size) {
    // Takes at most the bytes between the position and the end: 10 stored, position 8, asking 5
    // gives 2.
    size_t n = std::min<size_t>(size, m_bytes.size() - std::min(m_pos, m_bytes.size()));
    if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<uint32_t>(n);
}

uint32_t MemoryStream::Write(const void* buffer, uint32_t size) {
    // Room left under the limit: with limit 4, position 3 and a 10-byte write, 1 byte is stored
    // and 1 returned.
    size_t room = m_limit > m_pos ? m_limit - m_pos : 0;
    size_t n = std::min<size_t>(size, room);
    // Grows only when the write runs past the end; bytes before the end are overwritten in place.
    if (m_pos + n > m_bytes.size()) m_bytes.resize(m_pos + n);
    if (n) std::memcpy(m_bytes.data() + m_pos, buffer, n);
    m_pos += n;
    return static_cast<uint32_t>(n);
}

}  // namespace FILM
