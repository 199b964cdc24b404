/*
 * Decodes one Ogg Vorbis logical stream into blocks of 16-bit PCM. OpenStage opens the codec,
 * scans the pages to the end for the length, and opens it again. OpenCodec always restarts from
 * byte 0 of the stream. m_stage records how far the libogg and libvorbis structures are set up, so
 * that CloseCodec clears exactly those. DecodeBlock drains synthesized samples, then packets, then
 * pages, then stream bytes, and SeekTo reopens the codec and skips whole pages.
 */
#include "GameEngine/media/sound/OggVorbisACM.h"

#include <algorithm>

#include "GameEngine/media/sound/PcmConvert.h"

namespace {
constexpr uint32_t kReadChunk = 16384;
}

OggVorbisACM::~OggVorbisACM() { Shutdown(); }

bool OggVorbisACM::Open(IStreamFile* stream) {
    CriticalSectionLock lock(m_lock);
    // Refused for a null stream or once HasStarted reports true; a failed start drops the stream
    // reference again.
    if (HasStarted() || !stream) return false;
    m_stream.Assign(stream);
    if (!StartDecoding()) {
        m_stream.Reset();
        return false;
    }
    return true;
}

bool OggVorbisACM::ReadMore() {
    // Asks the sync layer for room for 16384 bytes and fills it from the stream; false when there
    // is no room or stream, or the read returned nothing.
    char* buffer = ogg_sync_buffer(&m_sync, kReadChunk);
    if (!buffer || !m_stream) return false;
    const uint32_t n = m_stream->Read(buffer, kReadChunk);
    ogg_sync_wrote(&m_sync, static_cast<long>(n));
    return n > 0;
}

void OggVorbisACM::CloseCodec() {
    // Clears in the reverse order of OpenCodec's setup, so a partly opened codec is torn down
    // without touching uninitialized state; at stage 0 nothing happens.
    if (m_stage >= 3) {
        vorbis_block_clear(&m_vb);
        vorbis_dsp_clear(&m_vd);
    }
    if (m_stage >= 2) {
        vorbis_comment_clear(&m_vc);
        vorbis_info_clear(&m_vi);
        ogg_stream_clear(&m_os);
    }
    if (m_stage >= 1) ogg_sync_clear(&m_sync);
    m_stage = 0;
    m_pcmPending = false;
}

bool OggVorbisACM::OpenCodec() {
    CloseCodec();
    // Every open starts from the first byte, which both the length scan and each seek rely on.
    if (!m_stream || !m_stream->Seek(0)) return false;
    ogg_sync_init(&m_sync);
    m_stage = 1;
    auto fail = [this] {
        CloseCodec();
        return false;
    };
    ReadMore();
    if (ogg_sync_pageout(&m_sync, &m_page) != 1) return fail();
    // The first page's serial selects the logical stream; IsOwnPage then ignores pages of any
    // other serial.
    m_serial = ogg_page_serialno(&m_page);
    ogg_stream_init(&m_os, m_serial);
    vorbis_info_init(&m_vi);
    vorbis_comment_init(&m_vc);
    m_stage = 2;
    if (ogg_stream_pagein(&m_os, &m_page) < 0) return fail();
    if (ogg_stream_packetout(&m_os, &m_packet) != 1) return fail();
    if (vorbis_synthesis_headerin(&m_vi, &m_vc, &m_packet) < 0) return fail();
    // The first packet was the identification header; Vorbis needs two more header packets before
    // synthesis can start.
    for (int headers = 0; headers < 2;) {
        const int r = ogg_stream_packetout(&m_os, &m_packet);
        if (r == 1) {
            if (vorbis_synthesis_headerin(&m_vi, &m_vc, &m_packet) < 0) return fail();
            ++headers;
            continue;
        }
        if (r < 0) return fail();  // a gap inside the headers
        const int p = ogg_sync_pageout(&m_sync, &m_page);
        if (p == 1) {
            if (IsOwnPage()) ogg_stream_pagein(&m_os, &m_page);
            continue;
        }
        // Bytes that are not a page are skipped and searched again; 0 means more bytes are needed,
        // and running out of bytes fails the open.
        if (p < 0) continue;
        if (!ReadMore()) return fail();
    }
    if (!FormatIsPlayable(m_vi.channels, m_vi.rate)) return fail();
    if (!AcceptFormat(static_cast<uint16_t>(m_vi.channels), static_cast<uint32_t>(m_vi.rate))) return fail();
    if (vorbis_synthesis_init(&m_vd, &m_vi) != 0) return fail();
    vorbis_block_init(&m_vd, &m_vb);
    m_stage = 3;
    m_lastPageEos = false;
    SetEnded(false);
    return true;
}

double OggVorbisACM::ScanLength() {
    // The last granule position of this stream; a stream whose bytes run out
    // before its last page counts up to the last page that arrived.
    double seconds = 0;
    for (;;) {
        const long r = ogg_sync_pageseek(&m_sync, &m_page);
        if (r > 0) {
            if (!IsOwnPage()) continue;
            const ogg_int64_t granule = ogg_page_granulepos(&m_page);
            if (granule >= 0) seconds = vorbis_granule_time(&m_vd, granule);
            if (ogg_page_eos(&m_page)) break;
            continue;
        }
        if (r < 0) continue;
        if (!ReadMore()) break;
    }
    // The length is the seconds times 24, the same scale that SeekTo compares frames against.
    return seconds * 24.0;
}

bool OggVorbisACM::OpenStage() {
    if (OpenCodec()) {
        // The scan reads to the end of the stream, so the codec is closed and opened again to
        // decode from the first audio page.
        SetLength(ScanLength());
        CloseCodec();
    }
    return OpenCodec();
}

uint32_t OggVorbisACM::DecodeBlock() {
    if (m_stage < 3) {
        MarkEnd();
        return 0;
    }
    const uint32_t channels = m_format.channels;
    const uint32_t capacity = BlockFrames();
    uint32_t filled = 0;
    for (;;) {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&m_vd, &pcm);
        if (available > 0) {
            // Example: capacity 1000 frames and 1500 available takes 1000 and returns a full
            // block; m_pcmPending records the 500 left inside libvorbis for the next call.
            const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(available), capacity - filled);
            ConvertPlanarToPcm16(pcm, channels, 0, take, Pcm() + static_cast<size_t>(filled) * channels);
            vorbis_synthesis_read(&m_vd, static_cast<int>(take));
            filled += take;
            if (filled == capacity) {
                m_pcmPending = static_cast<uint32_t>(available) > take;
                return filled;
            }
            continue;
        }
        m_pcmPending = false;
        // No synthesized samples are left, so the next packet is fed to synthesis.
        const int r = ogg_stream_packetout(&m_os, &m_packet);
        if (r == 1) {
            m_seekGap = false;
            // A packet that synthesis rejects is dropped and reported through NameDamage; decoding
            // goes on with the next one.
            if (vorbis_synthesis(&m_vb, &m_packet) == 0)
                vorbis_synthesis_blockin(&m_vd, &m_vb);
            else
                NameDamage();
            continue;
        }
        if (r < 0) {  // a gap: skipped
            if (!m_seekGap) NameDamage();
            m_seekGap = false;
            continue;
        }
        // After the page marked end of stream has been handed in, running out of packets is the
        // end; no further page is read.
        if (m_lastPageEos) break;
        const int p = ogg_sync_pageout(&m_sync, &m_page);
        if (p == 1) {
            if (IsOwnPage()) {
                ogg_stream_pagein(&m_os, &m_page);
                m_lastPageEos = ogg_page_eos(&m_page) != 0;
            }
            continue;
        }
        if (p < 0) {  // bytes that are no page: skipped
            NameDamage();
            continue;
        }
        if (!ReadMore()) {
            // The bytes ran out before the page that ends the stream: that is
            // the end, of a stream cut short.
            NameDamage();
            break;
        }
    }
    // A partial block, possibly of 0 frames, ends the sound; with the codec closed, a later call
    // sees stage below 3 and returns 0.
    MarkEnd();
    CloseCodec();
    return filled;
}

void OggVorbisACM::SeekTo(int64_t frame) {
    // From the start again, then over whole pages up to the one that reaches the
    // frame; decoding resumes after it.
    bool ok = OpenCodec();
    // ogg_sync_pageseek hands pages over without giving them to the stream, so the page that
    // reaches the frame is consumed too and decoding resumes with the page after it.
    if (ok && frame > 0) {
        for (;;) {
            const long r = ogg_sync_pageseek(&m_sync, &m_page);
            if (r > 0) {
                if (!IsOwnPage()) continue;
                const ogg_int64_t granule = ogg_page_granulepos(&m_page);
                // Example: frame 240 stops at the first own page whose granule time is at least 10
                // seconds.
                if (granule >= 0 && static_cast<int64_t>(vorbis_granule_time(&m_vd, granule) * 24.0) >= frame) break;
                if (ogg_page_eos(&m_page)) {
                    ok = false;
                    break;
                }
                continue;
            }
            if (r < 0) continue;
            if (!ReadMore()) {
                ok = false;
                break;
            }
        }
    }
    // Skipping pages leaves a hole in the page sequence; the flag makes DecodeBlock take the first
    // gap after a real seek as expected rather than as damage.
    m_seekGap = ok && frame > 0;
    // A failed reopen, or a stream that ends or runs out of bytes before the target, leaves the
    // decoder ended with its codec closed.
    if (!ok) {
        CriticalSectionLock lock(m_lock);
        SetEnded(true);
        CloseCodec();
    }
    FinishSeek(true);
}
