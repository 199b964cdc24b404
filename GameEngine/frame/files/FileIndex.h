#pragma once
// One pack entry in memory, and the result of a lookup (the entry with the path
// of the part file that holds its data).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/frame/files/FourCC.h"
#include "GameEngine/frame/files/PackIndexFormat.h"

namespace PACKFILE {

class FileIndex {
public:
    FileIndex() = default;
    // Takes a decoded entry; the name is folded (ASCII letters upper-cased).
    explicit FileIndex(const IndexEntry& entry);
    virtual ~FileIndex() = default;

    const std::u16string& GetName() const { return m_names->folded; }
    // The name as the pack tool wrote it, before folding (for listings).
    const std::u16string& GetStoredName() const {
        return m_names->stored.empty() ? m_names->folded : m_names->stored;
    }
    uint16_t GetHashKey() const { return m_hash; }
    uint32_t GetAttribute() const { return m_attribute; }
    uint16_t GetPart() const { return m_part; }
    uint32_t GetOffset() const { return m_offset; }
    uint32_t GetStoredSize() const { return m_storedSize; }
    FourCC GetCompression() const { return m_compression; }
    uint32_t GetUnpackedSize() const { return m_unpackedSize; }
    uint32_t GetPrefixLength() const { return m_prefix ? uint32_t(m_prefix->size()) : 0; }
    const std::shared_ptr<const std::vector<uint8_t>>& GetPrefix() const { return m_prefix; }

private:
    // Both spellings of the name in one shared block, so a copy of the entry
    // (every lookup makes one) touches one count.
    struct Names {
        std::u16string folded;
        std::u16string stored;  // empty when the same as folded
    };
    std::shared_ptr<const Names> m_names = std::make_shared<const Names>();
    uint16_t m_hash = 0;
    uint32_t m_attribute = 0;
    uint16_t m_part = 0;
    uint32_t m_offset = 0;
    uint32_t m_storedSize = 0;
    FourCC m_compression;
    uint32_t m_unpackedSize = 0;
    std::shared_ptr<const std::vector<uint8_t>> m_prefix;
};

class PackFileIndex : public FileIndex {
public:
    PackFileIndex() = default;
    PackFileIndex(const FileIndex& entry, std::u16string partPath)
        : FileIndex(entry), m_partPath(std::move(partPath)) {}

    const std::u16string& GetPartPath() const { return m_partPath; }

private:
    std::u16string m_partPath;
};

}  // namespace PACKFILE
