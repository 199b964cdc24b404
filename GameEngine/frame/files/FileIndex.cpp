/*
 * Builds a pack index entry from a parsed IndexEntry, keeping its name and prefix behind shared
 * pointers.
 */
#include "GameEngine/frame/files/FileIndex.h"

namespace PACKFILE {

FileIndex::FileIndex(const IndexEntry& e)
    : m_attribute(e.attribute),
      m_part(e.part),
      m_offset(e.offset),
      m_storedSize(e.storedSize),
      m_compression(e.compression),
      m_unpackedSize(e.unpackedSize) {
    std::u16string folded = FoldStoredName(e.name);
    // The stored spelling is kept only when folding changed it; empty means it equals the folded
    // name.
    std::u16string stored = folded == e.name ? std::u16string() : e.name;
    m_names = std::make_shared<const Names>(Names{std::move(folded), std::move(stored)});
    // The hash covers the folded name only.
    m_hash = HashFileName(m_names->folded);
    // An empty prefix leaves m_prefix unset, so nothing is allocated for it.
    if (!e.prefix.empty()) m_prefix = std::make_shared<const std::vector<uint8_t>>(e.prefix);
}

}  // namespace PACKFILE
