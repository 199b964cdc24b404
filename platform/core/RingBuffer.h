#pragma once
// A byte ring buffer for one reader and one writer working at once. A side
// reserves a span (one or two chunks when it wraps the end), copies outside the
// lock, then commits how much it used. One byte always stays free, so a buffer
// of size S holds at most S - 1 bytes and equal positions mean empty.
//
// The storage of a buffer that ends is kept (a few megabytes at most) for the
// next buffer of the same size: streams come and go one after another, and a
// new buffer then writes into memory that is already mapped instead of paying
// a page fault per page of a block the allocator had to fetch anew.

#include <cstdint>
#include <memory>

#include "platform/core/Sync.h"

class RingBuffer {
public:
    RingBuffer() = default;
    explicit RingBuffer(uint32_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    uint32_t GetSize() const { return m_size; }
    // Empties the buffer; false (and nothing changes) while a side is reserved.
    bool Reset();
    uint32_t GetReadableSize();
    uint32_t GetWritableSize();

    // Reserves the next n readable bytes: first span and, when it wraps, a second
    // one (else null with length 0). False when a read is already reserved or
    // fewer than n bytes are readable.
    bool ReserveRead(uint32_t n, const uint8_t** first, uint32_t* firstLen, const uint8_t** second, uint32_t* secondLen);
    // Ends the reservation and consumes n bytes (false when none was reserved or
    // n exceeds what is readable; the reservation ends either way).
    bool CommitRead(uint32_t n);
    // Drops n readable bytes; false while a read is reserved or n is too many.
    bool SkipRead(uint32_t n);

    bool ReserveWrite(uint32_t n, uint8_t** first, uint32_t* firstLen, uint8_t** second, uint32_t* secondLen);
    bool CommitWrite(uint32_t n);

    // Copy helpers over the reservations: move up to n bytes, return how many.
    uint32_t Read(void* out, uint32_t n);
    uint32_t Write(const void* in, uint32_t n);

private:
    void Spans(uint32_t pos, uint32_t n, uint8_t** first, uint32_t* firstLen, uint8_t** second, uint32_t* secondLen);
    uint32_t Advance(uint32_t pos, uint32_t n) const;
    uint32_t ReadableLocked() const;
    uint32_t WritableLocked() const;

    CriticalSection m_lock;
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    bool m_readReserved = false;
    bool m_writeReserved = false;
};
