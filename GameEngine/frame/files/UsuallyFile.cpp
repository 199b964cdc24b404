/*
 * Gives one IFile over a FileReader. Open opens the reader; for a "DFLT" entry, Inflate unpacks
 * the whole entry into m_memory and closes the reader. After that, Read, Seek and Tell work on
 * m_memory and m_memoryPosition; otherwise they pass through to the reader, with reads clipped to
 * m_size. Every public method holds m_lock, so the shared position moves one call at a time. Open
 * must succeed before any other call.
 */
#include "GameEngine/frame/files/UsuallyFile.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/system/Compression.h"

UsuallyFile::UsuallyFile(std::unique_ptr<FileReader> reader) : m_reader(std::move(reader)) {}

bool UsuallyFile::Open() {
    CriticalSectionLock lock(m_lock);
    if (!m_reader || !m_reader->Open()) return false;
    // A compressed entry that fails to unpack leaves m_inflated false and is then served raw, with
    // its stored size as m_size.
    if (m_reader->GetTag() == kFourCCDflt) m_inflated = Inflate();
    if (!m_inflated) m_size = m_reader->GetStoredSize();
    return true;
}

bool UsuallyFile::Inflate() {
    uint64_t unpacked = m_reader->GetValue();
    uint64_t stored = m_reader->GetStoredSize();
    // No size: read raw. A size that no zlib stream of the stored size can
    // reach is damage, like a stream that does not unpack to it.
    if (unpacked == 0) return false;
    // No unpack is tried for a size the stored bytes cannot reach: packed is then left empty and
    // ok is false.
    const bool reachable = unpacked <= stored * PACKFILE::kMaxInflateRatio + 64;
    std::vector<uint8_t> packed(reachable ? static_cast<size_t>(stored) : 0);
    bool ok = reachable && m_reader->Seek(0) && m_reader->Read(packed.data(), stored) == stored && !m_reader->HasError();
    if (ok) {
        auto out = InflateAll(packed.data(), packed.size(), size_t(unpacked));
        if (out && out->size() == unpacked) {
            m_memory = std::move(*out);
            m_size = unpacked;
            m_memoryPosition = 0;
            m_reader->Close();  // every read now comes from memory
            return true;
        }
    }
    // The failed read or unpack may have moved the reader; going back to 0 lets raw reads start at
    // the first stored byte.
    m_reader->Seek(0);
    // The stored bytes are delivered as they are; whoever reads them will most
    // likely fail, so the cause is named here.
    m_reader->NameProblem(u"it is damaged and does not unpack; its stored bytes are used as they are",
                          u"壊れていて展開できないため、格納されたままのデータを使います");
    return false;
}

const char16_t* UsuallyFile::GetName() {
    CriticalSectionLock lock(m_lock);
    return m_reader->GetName().c_str();
}

uint32_t UsuallyFile::Read(void* buffer, uint32_t size) {
    CriticalSectionLock lock(m_lock);
    if (!buffer) return 0;
    if (m_inflated) {
        // Seek may place m_memoryPosition past m_size; left is then 0 and nothing is copied.
        // Example: m_size 100, position 90, size 30 copies 10 bytes.
        uint64_t left = m_memoryPosition < m_size ? m_size - m_memoryPosition : 0;
        uint32_t n = uint32_t(std::min<uint64_t>(size, left));
        if (n) std::memcpy(buffer, m_memory.data() + m_memoryPosition, n);
        m_memoryPosition += n;
        return n;
    }
    uint64_t pos = m_reader->Tell();
    // Raw reads also stop at m_size, the stored size: at Tell 250 of 256, a request for 16 reads
    // 6.
    uint64_t left = pos < m_size ? m_size - pos : 0;
    return uint32_t(m_reader->Read(buffer, std::min<uint64_t>(size, left)));
}

bool UsuallyFile::Seek(uint64_t position) {
    CriticalSectionLock lock(m_lock);
    if (m_inflated) {
        m_memoryPosition = position;
        return true;
    }
    return m_reader->Seek(position);
}

bool UsuallyFile::SeekRelative(int64_t delta) {
    CriticalSectionLock lock(m_lock);
    uint64_t pos = m_inflated ? m_memoryPosition : m_reader->Tell();
    // Tests -delta > pos without negating delta, which would overflow for INT64_MIN. Example:
    // delta -5 at pos 3 gives 4 + 1 = 5 > 3, so the seek fails and the position stays.
    if (delta < 0 && uint64_t(-(delta + 1)) + 1 > pos) return false;
    return Seek(pos + uint64_t(delta));
}

uint64_t UsuallyFile::Tell() {
    CriticalSectionLock lock(m_lock);
    return m_inflated ? m_memoryPosition : m_reader->Tell();
}

uint64_t UsuallyFile::GetSize() {
    CriticalSectionLock lock(m_lock);
    return m_size;
}

uint32_t UsuallyFile::GetAttribute() {
    CriticalSectionLock lock(m_lock);
    return m_reader->GetAttribute();
}

FileHandleValue UsuallyFile::GetHandle() {
    CriticalSectionLock lock(m_lock);
    return m_reader->GetHandle();
}
