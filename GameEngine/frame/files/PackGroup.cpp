/*
 * Opens one pack group: a base file and its numbered part files, each taken from the local or the
 * second pack folder, and keeps the base file's index in memory. TryOpen clears all state.
 * OpenBase then loads the index from the closing records of the base file, and OpenParts records
 * which parts exist in which folder as bits in two masks. A lookup folds the name, finds the first
 * entry of that name, and follows the chain of same-named entries to the first whose part file is
 * present. The folders and the index key are shared process-wide, so they must be set before any
 * group opens.
 */
#include "GameEngine/frame/files/PackGroup.h"

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/files/FileHandle.h"
#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Format.h"
#include "platform/core/Diagnostics.h"

namespace {

// Process-wide pack settings shared by every group: both folder paths and the key handed to the
// index unpacker.
struct PackDirectories {
    std::u16string local;
    std::u16string second;
    std::vector<uint8_t> key;
};

PackDirectories& State() {
    // A function-local static, so it is built on first use, whatever the order of start-up.
    static PackDirectories s;
    return s;
}

bool ReadAt(FileHandle& f, uint64_t pos, void* out, uint64_t n) {
    // True only when the seek works and all n bytes arrive.
    return f.Seek(int64_t(pos)) && f.Read(out, n) == n;
}

}  // namespace

void PackGroup::SetPackDirectories(const std::u16string& local, const std::u16string& second) {
    State().local = local;
    State().second = second;
}

void PackGroup::SetIndexKey(const uint8_t* key, size_t length) {
    // A null key stores an empty key, whatever the length.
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
    // A pack is recognised by the record in its last kSize bytes, not by its start.
    if (!ReadAt(f, size - FileHeaderRecord::kSize, bytes, sizeof bytes)) return false;
    FileHeaderRecord r;
    return FileHeaderRecord::TryParse(bytes, &r) && r.IsPackTrailer();
}

PackGroup::FolderContents PackGroup::FolderContents::List() {
    FolderContents c;
    // One listing per folder lets MayHold skip disk checks for names that are not there.
    c.local = ListFolderNoCase(NativePath(State().local));
    c.second = ListFolderNoCase(NativePath(State().second));
    return c;
}

void PackGroup::Open(const std::u16string& fileName) { Open(fileName, FolderContents::List()); }

void PackGroup::Open(const std::u16string& fileName, const FolderContents& folders) {
    if (!TryOpen(fileName, folders)) throw PACKFILE::PackFileException();
}

bool PackGroup::TryOpen(const std::u16string& fileName, const FolderContents& folders) {
    // Everything is reset, so a reused group keeps nothing from an earlier open, even when this
    // open fails.
    m_localMask = m_secondMask = 0;
    m_loaded = false;
    m_entries.clear();
    m_indexProblems.clear();
    m_byName.Clear();
    m_nextSameName.clear();
    m_lastSameName.clear();
    m_name = fileName;
    // The base file is required; missing parts only leave their mask bits clear.
    if (!OpenBase(folders)) return false;
    OpenParts(folders);
    return true;
}

namespace {
// Whether a file of that name in a pack folder is worth looking for.
bool MayHold(const FolderNames& folder, const std::u16string& name) {
    // A name with a separator cannot be judged by a flat listing, so it is always looked for;
    // otherwise the listing decides.
    return name.find_first_of(u"/\\") != std::u16string::npos || folder.MayHold(NativePath(name));
}
}  // namespace

bool PackGroup::OpenBase(const FolderContents& folders) {
    std::u16string path = State().local + m_name;
    // The second folder is tried only when no file of that name is in the local folder. A local
    // file that is not a pack is not replaced by one in the second folder.
    if (MayHold(folders.local, m_name) && FileExistsNoCase(path)) {
        if (IsPackFile(path)) {
            LoadIndex(path);
            // Bit 0 stands for the base file; bit n stands for part n.
            m_localMask |= 1;
            DebugPrintf(u"PackFile found.:%s\n", path.c_str());
        }
    } else {
        path = State().second + m_name;
        if (MayHold(folders.second, m_name) && FileExistsNoCase(path) && IsPackFile(path)) {
            LoadIndex(path);
            m_secondMask |= 1;
            DebugPrintf(u"PackFile found.:%s\n", path.c_str());
        }
    }
    // m_loaded is set only by LoadIndex, so a base file with no index record counts as not opened.
    return m_loaded;
}

void PackGroup::OpenParts(const FolderContents& folders) {
    // Each part is taken from the local folder when present there, else from the second folder,
    // and sets bit n in that folder's mask.
    for (uint16_t n = 1; n <= PACKFILE::kMaxPart; ++n) {
        // With an empty folder this is the bare file name, which is checked against the listings.
        const std::u16string part = PartPath(u"", n);
        if (MayHold(folders.local, part) && IsPackFile(PartPath(State().local, n)))
            m_localMask |= uint16_t(1u << n);
        else if (MayHold(folders.second, part) && IsPackFile(PartPath(State().second, n)))
            m_secondMask |= uint16_t(1u << n);
    }
}

std::u16string PackGroup::PartPath(const std::u16string& folder, uint16_t part) const {
    std::u16string p = folder + m_name;
    // The part number is added in upper-case hex. Example: for "DATA.GPK", part 1 is "DATA.GPK1"
    // and part 10 is "DATA.GPKA".
    if (part != 0) p += Format(u"%X", unsigned(part));
    return p;
}

void PackGroup::LoadIndex(const std::u16string& path) {
    FileHandle f;
    // Failures to open or read raise PackFileException through TryOpen. PackFileSet catches it for
    // patch groups.
    if (!f.Open(path.c_str(), FileHandle::kModeRead)) throw PACKFILE::PackFileException();
    uint64_t size = f.GetSize();
    // The file ends with two records: the last is the pack trailer, and the one before it carries
    // the PIDX tag with the index blob's length.
    constexpr uint64_t kRecords = 2 * FileHeaderRecord::kSize;
    if (size == FileHandle::kError || size < kRecords) return;  // no index: the group stays unloaded

    uint8_t bytes[FileHeaderRecord::kSize];
    if (!ReadAt(f, size - kRecords, bytes, sizeof bytes)) throw PACKFILE::PackFileException();
    FileHeaderRecord rec;
    // A file without a PIDX record is left unloaded rather than raising.
    if (!FileHeaderRecord::TryParse(bytes, &rec) || rec.tag != kFourCCPidx) return;

    // The blob lies wholly before the two closing records; data lies before it.
    uint64_t blobLength = rec.value;
    // Example: size 1000, kSize 16 gives kRecords 32. A blob length of 200 gives dataEnd 768, and
    // the blob is read from 768 to 967.
    if (blobLength < 4 || blobLength > size - kRecords) throw PACKFILE::PackFileException();
    uint64_t dataEnd = size - kRecords - blobLength;
    std::vector<uint8_t> blob(static_cast<size_t>(blobLength));
    if (!ReadAt(f, dataEnd, blob.data(), blobLength)) throw PACKFILE::PackFileException();
    f.Close();

    const auto& key = State().key;
    // Decoded with the process-wide key set by SetIndexKey.
    std::vector<uint8_t> index = PACKFILE::UnpackIndexBlob(std::move(blob), key.data(), key.size());

    // A damaged entry costs only itself: it is refused with a trace line and the
    // rest of the index is kept, as the same damage in a part file would cost
    // only that entry when it is opened. The pack is named once, in one line
    // that tells both a cut and the first entry it loses.
    size_t pos = 0;
    int refused = 0;
    bool cut = false;
    std::u16string firstRefused;
    PACKFILE::IndexEntry e;
    for (;;) {
        const char16_t* reason = u"";
        // Each call yields End, Cut, Refused or a decoded Entry.
        PACKFILE::EntryRead read = PACKFILE::DecodeIndexEntry(index.data(), index.size(), pos, &e, &reason);
        if (read == PACKFILE::EntryRead::End) break;
        if (read == PACKFILE::EntryRead::Cut) {
            DebugPrintf(u"%s: the pack index ends inside an entry; the entries before it (%d) are kept\n", path,
                        int64_t(m_entries.size()));
            m_indexProblems.push_back(Format(u"the index ends inside an entry; the %d entries before it are kept",
                                             int64_t(m_entries.size())));
            cut = true;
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
            // Only the first refused entry is kept for the report; every refusal is added to
            // m_indexProblems.
            if (refused++ == 0) firstRefused = Format(u"%s (%s)", e.name, reason);
            m_indexProblems.push_back(Format(u"entry %s refused: %s", e.name, reason));
            continue;
        }
        AddEntry(PACKFILE::FileIndex(e));
    }
    // At most one report per pack, which names both the cut and the refusals when both happened.
    if (cut && refused)
        ReportFileProblemf(
            path,
            u"The pack %s is damaged: its index ends inside an entry, and %d of the entries before it cannot be used "
            u"and are left out, the first %s; the other %d entries are used.",
            u"パックファイル%sが壊れています。目録がエントリの途中で終わっており、それより前のエントリのうち%d個が"
            u"使えないため除外します。最初のもの：%s。残りの%d個のエントリを使います。",
            path, refused, firstRefused, int64_t(m_entries.size()));
    else if (cut)
        ReportFileProblemf(
            path, u"The pack %s is damaged: its index ends inside an entry; the %d entries before it are used.",
            u"パックファイル%sが壊れています。目録がエントリの途中で終わっているため、"
            u"それより前の%d個のエントリを使います。",
            path, int64_t(m_entries.size()));
    else if (refused)
        ReportFileProblemf(
            path, u"The pack %s is damaged: %d of its entries cannot be used and are left out, the first %s.",
            u"パックファイル%sが壊れています。%d個のエントリが使えないため除外します。最初のもの：%s。", path, refused,
            firstRefused);
    // The group counts as loaded even when entries were cut or refused.
    m_loaded = true;
}

// Same-named entries form a chain: m_nextSameName links each entry to the next, and
// m_lastSameName, read at the first entry's index, holds the chain's tail. Example: entries 3 and
// 7 share a name, so Insert at 7 returns 3, then next[3] becomes 7 and last[3] becomes 7.
void PackGroup::AddEntry(PACKFILE::FileIndex entry) {
    constexpr uint32_t kNone = PACKFILE::PackNameTable::kNone;
    const uint32_t at = uint32_t(m_entries.size());
    m_entries.push_back(std::move(entry));
    m_nextSameName.push_back(kNone);
    m_lastSameName.push_back(at);
    const uint32_t first = m_byName.Insert(m_entries.back().GetName(), at);
    if (first == at) return;
    // A name stored again goes behind the others of that name.
    m_nextSameName[m_lastSameName[first]] = at;
    m_lastSameName[first] = at;
}

PACKFILE::PackFileIndex PackGroup::Resolve(const PACKFILE::FileIndex& e, bool* found) const {
    // The base file is part 0, whose bit is 1.
    uint16_t bit = uint16_t(1u << e.GetPart());
    *found = true;
    // The local folder wins, matching the order used when the parts were opened.
    if (m_localMask & bit) return PACKFILE::PackFileIndex(e, PartPath(State().local, e.GetPart()));
    if (m_secondMask & bit) return PACKFILE::PackFileIndex(e, PartPath(State().second, e.GetPart()));
    *found = false;
    // Not found yields a default entry, with *found false.
    return {};
}

bool PackGroup::TryFind(std::u16string_view name, PACKFILE::PackFileIndex* out) const {
    // Folded in the same way as stored names, so lookups ignore ASCII case.
    const std::u16string upper = PACKFILE::UpperCaseLookupName(name);
    // Of entries stored under one name, the first whose part file is there.
    const uint32_t first = m_byName.Find(upper);
    for (uint32_t i = first; i != PACKFILE::PackNameTable::kNone; i = m_nextSameName[i]) {
        bool found = false;
        PACKFILE::PackFileIndex r = Resolve(m_entries[i], &found);
        if (found) {
            *out = std::move(r);
            return true;
        }
    }
    // This is reported only when the name is in the index but none of its entries' part files
    // exist; the first entry's part is named.
    if (first != PACKFILE::PackNameTable::kNone) {
        // The index holds the name, but the part file with its data is gone.
        // The entry is named as it was asked for.
        const PACKFILE::FileIndex& e = m_entries[first];
        // The base path uses the folder the base file was found in.
        const std::u16string base = PartPath((m_localMask & 1) ? State().local : State().second, 0);
        ReportFileProblemf(base + u"|" + e.GetName(),
                           u"The pack %s is damaged: its entry %s lies in the part file %s, which is missing.",
                           u"パックファイル%sが壊れています。エントリ%sのあるパートファイル%sがありません。", base,
                           name, PartPath(u"", e.GetPart()));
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
        PACKFILE::PackFileIndex r = Resolve(e, &found);
        // Entries whose part file is missing are listed with an empty part path rather than
        // dropped, so the list matches the index.
        out.push_back(found ? r : PACKFILE::PackFileIndex(e, u""));
    }
    return out;
}
