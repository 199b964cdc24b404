/*
 * Implements the reader of one file, a pack entry or a loose file. The constructors only copy
 * fields, so Open must come first. Open picks OpenLoose or OpenPart by whether a part path is set,
 * then calls Seek(0) to place the handle. Seek and Read turn logical positions into file offsets:
 * positions below the prefix length are served from the in-memory prefix, and the rest are read
 * from the handle starting at m_dataStart. Both fail on a closed handle. NameProblem sends
 * problems to ReportFileProblemf.
 */
#include "GameEngine/frame/files/FileReader.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"

FileReader::FileReader(const char16_t* partPath, const char16_t* name)
    : m_partPath(partPath ? partPath : u""), m_name(name ? name : u"") {}

// For a pack entry the stored size counts the prefix bytes too. The part file holds only the rest
// of the bytes, starting at the entry's offset.
FileReader::FileReader(const PACKFILE::PackFileIndex& e, std::u16string_view name)
    : m_partPath(e.GetPartPath()),
      m_packEntry(true),
      m_name(name.empty() ? std::u16string_view(e.GetStoredName()) : name),
      m_attribute(e.GetAttribute()),
      m_tag(e.GetCompression()),
      m_value(e.GetUnpackedSize()),
      m_dataStart(e.GetOffset()),
      m_storedSize(e.GetStoredSize()),
      m_prefixLength(e.GetPrefixLength()),
      m_prefix(e.GetPrefix()) {}

FileReader::~FileReader() { Close(); }

bool FileReader::Open() {
    if (m_handle.IsOpen()) return true;
    bool ok = m_partPath.empty() ? OpenLoose() : OpenPart();
    if (!ok) {
        // Closing matters when OpenPart fails after opening the handle: without it, the IsOpen
        // check above would make the next Open succeed on an unchecked part.
        m_handle.Close();
        return false;
    }
    m_error = false;
    // The handle may have moved while the header record was read, so Open succeeds only if this
    // seek works.
    return Seek(0);
}

bool FileReader::OpenLoose() {
    if (!m_handle.Open(m_name.c_str(), FileHandle::kModeRead)) {
        DebugPrintf(u"ファイル「%s」のオープンに失敗しました。\n", m_name);
        return false;
    }
    uint64_t size = m_handle.GetSize();
    if (size == FileHandle::kError) return false;
    m_storedSize = size;
    m_dataStart = 0;
    m_tag = kFourCCNone;
    m_value = 0;
    // The header record is optional. Example: for a 100-byte file with a valid record, data starts
    // at kSize and the stored size is 100 - kSize. With no record, the whole file is the stored
    // form, starting at 0.
    uint8_t bytes[FileHeaderRecord::kSize];
    FileHeaderRecord rec;
    if (size >= sizeof bytes && m_handle.Read(bytes, sizeof bytes) == sizeof bytes &&
        FileHeaderRecord::TryParse(bytes, &rec)) {
        m_dataStart = FileHeaderRecord::kSize;
        m_storedSize -= FileHeaderRecord::kSize;
        m_tag = rec.tag;
        m_value = rec.value;
    }
    return true;
}

bool FileReader::OpenPart() {
    if (!m_handle.Open(m_partPath.c_str(), FileHandle::kModeRead)) {
        DebugPrintf(u"ファイル「%s」のオープンに失敗しました。\n", m_partPath);
        return false;
    }
    // The stored bytes after the prefix must lie inside the part file, before its
    // closing record; an index that says otherwise belongs to a damaged pack.
    uint64_t size = m_handle.GetSize();
    // A prefix longer than the stored size counts as the whole size, so this cannot wrap. Example:
    // stored 10, prefix 4, offset 100 means 6 bytes must fit in [100, size - kSize).
    uint64_t body = m_storedSize - std::min<uint64_t>(m_prefixLength, m_storedSize);
    if (size == FileHandle::kError || size < FileHeaderRecord::kSize ||
        m_dataStart + body > size - FileHeaderRecord::kSize) {
        DebugPrintf(u"Pack entry %s lies outside %s\n", m_name, m_partPath);
        NameProblem(u"it is damaged (its data runs past the end of the file) and cannot be used",
                    u"壊れていて（データがファイルの終わりを越えています）使えません");
        return false;
    }
    return true;
}

bool FileReader::Seek(uint64_t position) {
    // Keeps m_dataStart plus the position within int64 for the handle's seek. A position past the
    // stored size is still accepted; Read then returns 0.
    if (!m_handle.IsOpen() || position > uint64_t(INT64_MAX) - m_dataStart) return false;
    // The body follows the prefix, so any position inside the prefix puts the handle at the body's
    // start. Read serves the prefix first. Example: prefix 4, data start 100: position 2 seeks to
    // 100, position 10 seeks to 106.
    uint64_t fileOffset = position < m_prefixLength ? m_dataStart : m_dataStart + (position - m_prefixLength);
    if (!m_handle.Seek(int64_t(fileOffset))) return false;
    m_position = position;
    return true;
}

uint64_t FileReader::Read(void* buffer, uint64_t size) {
    if (!m_handle.IsOpen() || m_position >= m_storedSize) return 0;
    size = std::min(size, m_storedSize - m_position);
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    if (m_position < m_prefixLength && m_prefix) {
        uint64_t n = std::min<uint64_t>(size, m_prefixLength - m_position);
        std::memcpy(out, m_prefix->data() + m_position, size_t(n));
        delivered = n;
        m_position += n;
    }
    if (delivered < size) {
        // This relies on the handle standing at m_dataStart + (m_position - m_prefixLength), which
        // Seek and the reads before it keep true.
        uint64_t got = m_handle.Read(out + delivered, size - delivered);
        if (got == FileHandle::kError) {
            m_error = true;
            // Where the handle stands now is unknown: put it back where the
            // delivered bytes end.
            Seek(m_position);
            return delivered;
        }
        // A short read ends delivery without marking an error.
        delivered += got;
        m_position += got;
    }
    return delivered;
}

void FileReader::Close() { m_handle.Close(); }

void FileReader::NameProblem(std::u16string_view english, std::u16string_view japanese) const {
    // The report is keyed by part path and name joined with '|', so entries of one part file are
    // told apart.
    if (m_packEntry)
        ReportFileProblemf(m_partPath + u"|" + m_name, u"The pack file %s, entry %s: %s.",
                           u"パックファイル%s（エントリ%s）：%s。", m_partPath, m_name,
                           ProblemsInEnglish() ? english : japanese);
    else
        ReportFileProblemf(m_name, u"The file %s: %s.", u"ファイル%s：%s。", m_name,
                           ProblemsInEnglish() ? english : japanese);
}
