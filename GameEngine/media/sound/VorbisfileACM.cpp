/*
 * Decodes an Ogg Vorbis file with libvorbisfile under the shared decoder base. Open takes the
 * reader and starts the decoder thread. On that thread, OpenFile routes the library's I/O through
 * static callbacks that get this object as their source, DecodeBlock fills one block of 16-bit
 * PCM, and SeekTo and Reopen move within or restart the stream.
 */
#include "GameEngine/media/sound/VorbisfileACM.h"

#include <algorithm>

#include "GameEngine/media/sound/PcmConvert.h"

namespace {
constexpr int kReadFrames = 4096;
}

VorbisfileACM::~VorbisfileACM() { Shutdown(); }

bool VorbisfileACM::Open(SoundFileReader* reader) {
    // Owned from the start, so every false return destroys the reader.
    std::unique_ptr<SoundFileReader> owned(reader);
    CriticalSectionLock lock(m_lock);
    if (HasStarted() || !owned) return false;
    m_reader = std::move(owned);
    if (!StartDecoding()) {
        m_reader.reset();
        return false;
    }
    return true;
}

size_t VorbisfileACM::ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    auto* self = static_cast<VorbisfileACM*>(source);
    // Returns whole items: bytes read divided by size, so a short read drops a partial item from
    // the count.
    if (!self->m_reader || size == 0) return 0;
    return static_cast<size_t>(self->m_reader->Read(buffer, static_cast<uint64_t>(size) * count) / size);
}

int VorbisfileACM::SeekCallback(void* source, ogg_int64_t offset, int origin) {
    auto* self = static_cast<VorbisfileACM*>(source);
    if (!self->m_reader) return -1;
    int64_t base;
    // Origins 0, 1 and 2 follow the stdio SEEK_SET, SEEK_CUR and SEEK_END order.
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = static_cast<int64_t>(self->m_reader->Tell()); break;
        case 2: base = static_cast<int64_t>(self->m_reader->GetSize()); break;
        default: return -1;
    }
    const int64_t position = base + offset;
    if (position < 0) return -1;
    return self->m_reader->Seek(static_cast<uint64_t>(position)) ? 0 : -1;
}

long VorbisfileACM::TellCallback(void* source) {
    auto* self = static_cast<VorbisfileACM*>(source);
    return self->m_reader ? static_cast<long>(self->m_reader->Tell()) : -1;
}

int VorbisfileACM::CloseCallback(void* source) {
    auto* self = static_cast<VorbisfileACM*>(source);
    if (!self->m_reader) return -1;
    self->m_reader->Close();
    return 0;
}

bool VorbisfileACM::OpenFile() {
    if (!m_reader) return false;
    // A reader that fails to open is dropped, so later Reopen calls fail at once.
    if (!m_reader->Open()) {
        m_reader.reset();
        return false;
    }
    const ov_callbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
    if (ov_open_callbacks(this, &m_vf, nullptr, 0, callbacks) != 0) {
        m_reader->Close();
        return false;
    }
    // Set before the format checks so that CloseCodec clears the library state when they reject
    // the stream.
    m_vfOpen = true;
    const vorbis_info* info = ov_info(&m_vf, -1);
    if (!info || !FormatIsPlayable(info->channels, info->rate) ||
        !AcceptFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate))) {
        CloseCodec();
        return false;
    }
    // Seconds times 24, the scale SeekTo divides by: 2.5 s gives 60.
    SetLength(ov_time_total(&m_vf, -1) * 24.0);
    m_leftCount = 0;
    SetEnded(false);
    return true;
}

void VorbisfileACM::CloseCodec() {
    if (m_vfOpen) ov_clear(&m_vf);
    m_vfOpen = false;
    m_leftCount = 0;
    m_left = nullptr;
}

bool VorbisfileACM::Reopen() {
    CloseCodec();
    // FileSoundReader's Open seeks to byte 0, so with that reader the new pass starts from the
    // top.
    return OpenFile();
}

int64_t VorbisfileACM::ClampSeek(int64_t frame) {
    // Caps the frame at one pass; negative frames pass through and SeekTo rejects them.
    return std::min(frame, LengthFrames());
}

uint32_t VorbisfileACM::DecodeBlock() {
    if (!m_vfOpen) {
        MarkEnd();
        return 0;
    }
    const uint32_t channels = m_format.channels;
    const uint32_t capacity = BlockFrames();
    uint32_t filled = 0;
    // Leftover frames from the last library read come first. They point into the library's buffer,
    // which stays valid only until the next ov_read_float call, so they must be used before
    // reading again.
    if (m_leftCount) {
        const uint32_t take = std::min(m_leftCount, capacity);
        ConvertPlanarToPcm16(m_left, channels, m_leftOffset, take, Pcm());
        filled = take;
        m_leftOffset += take;
        m_leftCount -= take;
    }
    while (filled < capacity) {
        float** pcm = nullptr;
        int link = -1;
        const long r = ov_read_float(&m_vf, &pcm, kReadFrames, &link);
        if (r == OV_HOLE) {  // a gap in the data: skipped
            NameDamage();
            continue;
        }
        if (r <= 0) {
            // The end, or damage the library cannot step over.
            if (r < 0) NameDamage();
            MarkEnd();
            break;
        }
        // A chained link with another channel count cannot go into this format.
        const vorbis_info* info = ov_info(&m_vf, link);
        if (!info || info->channels != static_cast<int>(channels)) {
            NameDamage();
            MarkEnd();
            break;
        }
        const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(r), capacity - filled);
        ConvertPlanarToPcm16(pcm, channels, 0, take, Pcm() + static_cast<size_t>(filled) * channels);
        filled += take;
        // Example: 1000 frames of room and r = 4096 keep 3096 frames, from offset 1000, for the
        // next block.
        if (static_cast<uint32_t>(r) > take) {
            m_left = pcm;
            m_leftOffset = take;
            m_leftCount = static_cast<uint32_t>(r) - take;
        }
    }
    return filled;
}

void VorbisfileACM::SeekTo(int64_t frame) {
    bool moved = false;
    // The seek time is frame / 24 seconds; a failed or impossible seek still reaches FinishSeek,
    // which sets the seek event.
    if (m_vfOpen && ov_seekable(&m_vf) && frame >= 0 && ov_time_seek(&m_vf, static_cast<double>(frame) / 24.0) == 0) {
        moved = true;
        m_leftCount = 0;
        SetEnded(false);
    }
    FinishSeek(moved);
}
