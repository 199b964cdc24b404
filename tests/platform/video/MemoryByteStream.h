/*
 * Serves a byte vector it owns as a read-only, seekable media stream with one read position. Read
 * copies from that position and advances it, Seek moves it anywhere from 0 to the size, Write is
 * refused, and Stat reports only the stream type and byte count.
 */
#pragma once
// An IMediaByteStream over bytes in memory, for tests.

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/InterfaceBase.h"
#include "platform/video/IMediaByteStream.h"

class MemoryByteStream final : public InterfaceBase<IMediaByteStream> {
public:
    explicit MemoryByteStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    MediaResult Read(void* buffer, uint32_t count, uint32_t* bytesRead) override {
        // At or past the end n is 0, so Read still returns kMediaOk with zero bytes read; a short
        // tail returns fewer than count.
        size_t n = m_pos < m_bytes.size() ? std::min<size_t>(count, m_bytes.size() - m_pos) : 0;
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        if (bytesRead) *bytesRead = static_cast<uint32_t>(n);
        return kMediaOk;
    }
    MediaResult Write(const void*, uint32_t, uint32_t*) override { return kMediaNotImplemented; }
    MediaResult Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override {
        // Any origin other than current or end counts from the start.
        int64_t base = origin == kStreamSeekCur ? static_cast<int64_t>(m_pos)
                       : origin == kStreamSeekEnd ? static_cast<int64_t>(m_bytes.size())
                                                  : 0;
        int64_t target = base + offset;
        // The end itself is a valid position: with 10 bytes, Seek(-3, end) gives 7, while Seek(1,
        // end) fails and leaves the position unchanged.
        if (target < 0 || target > static_cast<int64_t>(m_bytes.size())) return kMediaInvalidArg;
        m_pos = static_cast<size_t>(target);
        if (newPosition) *newPosition = m_pos;
        return kMediaOk;
    }
    MediaResult Stat(MediaStreamStat* out, uint32_t flags) override {
        if (!out || flags != kStreamStatNoName) return kMediaInvalidArg;
        *out = MediaStreamStat{kStreamTypeStream, m_bytes.size()};
        return kMediaOk;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};
