/*
 * Serves a byte vector through the streamed-file interface. Read copies from a cursor and moves it
 * on, and Seek and SeekRelative move that cursor within zero to size. Tell, GetSize and
 * GetAvailable report against the same cursor. The name is fixed when the object is built, and no
 * system handle is behind it.
 */
#pragma once
// A streamed engine file over bytes in memory, for the tests and the fuzz target.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

using Bytes = std::vector<uint8_t>;

class MemoryStreamFile : public InterfaceBase<IStreamFile> {
public:
    explicit MemoryStreamFile(Bytes bytes, std::u16string name = u"memory")
        : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
    const char16_t* GetName() override { return m_name.c_str(); }
    uint32_t Read(void* buffer, uint32_t size) override {
        // Seek keeps m_pos at most the size, so the subtraction cannot wrap. For example, with 10
        // bytes, position 8 and a request of 4, n is 2; at the end n is 0 and nothing is copied.
        const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_pos);
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t position) override {
        // Seeking to exactly the size is allowed and stands at the end; any position past it fails
        // and leaves the cursor where it was.
        if (position > m_bytes.size()) return false;
        m_pos = position;
        return true;
    }
    bool SeekRelative(int64_t delta) override {
        // The sum is checked for a negative value before the cast; position 3 with delta -5 gives
        // -2 and returns false.
        const int64_t p = static_cast<int64_t>(m_pos) + delta;
        return p >= 0 && Seek(static_cast<uint64_t>(p));
    }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes.size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }
    // Levels 0 to 15 are accepted, but nothing is stored.
    bool SetPriority(int level) override { return level >= 0 && level <= 15; }
    uint32_t GetAvailable() override { return static_cast<uint32_t>(m_bytes.size() - m_pos); }

private:
    Bytes m_bytes;
    std::u16string m_name;
    uint64_t m_pos = 0;
};
