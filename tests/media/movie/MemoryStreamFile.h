/*
 * Serves a byte vector through the engine's stream-file interface, with one read position that
 * Read advances and that Seek, SeekRelative and Tell share. Sizes and availability come straight
 * from the vector. SetPriority stores an accepted level in a public field so tests can read it
 * back.
 */
#pragma once
// An engine stream file over bytes in memory, for tests. Seeks beyond the end
// fail; the end itself is a valid position.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

class MemoryStreamFile final : public InterfaceBase<IStreamFile> {
public:
    explicit MemoryStreamFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    const char16_t* GetName() override { return u"memory"; }
    uint32_t Read(void* buffer, uint32_t size) override {
        // A position at or past the end reads 0 bytes, so the remaining count never underflows.
        size_t n = m_pos < m_bytes.size() ? std::min<size_t>(size, m_bytes.size() - m_pos) : 0;
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_bytes.size()) return false;
        m_pos = position;
        return true;
    }
    // A negative delta that reaches below 0 wraps the unsigned sum to a huge value, which Seek
    // then refuses, and the position is kept.
    bool SeekRelative(int64_t delta) override { return Seek(m_pos + delta); }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes.size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }
    bool SetPriority(int level) override {
        if (level < 0 || level > 15) return false;
        priority = level;
        return true;
    }
    // The position is clamped to the size first, so a position at the end gives 0 available bytes.
    uint32_t GetAvailable() override { return static_cast<uint32_t>(m_bytes.size() - std::min<size_t>(m_pos, m_bytes.size())); }

    // Stays -1 until SetPriority accepts a level in 0..15.
    std::atomic<int> priority{-1};

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_pos = 0;
};
