#pragma once
// Game files served from bytes in memory: MemoryFileBase reads and seeks for
// either file interface, MemoryFile is the plain file. Seeks beyond the end
// fail; the end itself is a valid position.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

namespace testsupport {

template <class Interface>
class MemoryFileBase : public InterfaceBase<Interface> {
public:
    const char16_t* GetName() override { return m_name.c_str(); }
    uint32_t Read(void* buffer, uint32_t size) override {
        const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_pos);
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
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

protected:
    MemoryFileBase(std::vector<uint8_t> bytes, std::u16string name)
        : m_bytes(std::move(bytes)), m_name(std::move(name)) {}

    std::vector<uint8_t> m_bytes;
    std::u16string m_name;
    uint64_t m_pos = 0;  // never beyond the end
};

class MemoryFile final : public MemoryFileBase<IFile> {
public:
    explicit MemoryFile(std::vector<uint8_t> bytes, std::u16string name = u"memory")
        : MemoryFileBase(std::move(bytes), std::move(name)) {}
    MemoryFile(std::u16string name, const std::string& bytes)
        : MemoryFileBase(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::move(name)) {}
};

}  // namespace testsupport
