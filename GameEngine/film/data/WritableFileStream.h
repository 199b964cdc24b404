#pragma once
// The byte stream of saved data over an open writable file on disk.

#include "GameEngine/film/data/ByteStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "common/InterfaceBase.h"

namespace FILM {

class WritableFileStream : public InterfaceBase<IByteStream> {
public:
    // Holds a reference to file while the stream lives.
    explicit WritableFileStream(WritableFile* file);

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;

protected:
    ~WritableFileStream() override;

private:
    WritableFile* m_file;
};

}  // namespace FILM
