/*
 * Adapts an engine stream file to the media byte stream the movie reader reads. Reads and seeks go
 * to the file, the size is the one taken at construction, and writing is not offered.
 */
#include "GameEngine/media/movie/wmStream.h"

wmStream::wmStream(IStreamFile* file) : m_size(file ? file->GetSize() : 0) { m_file.Assign(file); }

MediaResult wmStream::Read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    uint32_t got = (m_file && buffer) ? m_file->Read(buffer, count) : 0;
    if (bytesRead) *bytesRead = got;
    return kMediaOk;
}

MediaResult wmStream::Write(const void*, uint32_t, uint32_t*) { return kMediaNotImplemented; }

MediaResult wmStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
    if (!m_file) return kMediaFail;
    int64_t base;
    switch (origin) {
        case kStreamSeekSet: base = 0; break;
        case kStreamSeekCur: base = static_cast<int64_t>(m_file->Tell()); break;
        case kStreamSeekEnd: base = static_cast<int64_t>(m_size); break;
        default: return kMediaInvalidArg;
    }
    // Checked without overflow: the target must lie within 0 .. size.
    if (offset < -base || offset > static_cast<int64_t>(m_size) - base) return kMediaInvalidArg;
    // Example: with size 1000 and position 400, kStreamSeekCur with offset 700 is refused because
    // it exceeds 600, while offset -400 gives target 0.
    const uint64_t target = static_cast<uint64_t>(base + offset);
    if (!m_file->Seek(target)) return kMediaFail;
    if (newPosition) *newPosition = target;
    return kMediaOk;
}

MediaResult wmStream::Stat(MediaStreamStat* out, uint32_t flags) {
    // Only the no-name request is served, and the result is zeroed first so that fields left unset
    // stay 0.
    if (!out || flags != kStreamStatNoName) return kMediaInvalidArg;
    *out = MediaStreamStat{};
    out->type = kStreamTypeStream;
    out->size = m_size;
    return kMediaOk;
}
