#pragma once
// The byte source of the file-reader decoder: one logical file that can be opened
// again after Close. The engine's file reader is adapted to it; tests feed memory.

#include <cstdint>
#include <memory>

#include "common/IFaceHolder.h"
#include "common/IFile.h"

class SoundFileReader {
public:
    virtual ~SoundFileReader() = default;
    virtual bool Open() = 0;
    virtual uint64_t Read(void* buffer, uint64_t size) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() = 0;
    // Logical size in bytes.
    virtual uint64_t GetSize() = 0;
    virtual void Close() = 0;
};

// A reader over an open engine file (it keeps a reference); Open rewinds it.
class FileSoundReader : public SoundFileReader {
public:
    explicit FileSoundReader(IFile* file) { m_file.Assign(file); }
    bool Open() override { return m_file && m_file->Seek(0); }
    uint64_t Read(void* buffer, uint64_t size) override;
    bool Seek(uint64_t position) override { return m_file && m_file->Seek(position); }
    uint64_t Tell() override { return m_file ? m_file->Tell() : 0; }
    uint64_t GetSize() override { return m_file ? m_file->GetSize() : 0; }
    void Close() override {}

private:
    IFaceHolder<IFile> m_file;
};
