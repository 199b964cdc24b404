#include "GameEngine/frame/files/FileIndex.h"

namespace PACKFILE {

FileIndex::FileIndex(const IndexEntry& e)
    : m_name(std::make_shared<const std::u16string>(FoldStoredName(e.name))),
      m_storedName(*m_name == e.name ? m_name : std::make_shared<const std::u16string>(e.name)),
      m_attribute(e.attribute),
      m_part(e.part),
      m_offset(e.offset),
      m_storedSize(e.storedSize),
      m_compression(e.compression),
      m_unpackedSize(e.unpackedSize) {
    m_hash = HashFileName(*m_name);
    if (!e.prefix.empty()) m_prefix = std::make_shared<const std::vector<uint8_t>>(e.prefix);
}

}  // namespace PACKFILE
