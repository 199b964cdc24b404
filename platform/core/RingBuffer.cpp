/*
 * Implements RingBuffer's reserve-and-commit protocol under one m_lock, with copying done outside
 * the lock between a Reserve and its Commit. A process-wide Shelf recycles storage of ended
 * buffers, matched by exact size. Read and Write clamp n to what is available, reserve it, copy
 * one or two spans, and commit.
 */
#include "platform/core/RingBuffer.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Storage of ended buffers, for the next buffer of the same size.
class Shelf {
public:
    std::unique_ptr<uint8_t[]> Take(uint32_t size) {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            // Only an exact size match is reused; a reused block keeps old bytes and a new one is
            // uninitialised, and the ring reads only bytes it has written.
            if (it->first != size) continue;
            std::unique_ptr<uint8_t[]> block = std::move(it->second);
            m_blocks.erase(it);
            m_bytes -= size;
            return block;
        }
        return std::make_unique_for_overwrite<uint8_t[]>(size);
    }

    void Put(uint32_t size, std::unique_ptr<uint8_t[]> block) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Caps the shelf at 4 MiB and 8 blocks: with four 1 MiB blocks kept, a fifth is refused.
        if (m_bytes + size > kMostBytes || m_blocks.size() >= kMostBlocks) return;  // freed here
        m_bytes += size;
        m_blocks.emplace_back(size, std::move(block));
    }

private:
    static constexpr size_t kMostBytes = 4u << 20;
    static constexpr size_t kMostBlocks = 8;
    std::mutex m_lock;
    std::vector<std::pair<uint32_t, std::unique_ptr<uint8_t[]>>> m_blocks;
    size_t m_bytes = 0;
};

// Never destroyed: a buffer may end while the program's statics are torn down.
Shelf& TheShelf() {
    static Shelf* shelf = new Shelf;
    return *shelf;
}

}  // namespace

// Size 0 allocates nothing; such a buffer has nothing readable or writable.
RingBuffer::RingBuffer(uint32_t size) : m_data(size ? TheShelf().Take(size) : nullptr), m_size(size) {}

RingBuffer::~RingBuffer() {
    if (m_data) TheShelf().Put(m_size, std::move(m_data));
}

uint32_t RingBuffer::ReadableLocked() const {
    // With size 8, read 6 and write 2, the data wraps and 2 + 8 - 6 = 4 bytes are readable.
    return m_write >= m_read ? m_write - m_read : m_write + m_size - m_read;
}

// The minus 1 keeps one byte free so full never looks like empty: 8 - 1 - 4 = 3 in the example
// above.
uint32_t RingBuffer::WritableLocked() const { return m_size == 0 ? 0 : m_size - 1 - ReadableLocked(); }

uint32_t RingBuffer::Advance(uint32_t pos, uint32_t n) const {
    // A 64-bit sum cannot wrap; one subtraction suffices because pos < size and committed n is at
    // most size - 1.
    uint64_t p = static_cast<uint64_t>(pos) + n;
    if (p >= m_size) p -= m_size;
    return static_cast<uint32_t>(p);
}

void RingBuffer::Spans(uint32_t pos, uint32_t n, uint8_t** first, uint32_t* firstLen, uint8_t** second,
                       uint32_t* secondLen) {
    uint8_t* base = m_data.get();
    *first = base ? base + pos : nullptr;
    // Size 8, pos 6, n 4: first span 2 bytes at 6, second 2 bytes at 0.
    if (static_cast<uint64_t>(pos) + n >= m_size && n > 0) {
        *firstLen = m_size - pos;
        *second = base;
        *secondLen = n - (m_size - pos);
    } else {
        *firstLen = n;
        *second = nullptr;
        *secondLen = 0;
    }
}

bool RingBuffer::Reset() {
    CriticalSectionLock lock(m_lock);
    if (m_readReserved || m_writeReserved) return false;
    m_read = m_write = 0;
    return true;
}

uint32_t RingBuffer::GetReadableSize() {
    CriticalSectionLock lock(m_lock);
    return ReadableLocked();
}

uint32_t RingBuffer::GetWritableSize() {
    CriticalSectionLock lock(m_lock);
    return WritableLocked();
}

bool RingBuffer::ReserveRead(uint32_t n, const uint8_t** first, uint32_t* firstLen, const uint8_t** second,
                             uint32_t* secondLen) {
    CriticalSectionLock lock(m_lock);
    if (m_readReserved || n > ReadableLocked()) return false;
    m_readReserved = true;
    uint8_t* f;
    uint8_t* s;
    Spans(m_read, n, &f, firstLen, &s, secondLen);
    *first = f;
    *second = s;
    return true;
}

bool RingBuffer::CommitRead(uint32_t n) {
    CriticalSectionLock lock(m_lock);
    if (!m_readReserved) return false;
    // Cleared before n is checked, so a bad n still lets the reader reserve again.
    m_readReserved = false;
    if (n > ReadableLocked()) return false;
    m_read = Advance(m_read, n);
    return true;
}

bool RingBuffer::SkipRead(uint32_t n) {
    CriticalSectionLock lock(m_lock);
    if (m_readReserved || n > ReadableLocked()) return false;
    m_read = Advance(m_read, n);
    return true;
}

bool RingBuffer::ReserveWrite(uint32_t n, uint8_t** first, uint32_t* firstLen, uint8_t** second, uint32_t* secondLen) {
    CriticalSectionLock lock(m_lock);
    if (m_writeReserved || n > WritableLocked()) return false;
    m_writeReserved = true;
    Spans(m_write, n, first, firstLen, second, secondLen);
    return true;
}

bool RingBuffer::CommitWrite(uint32_t n) {
    CriticalSectionLock lock(m_lock);
    if (!m_writeReserved) return false;
    m_writeReserved = false;
    // Checked against the room now, which the reader can only have enlarged since the reserve.
    if (n > WritableLocked()) return false;
    m_write = Advance(m_write, n);
    return true;
}

uint32_t RingBuffer::Read(void* out, uint32_t n) {
    // Measured under a separate lock; with one reader, readable bytes can only grow before the
    // reserve, and a failed reserve returns 0.
    uint32_t avail = GetReadableSize();
    if (n > avail) n = avail;
    const uint8_t *f, *s;
    uint32_t fl, sl;
    if (!ReserveRead(n, &f, &fl, &s, &sl)) return 0;
    if (fl) std::memcpy(out, f, fl);
    if (sl) std::memcpy(static_cast<uint8_t*>(out) + fl, s, sl);
    CommitRead(n);
    return n;
}

uint32_t RingBuffer::Write(const void* in, uint32_t n) {
    uint32_t room = GetWritableSize();
    if (n > room) n = room;
    uint8_t *f, *s;
    uint32_t fl, sl;
    if (!ReserveWrite(n, &f, &fl, &s, &sl)) return 0;
    if (fl) std::memcpy(f, in, fl);
    if (sl) std::memcpy(s, static_cast<const uint8_t*>(in) + fl, sl);
    CommitWrite(n);
    return n;
}
