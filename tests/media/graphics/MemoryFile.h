/*
 * Serves an owned byte vector as a readable, seekable file. Read copies from the current position
 * and advances it, and the Seek calls move that position within 0 to the size. The position never
 * passes the size because Seek refuses anything beyond the end.
 */
#pragma once
// An open file over bytes in memory, for pictures made by the tests.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

class MemoryFile final : public InterfaceBase<IFile> {
public:
    explicit MemoryFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const char16_t* GetName() override { return u"memory"; }
    uint32_t Read(void* buffer, uint32_t size) override {
        // At the end of the bytes, n is 0, so Read copies nothing and returns 0.
        size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return uint32_t(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_bytes.size()) return false;
        m_pos = size_t(position);
        return true;
    }
    // A move before the start gives a negative sum, which turns into a huge unsigned value that
    // Seek then refuses.
    bool SeekRelative(int64_t delta) override { return Seek(uint64_t(int64_t(m_pos) + delta)); }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes.size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};
