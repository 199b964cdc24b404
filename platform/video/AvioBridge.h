#pragma once
// An FFmpeg I/O context that reads a movie through an IMediaByteStream.

#include "common/IFaceHolder.h"
#include "platform/video/IMediaByteStream.h"

struct AVIOContext;

class AvioBridge {
public:
    AvioBridge() = default;
    ~AvioBridge() { Close(); }
    AvioBridge(const AvioBridge&) = delete;
    AvioBridge& operator=(const AvioBridge&) = delete;

    // References the stream; false when memory runs out.
    bool Open(IMediaByteStream* stream);
    void Close();
    AVIOContext* Context() const { return m_ctx; }

private:
    static int ReadPacket(void* opaque, unsigned char* buf, int size);
    static int64_t SeekTo(void* opaque, int64_t offset, int whence);

    IFaceHolder<IMediaByteStream> m_stream;
    AVIOContext* m_ctx = nullptr;
};
