/*
 * Bridges an IMediaByteStream into libavformat's custom I/O. Open allocates a 64 KiB buffer and a
 * read-only AVIO context that passes this object to the read and seek callbacks, which forward to
 * the stream. Close frees the context and its buffer and drops the stream. Open calls Close first,
 * so reopening replaces any earlier context.
 */
#include "platform/video/AvioBridge.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstdio>

namespace {
constexpr int kBufferBytes = 64 * 1024;
}  // namespace

bool AvioBridge::Open(IMediaByteStream* stream) {
    Close();
    if (!stream) return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return false;
    // A write flag of 0 and no write callback make the context read-only.
    m_ctx = avio_alloc_context(buffer, kBufferBytes, 0, this, &AvioBridge::ReadPacket, nullptr, &AvioBridge::SeekTo);
    if (!m_ctx) {
        av_free(buffer);
        return false;
    }
    m_stream.Assign(stream);
    return true;
}

void AvioBridge::Close() {
    if (m_ctx) {
        // The buffer is freed through the context because libavformat may have replaced the one
        // passed in.
        av_freep(&m_ctx->buffer);
        avio_context_free(&m_ctx);
    }
    m_stream.Reset();
}

int AvioBridge::ReadPacket(void* opaque, unsigned char* buf, int size) {
    auto* self = static_cast<AvioBridge*>(opaque);
    if (size <= 0) return 0;
    uint32_t got = 0;
    MediaResult r = self->m_stream->Read(buf, static_cast<uint32_t>(size), &got);
    if (!MediaSucceeded(r)) return AVERROR(EIO);
    // A successful read of zero bytes is reported as end of file.
    if (got == 0) return AVERROR_EOF;
    return static_cast<int>(got);
}

int64_t AvioBridge::SeekTo(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<AvioBridge*>(opaque);
    // With AVSEEK_SIZE, libavformat asks for the stream size, not for a move.
    if (whence & AVSEEK_SIZE) {
        MediaStreamStat st{};
        if (!MediaSucceeded(self->m_stream->Stat(&st, kStreamStatNoName))) return AVERROR(ENOSYS);
        return static_cast<int64_t>(st.size);
    }
    uint32_t origin;
    // The force flag is masked off before the origin is chosen.
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: origin = kStreamSeekSet; break;
        case SEEK_CUR: origin = kStreamSeekCur; break;
        case SEEK_END: origin = kStreamSeekEnd; break;
        default: return AVERROR(EINVAL);
    }
    uint64_t pos = 0;
    if (!MediaSucceeded(self->m_stream->Seek(offset, origin, &pos))) return AVERROR(EIO);
    return static_cast<int64_t>(pos);
}
