#pragma once
// One pack name as found on disk: a base file and up to 15 part files, in the
// local pack folder or the second pack folder. The base file's index is loaded
// into memory once; data is read on demand through each part file.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/frame/files/FileIndex.h"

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

    // Finds the base file and its parts and loads the index. Raises
    // PACKFILE::PackFileException when there is no base file or no valid index.
    void Open(const std::u16string& fileName);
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
    void OpenBase();
    void OpenParts();
    void LoadIndex(const std::u16string& path);
    PACKFILE::PackFileIndex Resolve(const PACKFILE::FileIndex& e, bool* found) const;

    std::u16string m_name;
    uint16_t m_localMask = 0;
    uint16_t m_secondMask = 0;
    bool m_loaded = false;
    std::multimap<uint16_t, std::shared_ptr<PACKFILE::FileIndex>> m_map;
    std::vector<std::shared_ptr<PACKFILE::FileIndex>> m_entries;  // index order
    std::vector<std::u16string> m_indexProblems;
};
