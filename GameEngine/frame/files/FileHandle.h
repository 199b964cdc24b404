#pragma once
// An open file on disk: an open flag and a descriptor. No virtual functions.
//
// Modes: 0 read (the file must exist and be a regular file), 1 write (created,
// or emptied when it exists), 2 read and write (created when missing, kept
// otherwise), 3 append (as 2, positioned at the end). Paths name the file in
// any letter case, with slashes or backslashes (see DiskPath.h).
// Seek origins: 4 from the start, 5 from the current position, 6 from the end.

#include <cstdint>
#include <string>

#include "common/IFile.h"

class FileHandle {
public:
    static constexpr int kModeRead = 0;
    static constexpr int kModeWrite = 1;
    static constexpr int kModeReadWrite = 2;
    static constexpr int kModeAppend = 3;
    static constexpr int kSeekBegin = 4;
    static constexpr int kSeekCurrent = 5;
    static constexpr int kSeekEnd = 6;
    // All ones: the result of a failed size, read or write.
    static constexpr uint64_t kError = ~uint64_t(0);

    FileHandle() = default;
    // Opens at once; raises CanNotOpenFileException on failure.
    FileHandle(const char16_t* path, int mode);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // False when already open, for an unknown mode, or when the file cannot be opened.
    bool Open(const char16_t* path, int mode);
    bool Close();
    bool IsOpen() const { return m_open; }
    uint64_t GetSize() const;
    bool Seek(int64_t offset, int origin = kSeekBegin);
    int64_t Tell() const;
    // Reads until `size` bytes arrived or the file ends; kError when reading fails.
    uint64_t Read(void* buffer, uint64_t size);
    // Writes all bytes; kError when writing fails.
    uint64_t Write(const void* buffer, uint64_t size);
    FileHandleValue GetValue() const { return m_open ? m_fd : kInvalidFileHandle; }

private:
    bool m_open = false;
    int m_fd = -1;
};
