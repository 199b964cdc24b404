#include "GameEngine/frame/files/PackGroup.h"

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/files/FileHandle.h"
#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/system/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Diagnostics.h"

namespace {

struct PackDirectories {
    std::u16string local;
    std::u16string second;
    std::vector<uint8_t> key;
};

PackDirectories& State() {
    static PackDirectories s;
    return s;
}

bool ReadAt(FileHandle& f, uint64_t pos, void* out, uint64_t n) {
    return f.Seek(int64_t(pos)) && f.Read(out, n) == n;
}

}  // namespace

void PackGroup::SetPackDirectories(const std::u16string& local, const std::u16string& second) {
    State().local = local;
    State().second = second;
}

void PackGroup::SetIndexKey(const uint8_t* key, size_t length) {
    State().key.assign(key, key + (key ? length : 0));
}

const std::u16string& PackGroup::GetLocalDirectory() { return State().local; }
const std::u16string& PackGroup::GetSecondDirectory() { return State().second; }

bool PackGroup::IsPackFile(const std::u16string& path) {
    FileHandle f;
    if (!f.Open(path.c_str(), FileHandle::kModeRead)) return false;
    uint64_t size = f.GetSize();
    uint8_t bytes[FileHeaderRecord::kSize];
    if (size == FileHandle::kError || size < FileHeaderRecord::kSize) return false;
    if (!ReadAt(f, size - FileHeaderRecord::kSize, bytes, sizeof bytes)) return false;
    FileHeaderRecord r;
    return FileHeaderRecord::TryParse(bytes, &r) && r.IsPackTrailer();
}

void PackGroup::Open(const std::u16string& fileName) {
    m_localMask = m_secondMask = 0;
    m_loaded = false;
    m_map.clear();
    m_entries.clear();
    m_indexProblems.clear();
    m_name = fileName;
    OpenBase();
    OpenParts();
}

void PackGroup::OpenBase() {
    std::u16string path = State().local + m_name;
    if (FileExistsNoCase(path)) {
        if (IsPackFile(path)) {
            LoadIndex(path);
            m_localMask |= 1;
            DebugPrintf(u"PackFile found.:%s\n", path.c_str());
        }
    } else {
        path = State().second + m_name;
        if (FileExistsNoCase(path) && IsPackFile(path)) {
            LoadIndex(path);
            m_secondMask |= 1;
            DebugPrintf(u"PackFile found.:%s\n", path.c_str());
        }
    }
    if (!m_loaded) throw PACKFILE::PackFileException();
}

void PackGroup::OpenParts() {
    for (uint16_t n = 1; n <= PACKFILE::kMaxPart; ++n) {
        if (IsPackFile(PartPath(State().local, n)))
            m_localMask |= uint16_t(1u << n);
        else if (IsPackFile(PartPath(State().second, n)))
            m_secondMask |= uint16_t(1u << n);
    }
}

std::u16string PackGroup::PartPath(const std::u16string& folder, uint16_t part) const {
    std::u16string p = folder + m_name;
    if (part != 0) p += Format(u"%X", unsigned(part));
    return p;
}

void PackGroup::LoadIndex(const std::u16string& path) {
    FileHandle f;
    if (!f.Open(path.c_str(), FileHandle::kModeRead)) throw PACKFILE::PackFileException();
    uint64_t size = f.GetSize();
    constexpr uint64_t kRecords = 2 * FileHeaderRecord::kSize;
    if (size == FileHandle::kError || size < kRecords) return;  // no index: the group stays unloaded

    uint8_t bytes[FileHeaderRecord::kSize];
    if (!ReadAt(f, size - kRecords, bytes, sizeof bytes)) throw PACKFILE::PackFileException();
    FileHeaderRecord rec;
    if (!FileHeaderRecord::TryParse(bytes, &rec) || rec.tag != kFourCCPidx) return;

    // The blob lies wholly before the two closing records; data lies before it.
    uint64_t blobLength = rec.value;
    if (blobLength < 4 || blobLength > size - kRecords) throw PACKFILE::PackFileException();
    uint64_t dataEnd = size - kRecords - blobLength;
    std::vector<uint8_t> blob(static_cast<size_t>(blobLength));
    if (!ReadAt(f, dataEnd, blob.data(), blobLength)) throw PACKFILE::PackFileException();
    f.Close();

    const auto& key = State().key;
    std::vector<uint8_t> index = PACKFILE::UnpackIndexBlob(std::move(blob), key.data(), key.size());

    // A damaged entry costs only itself: it is refused with a trace line and the
    // rest of the index is kept, as the same damage in a part file would cost
    // only that entry when it is opened.
    size_t pos = 0;
    PACKFILE::IndexEntry e;
    for (;;) {
        const char16_t* reason = u"";
        PACKFILE::EntryRead read = PACKFILE::DecodeIndexEntry(index.data(), index.size(), pos, &e, &reason);
        if (read == PACKFILE::EntryRead::End) break;
        if (read == PACKFILE::EntryRead::Cut) {
            DebugPrintf(u"%s: the pack index ends inside an entry; the entries before it (%d) are kept\n", path,
                        int64_t(m_entries.size()));
            m_indexProblems.push_back(Format(u"the index ends inside an entry; the %d entries before it are kept",
                                             int64_t(m_entries.size())));
            break;
        }
        // Data of the base file must lie before the index; parts are checked
        // against their own size when an entry is opened.
        if (read == PACKFILE::EntryRead::Entry && e.part == 0 &&
            uint64_t(e.offset) + (uint64_t(e.storedSize) - e.prefix.size()) > dataEnd) {
            read = PACKFILE::EntryRead::Refused;
            reason = u"its data lies beyond the data of the base file";
        }
        if (read == PACKFILE::EntryRead::Refused) {
            DebugPrintf(u"%s: pack entry %s refused: %s\n", path, e.name, reason);
            m_indexProblems.push_back(Format(u"entry %s refused: %s", e.name, reason));
            continue;
        }
        auto entry = std::make_shared<PACKFILE::FileIndex>(e);
        m_map.emplace(entry->GetHashKey(), entry);
        m_entries.push_back(std::move(entry));
    }
    m_loaded = true;
}

PACKFILE::PackFileIndex PackGroup::Resolve(const PACKFILE::FileIndex& e, bool* found) const {
    uint16_t bit = uint16_t(1u << e.GetPart());
    *found = true;
    if (m_localMask & bit) return PACKFILE::PackFileIndex(e, PartPath(State().local, e.GetPart()));
    if (m_secondMask & bit) return PACKFILE::PackFileIndex(e, PartPath(State().second, e.GetPart()));
    *found = false;
    return {};
}

bool PackGroup::TryFind(std::u16string_view name, PACKFILE::PackFileIndex* out) const {
    std::u16string upper = PACKFILE::UpperCaseLookupName(name);
    auto range = m_map.equal_range(PACKFILE::HashFileName(upper));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->GetName() != upper) continue;
        bool found = false;
        PACKFILE::PackFileIndex r = Resolve(*it->second, &found);
        if (found) {
            *out = std::move(r);
            return true;
        }
    }
    return false;
}

PACKFILE::PackFileIndex PackGroup::Find(std::u16string_view name) const {
    PACKFILE::PackFileIndex r;
    if (!TryFind(name, &r)) throw PACKFILE::FileNotFoundException();
    return r;
}

std::vector<PACKFILE::PackFileIndex> PackGroup::GetEntries() const {
    std::vector<PACKFILE::PackFileIndex> out;
    for (const auto& e : m_entries) {
        bool found = false;
        PACKFILE::PackFileIndex r = Resolve(*e, &found);
        out.push_back(found ? r : PACKFILE::PackFileIndex(*e, u""));
    }
    return out;
}
