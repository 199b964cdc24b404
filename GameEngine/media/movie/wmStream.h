#pragma once
// The byte stream through which the movie reader reads an engine stream file.

#include <cstdint>

#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "common/InterfaceBase.h"
#include "platform/video/IMediaByteStream.h"

class wmStream final : public InterfaceBase<IMediaByteStream> {
public:
    // References the file; its size is taken once, here.
    explicit wmStream(IStreamFile* file);

    // Reads through the file; a short read (end of file) shows only in the count.
    MediaResult Read(void* buffer, uint32_t count, uint32_t* bytesRead) override;
    MediaResult Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) override;
    // Targets from 0 to the file size (the end included) are allowed; others, and a
    // file that will not move, fail and leave the position alone.
    MediaResult Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
    MediaResult Stat(MediaStreamStat* out, uint32_t flags) override;

private:
    ~wmStream() override = default;

    IFaceHolder<IStreamFile> m_file;
    uint64_t m_size;
};
