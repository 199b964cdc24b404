#pragma once
// One pack name as found on disk: a base file and up to 15 part files, in the
// local pack folder or the second pack folder. The base file's index is loaded
// into memory once, with a hash table over the folded names, so a lookup costs
// the same however many names the pack holds and however alike they are; data
// is read on demand through each part file.

#include <cstdint>
#include <string>
#include <vector>

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/files/FileIndex.h"
#include "GameEngine/frame/files/PackNameTable.h"

class PackGroup {
public:
    // Process-wide: the two pack folders (each ends with a separator or is empty)
    // and the index key (copied; empty = no scrambling).
    static void SetPackDirectories(const std::u16string& local, const std::u16string& second);
    static void SetIndexKey(const uint8_t* key, size_t length);
    static const std::u16string& GetLocalDirectory();
    static const std::u16string& GetSecondDirectory();

    // True when the file ends with the record "CRVFile0" "PACK" "FILE".
    static bool IsPackFile(const std::u16string& path);

    // The names in the two pack folders, each listed once: where the base
    // files, parts and patches of the packs may lie.
    struct FolderContents {
        FolderNames local, second;
        static FolderContents List();
    };

    // Finds the base file and its parts and loads the index. Raises
    // PACKFILE::PackFileException when there is no base file or no valid index.
    // Files that the folders' names rule out are not looked for.
    void Open(const std::u16string& fileName);
    void Open(const std::u16string& fileName, const FolderContents& folders);
    // Like Open, but a missing base file or index gives false instead of an
    // exception (a read error of a file that is there still raises).
    bool TryOpen(const std::u16string& fileName, const FolderContents& folders);
    // Raises PACKFILE::FileNotFoundException when the name is not in this group
    // (or its part file was not found).
    PACKFILE::PackFileIndex Find(std::u16string_view name) const;
    // Like Find, without raising: false when absent.
    bool TryFind(std::u16string_view name, PACKFILE::PackFileIndex* out) const;

    const std::u16string& GetName() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    uint16_t GetLocalMask() const { return m_localMask; }
    uint16_t GetSecondMask() const { return m_secondMask; }
    size_t GetEntryCount() const { return m_entries.size(); }
    // Every entry in index order (for listing).
    std::vector<PACKFILE::PackFileIndex> GetEntries() const;
    // What the index held that was left out: one line per refused entry, and
    // one when the index ends inside an entry.
    const std::vector<std::u16string>& GetIndexProblems() const { return m_indexProblems; }
    // The path of a part file in a folder: folder + name (+ part as "%X" when not 0).
    std::u16string PartPath(const std::u16string& folder, uint16_t part) const;

private:
    // Whether the index was loaded.
    bool OpenBase(const FolderContents& folders);
    void OpenParts(const FolderContents& folders);
    void LoadIndex(const std::u16string& path);
    PACKFILE::PackFileIndex Resolve(const PACKFILE::FileIndex& e, bool* found) const;
    void AddEntry(PACKFILE::FileIndex entry);

    std::u16string m_name;
    uint16_t m_localMask = 0;
    uint16_t m_secondMask = 0;
    bool m_loaded = false;
    std::vector<PACKFILE::FileIndex> m_entries;  // index order
    // The first entry of each folded name; for every entry the next one of the
    // same name, in index order, and for a first entry the last of its name.
    PACKFILE::PackNameTable m_byName;
    std::vector<uint32_t> m_nextSameName;
    std::vector<uint32_t> m_lastSameName;
    std::vector<std::u16string> m_indexProblems;
};
