#pragma once
// A file the program writes (saves, the flag file, user settings): always on
// disk, named by a local path that the program builds itself (rooted paths such
// as "/Config.DAT" name files in the program's folder).

#include <cstdint>
#include <string>

#include "GameEngine/frame/files/FileHandle.h"
#include "common/IFace.h"
#include "common/InterfaceBase.h"

class WritableFile : public InterfaceBase<IFace> {
public:
    WritableFile() = default;

    // Modes as FileHandle: 1 write (created or emptied), 2 read and write,
    // 3 append; any other value opens for reading. False when the path cannot
    // be made local or the file cannot be opened.
    bool Open(const char16_t* path, int mode);
    bool Close();
    // A failed read or write gives 0.
    uint64_t Read(void* buffer, uint32_t size);
    uint64_t Write(const void* buffer, uint32_t size);
    bool Seek(uint64_t position);
    bool SeekRelative(int64_t delta);
    uint64_t Tell();
    uint64_t GetSize();
    // The local path, or null while closed.
    const char16_t* GetPath() const { return m_path.empty() ? nullptr : m_path.c_str(); }

protected:
    ~WritableFile() override = default;

private:
    std::u16string m_path;
    FileHandle m_handle;
};
