#pragma once
// Open files, reached by reference count. A file is a pack entry or a loose file
// on disk; streamed files are kept filled ahead of their reader by the prefetch
// thread. The slot order is shared with both libraries.

#include <cstdint>

#include "common/IFace.h"

// Handle of the part file or loose file under an open file (a descriptor here).
using FileHandleValue = intptr_t;
constexpr FileHandleValue kInvalidFileHandle = -1;

struct IFile : IFace {
    virtual const char16_t* GetName() = 0;
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
    // From the logical start.
    virtual bool Seek(uint64_t position) = 0;
    virtual bool SeekRelative(int64_t delta) = 0;
    virtual uint64_t Tell() = 0;
    // The logical size (the unpacked size of a compressed entry).
    virtual uint64_t GetSize() = 0;
    // The pack entry's attribute word; 0 for a loose file.
    virtual uint32_t GetAttribute() = 0;
    virtual FileHandleValue GetHandle() = 0;

protected:
    ~IFile() = default;
};

struct IStreamFile : IFile {
    // Level 0 to 15 sets the refill weight to level + 1; other levels are refused.
    virtual bool SetPriority(int level) = 0;
    // Bytes buffered ahead of the read position, at most the bytes left in the file.
    virtual uint32_t GetAvailable() = 0;

protected:
    ~IStreamFile() = default;
};
