#pragma once
// An open game file read whole through its reader: a raw entry or loose file is
// read on demand; a "DFLT" one is inflated into memory once when it opens.
// Operations are serialised by the file's lock, so one file may be shared
// between threads (its position is shared as well).

#include <cstdint>
#include <memory>
#include <vector>

#include "GameEngine/frame/files/FileReader.h"
#include "common/IFile.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

class UsuallyFile : public InterfaceBase<IFile> {
public:
    explicit UsuallyFile(std::unique_ptr<FileReader> reader);

    // Opens the reader and inflates a compressed entry; false when it cannot open.
    bool Open();

    const char16_t* GetName() override;
    uint32_t Read(void* buffer, uint32_t size) override;
    bool Seek(uint64_t position) override;
    bool SeekRelative(int64_t delta) override;
    uint64_t Tell() override;
    uint64_t GetSize() override;
    uint32_t GetAttribute() override;
    FileHandleValue GetHandle() override;

    bool IsInflated() const { return m_inflated; }

protected:
    ~UsuallyFile() override = default;

private:
    bool Inflate();

    CriticalSection m_lock;
    uint64_t m_size = 0;
    bool m_inflated = false;
    std::vector<uint8_t> m_memory;
    uint64_t m_memoryPosition = 0;
    std::unique_ptr<FileReader> m_reader;
};
