#pragma once
// A game file served from bytes in memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

namespace testsupport {

class MemoryFile final : public InterfaceBase<IFile> {
public:
    MemoryFile(std::u16string name, std::string bytes) : m_name(std::move(name)), m_bytes(std::move(bytes)) {}
    const char16_t* GetName() override { return m_name.c_str(); }
    uint32_t Read(void* buffer, uint32_t size) override {
        const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_bytes.size()) return false;
        m_pos = position;
        return true;
    }
    bool SeekRelative(int64_t delta) override {
        // Before the start wraps to a huge position, which Seek refuses.
        return Seek(m_pos + static_cast<uint64_t>(delta));
    }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes.size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }

private:
    std::u16string m_name;
    std::string m_bytes;
    uint64_t m_pos = 0;
};

}  // namespace testsupport
