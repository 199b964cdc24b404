#pragma once
// A streamed game file over bytes in memory; it keeps the last priority it
// accepted, so a test can see what its reader asked for.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/MemoryFile.h"

namespace testsupport {

class MemoryStreamFile final : public MemoryFileBase<IStreamFile> {
public:
    explicit MemoryStreamFile(std::vector<uint8_t> bytes, std::u16string name = u"memory")
        : MemoryFileBase(std::move(bytes), std::move(name)) {}

    bool SetPriority(int level) override {
        if (level < 0 || level > 15) return false;
        priority = level;
        return true;
    }
    uint32_t GetAvailable() override { return static_cast<uint32_t>(m_bytes.size() - m_pos); }

    std::atomic<int> priority{-1};  // -1 until one is set
};

}  // namespace testsupport
