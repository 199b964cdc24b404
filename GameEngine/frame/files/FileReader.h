#pragma once
// Reader of one open file: a pack entry (its prefix bytes from the index, the
// rest from its part file) or a loose file (after its optional 16-byte header
// record). Positions are logical: 0 is the first byte of the stored form.
// Reads never run past the stored size. Not thread-safe: its owner serialises.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/frame/files/FileHandle.h"
#include "GameEngine/frame/files/FileIndex.h"
#include "GameEngine/frame/files/FourCC.h"

class FileReader {
public:
    // partPath null or empty: a loose file named by `name` (a local path).
    FileReader(const char16_t* partPath, const char16_t* name);
    // A pack entry found by the pack search: part path and fields. Its name is
    // the path it was asked for, as the asker spelled it ("System/Title.png":
    // the pack, a slash and the entry); without one, the entry's name as the
    // pack stores it.
    explicit FileReader(const PACKFILE::PackFileIndex& entry, std::u16string_view name = {});
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens the part file or the loose file; false when it cannot be opened or
    // the part file is too short for the entry.
    bool Open();
    bool Seek(uint64_t position);
    uint64_t Tell() const { return m_position; }
    // Delivers at most the bytes left before the stored size; the position moves
    // by what was delivered. A failing read delivers what came before it and
    // marks the reader (HasError).
    uint64_t Read(void* buffer, uint64_t size);
    void Close();
    bool HasError() const { return m_error; }

    // Names a problem with this file, once a run: a pack entry by its part file
    // and its name, a loose file by its path. The texts say what is wrong,
    // without the closing full stop.
    void NameProblem(std::u16string_view english, std::u16string_view japanese) const;

    bool IsPackEntry() const { return m_packEntry; }
    const std::u16string& GetPartPath() const { return m_partPath; }
    const std::u16string& GetName() const { return m_name; }
    uint32_t GetAttribute() const { return m_attribute; }
    FourCC GetTag() const { return m_tag; }
    uint32_t GetValue() const { return m_value; }
    uint64_t GetDataStart() const { return m_dataStart; }
    uint64_t GetStoredSize() const { return m_storedSize; }
    uint32_t GetPrefixLength() const { return m_prefixLength; }
    FileHandleValue GetHandle() const { return m_handle.GetValue(); }
    bool IsOpen() const { return m_handle.IsOpen(); }

private:
    bool OpenLoose();
    bool OpenPart();

    std::u16string m_partPath;
    bool m_packEntry = false;
    std::u16string m_name;
    uint32_t m_attribute = 0;
    FourCC m_tag;
    uint32_t m_value = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_storedSize = 0;
    uint32_t m_prefixLength = 0;
    std::shared_ptr<const std::vector<uint8_t>> m_prefix;
    FileHandle m_handle;
    uint64_t m_position = 0;
    bool m_error = false;
};
