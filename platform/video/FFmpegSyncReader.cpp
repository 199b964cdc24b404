/*
 * Implements the synchronous movie reader on FFmpeg. OpenStream opens an ASF container over the
 * caller's byte stream through AvioBridge, takes the duration from the header and picks the first
 * video stream that is not a cover picture. OpenVideoDecoder then sets up the decoder, the output
 * layout and the buffer pool for that stream. GetNextSample returns the ready list first;
 * otherwise it asks the decoder for a frame, and calls FeedDecoder for another packet or the drain
 * request whenever the decoder wants input. Each frame passes through TakeFrame, which assigns
 * times and applies the range filter that SetRange sets up, and then through Deliver, which
 * converts it into a pooled buffer.
 */
#include "platform/video/FFmpegSyncReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace {
// The interface's time unit is one tick per 1/10,000,000 second. For example, pts 90 in a 1/1000
// time base rescales to 900,000 ticks, which is 90 ms.
constexpr AVRational kHundredNs = {1, 10000000};
// Decoded frames kept for the caller and the queue ahead of it, plus one in hand.
constexpr size_t kPooledFrames = 10;

// The video codecs a movie file may carry.
bool IsMovieCodec(AVCodecID id) {
    // Only these codec IDs are looked up as decoders. For any other video codec, OpenVideoDecoder
    // returns kMediaUnsupported, so the movie opens without video.
    switch (id) {
        case AV_CODEC_ID_WMV1:
        case AV_CODEC_ID_WMV2:
        case AV_CODEC_ID_WMV3:
        case AV_CODEC_ID_WMV3IMAGE:
        case AV_CODEC_ID_VC1:
        case AV_CODEC_ID_VC1IMAGE:
        case AV_CODEC_ID_MSMPEG4V1:
        case AV_CODEC_ID_MSMPEG4V2:
        case AV_CODEC_ID_MSMPEG4V3: return true;
        default: return false;
    }
}

int64_t ToHundredNs(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, kHundredNs); }

// Gives the frame's packet duration in the stream time base, using whichever field the libavutil
// headers in use provide. Zero or less means unknown, and TakeFrame then falls back to the average
// frame rate.
int64_t FramePacketDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}
}  // namespace

// The log level is lowered only once per process, even when readers are created from several
// threads.
IVideoSyncReader* CreateVideoSyncReader() {
    // Bad movies are reported through results; the library's own chatter stays quiet.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    // The nothrow form makes an allocation failure return null, as the interface promises, rather
    // than throw.
    IVideoSyncReader* reader = new (std::nothrow) FFmpegSyncReader();
    if (reader) reader->AddRef();
    return reader;
}

FFmpegSyncReader::~FFmpegSyncReader() { Close(); }

MediaResult FFmpegSyncReader::SetOutputFormat(VideoPixelFormat format) {
    // None is accepted and means no video. Any other format must have a nonzero pixel size. The
    // choice takes effect only at the next OpenStream, because OpenVideoDecoder is what copies
    // m_wanted into m_info.
    if (format != VideoPixelFormat::None && VideoBytesPerPixel(format) == 0) return kMediaInvalidArg;
    m_wanted = format;
    return kMediaOk;
}

MediaResult FFmpegSyncReader::OpenStream(IMediaByteStream* stream) {
    // Closing first lets a reopen drop the previous movie, its decoder and any queued buffers.
    Close();
    if (!stream) return kMediaInvalidArg;
    if (!m_io.Open(stream)) return kMediaFail;
    m_fmt = avformat_alloc_context();
    if (!m_fmt) {
        Close();
        return kMediaFail;
    }
    // The format context reads through the bridge's I/O context. With AVFMT_FLAG_CUSTOM_IO set,
    // avformat_close_input leaves that context alone, and m_io.Close frees it instead.
    m_fmt->pb = m_io.Context();
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The container is forced to ASF rather than probed, so a file in any other container fails
    // here with kMediaUnsupported.
    const AVInputFormat* asf = av_find_input_format("asf");
    if (!asf || avformat_open_input(&m_fmt, nullptr, asf, nullptr) < 0) {
        m_fmt = nullptr;  // freed by the failed open
        Close();
        return kMediaUnsupported;
    }

    // The movie's length is in its header; without one the movie does not open.
    int64_t duration = -1;
    // The first stream with a known, non-negative duration wins, rescaled from its own time base.
    // Failing that, the container's duration in AV_TIME_BASE microseconds is used: 5,000,000 µs
    // becomes 50,000,000 ticks.
    for (unsigned i = 0; i < m_fmt->nb_streams && duration < 0; ++i) {
        const AVStream* st = m_fmt->streams[i];
        if (st->duration != AV_NOPTS_VALUE && st->duration >= 0) duration = ToHundredNs(st->duration, st->time_base);
    }
    if (duration < 0 && m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration >= 0)
        duration = av_rescale_q(m_fmt->duration, AVRational{1, AV_TIME_BASE}, kHundredNs);
    if (duration < 0) {
        Close();
        return kMediaUnsupported;
    }
    m_duration = static_cast<uint64_t>(duration);

    // Only the first video stream that is not an attached picture is kept. Every other stream gets
    // AVDISCARD_ALL, so the demuxer skips its packets.
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
        AVStream* st = m_fmt->streams[i];
        if (m_streamIndex < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_streamIndex = static_cast<int>(i);
        else
            st->discard = AVDISCARD_ALL;
    }
    // Without a decodable video stream in the wanted format the movie still opens,
    // but has no video format and no samples.
    if (m_streamIndex >= 0 && (m_wanted == VideoPixelFormat::None || !MediaSucceeded(OpenVideoDecoder()))) {
        // The chosen stream is also discarded, so that its packets are no longer demuxed once
        // video is off.
        m_fmt->streams[m_streamIndex]->discard = AVDISCARD_ALL;
        m_streamIndex = -1;
    }
    // Clearing the read state here means every freshly opened movie starts with no held frame, no
    // end flags and no range filter.
    ResetReadState();
    return kMediaOk;
}

// Only called from OpenStream with a valid m_streamIndex. Anything allocated before a failure
// stays in the members until Close frees it.
MediaResult FFmpegSyncReader::OpenVideoDecoder() {
    AVStream* st = m_fmt->streams[m_streamIndex];
    const AVCodecParameters* par = st->codecpar;
    if (!IsMovieCodec(par->codec_id)) return kMediaUnsupported;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return kMediaUnsupported;
    m_dec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_held = av_frame_alloc();
    if (!m_dec || !m_packet || !m_frame || !m_held) return kMediaFail;
    if (avcodec_parameters_to_context(m_dec, par) < 0) return kMediaUnsupported;
    m_dec->thread_count = 1;
    // The packet time base is handed to the decoder so that frame timestamps come back in the
    // stream's own units, which is the base TakeFrame rescales from.
    m_dec->pkt_timebase = st->time_base;
    if (avcodec_open2(m_dec, codec, nullptr) < 0) return kMediaUnsupported;
    // Dimensions are checked only after avcodec_open2, once the decoder has set them. A side of 0
    // or above kMaxSide refuses the video: 4096 passes, 4097 does not.
    if (m_dec->width <= 0 || m_dec->height <= 0 || m_dec->width > static_cast<int>(kMaxSide) ||
        m_dec->height > static_cast<int>(kMaxSide))
        return kMediaUnsupported;

    // A 321x240 YUY2 output, for example, pads rows to 322 pixels (644 bytes) for a frame of
    // 154,560 bytes. The pool's buffers are sized from that frameBytes value.
    m_info.format = m_wanted;
    m_info.width = static_cast<uint32_t>(m_dec->width);
    m_info.height = static_cast<uint32_t>(m_dec->height);
    m_info.bytesPerPixel = VideoBytesPerPixel(m_wanted);
    m_info.rowBytes = VideoRowBytes(m_wanted, m_info.width);
    m_info.bottomUp = VideoIsBottomUp(m_wanted);
    m_converter.SetOutput(m_info);
    m_pool = FrameBufferPool::Create(m_info.frameBytes(), kPooledFrames);
    // Frame times are measured from this stream start, so the first frame sits at 0. A stream
    // without a start time counts from 0.
    m_startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return kMediaOk;
}

// Can be called at any time, including repeatedly. It returns kMediaNotOpen when nothing was open,
// which the destructor and OpenStream simply ignore.
MediaResult FFmpegSyncReader::Close() {
    const bool wasOpen = m_fmt != nullptr;
    ClearReady();
    av_frame_free(&m_held);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_dec);
    if (m_fmt) avformat_close_input(&m_fmt);  // the custom I/O context stays ours
    // The bridge is closed only after the format context that reads through it is gone.
    m_io.Close();
    m_pool.reset();
    m_streamIndex = -1;
    m_duration = 0;
    m_info = VideoFormatInfo{};
    m_hasHeld = false;
    return wasOpen ? kMediaOk : kMediaNotOpen;
}

MediaResult FFmpegSyncReader::GetDuration(uint64_t* duration) {
    if (!m_fmt) return kMediaNotOpen;
    // A null out-pointer is allowed; the call then only reports whether a movie is open.
    if (duration) *duration = m_duration;
    return kMediaOk;
}

MediaResult FFmpegSyncReader::GetVideoFormat(VideoFormatInfo* info) {
    if (!m_fmt) return kMediaNotOpen;
    if (m_streamIndex < 0) return kMediaUnsupported;
    if (info) *info = m_info;
    return kMediaOk;
}

// Drops everything tied to the current read position: queued buffers, the held frame, the end
// flags and the range filter. Stale frames therefore never mix with those after an open or a seek.
void FFmpegSyncReader::ResetReadState() {
    ClearReady();
    if (m_held) av_frame_unref(m_held);
    m_hasHeld = false;
    m_fileEnd = false;
    m_decoderEnd = false;
    m_rangeStart = 0;
    m_filtering = false;
    m_nextTime = 0;
}

MediaResult FFmpegSyncReader::SetRange(int64_t start) {
    if (!m_fmt) return kMediaNotOpen;
    if (m_streamIndex < 0) return kMediaOk;
    // Negative starts clamp to 0. Example: start 20,000,000 (2 s) in a 1/1000 base with m_startPts
    // 100 rescales to 2000, so the seek targets ts 2100.
    if (start < 0) start = 0;
    const AVStream* st = m_fmt->streams[m_streamIndex];
    const int64_t ts = m_startPts + av_rescale_q(start, kHundredNs, st->time_base);
    // Back to the key frame at or before the start; the frames before the start are
    // decoded (they build the picture) but not delivered.
    if (av_seek_frame(m_fmt, m_streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_fmt, m_streamIndex, INT64_MIN, ts, ts, 0) < 0)
        return kMediaFail;
    // Flushing drops frames the decoder still held from before the seek, so they cannot come out
    // after it.
    avcodec_flush_buffers(m_dec);
    ResetReadState();
    m_rangeStart = start;
    // Filtering is needed only for a start above 0, since no frame lies before 0.
    m_filtering = start > 0;
    m_nextTime = start;
    return kMediaOk;
}

MediaResult FFmpegSyncReader::GetNextSample(VideoSample* sample) {
    if (!sample) return kMediaInvalidArg;
    *sample = VideoSample{};
    if (!m_fmt) return kMediaNotOpen;
    if (m_streamIndex < 0) return kMediaNoMoreSamples;
    // Each pass tries, in order: the ready list, then decoder output, then the drained state, then
    // new input from FeedDecoder.
    for (;;) {
        if (!m_ready.empty()) {
            const Ready& r = m_ready.front();
            *sample = VideoSample{r.buffer, r.time, r.duration, r.flags};
            m_ready.pop_front();
            return kMediaOk;
        }
        // m_decoderEnd is set only once the decoder has been drained or has refused more input.
        // From then on, an empty ready list means no more samples until SetRange.
        if (m_decoderEnd) return kMediaNoMoreSamples;
        int r = avcodec_receive_frame(m_dec, m_frame);
        if (r >= 0) {
            MediaResult taken = TakeFrame(m_frame);
            av_frame_unref(m_frame);
            if (!MediaSucceeded(taken)) return taken;
            continue;
        }
        if (r == AVERROR_EOF) {
            // Drained: a frame held back before the range start is the last one.
            m_decoderEnd = true;
            // If every remaining frame lay before the range start, the last one was held back. It
            // is delivered now, so the range still gets a picture.
            if (m_hasHeld) {
                m_hasHeld = false;
                MediaResult d = Deliver(m_held, m_heldTime, m_heldDuration);
                av_frame_unref(m_held);
                if (!MediaSucceeded(d)) return d;
            }
            continue;
        }
        // Any other decoder error reports kMediaCorrupt. The next call picks up from the same
        // decoder state.
        if (r != AVERROR(EAGAIN)) return kMediaCorrupt;
        MediaResult fed = FeedDecoder();
        if (!MediaSucceeded(fed)) return fed;
    }
}

// Reached only when the decoder answered EAGAIN.
MediaResult FFmpegSyncReader::FeedDecoder() {
    if (m_fileEnd) {
        // The drain request is in, yet the decoder asks for more: nothing is left.
        m_decoderEnd = true;
        return kMediaOk;
    }
    for (;;) {
        int r = av_read_frame(m_fmt, m_packet);
        if (r == AVERROR_EOF) {
            // Drain the decoder so its last frames come out.
            m_fileEnd = true;
            // If the drain request is refused, the end is marked at once, so GetNextSample stops
            // instead of looping.
            if (avcodec_send_packet(m_dec, nullptr) < 0) m_decoderEnd = true;
            return kMediaOk;
        }
        if (r < 0) return kMediaCorrupt;
        // Packets of other streams are skipped inside the loop, so one call feeds at most one
        // video packet.
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet);
            continue;
        }
        r = avcodec_send_packet(m_dec, m_packet);
        av_packet_unref(m_packet);
        if (r < 0 && r != AVERROR(EAGAIN)) return kMediaCorrupt;
        return kMediaOk;
    }
}

// A frame's time is its best-effort timestamp minus the stream start, rescaled to ticks; without
// one it takes m_nextTime, the previous frame's end. Its duration is the packet duration if known,
// else one frame at the average rate (25/1 gives 400,000 ticks), else 0.
MediaResult FFmpegSyncReader::TakeFrame(AVFrame* frame) {
    const AVStream* st = m_fmt->streams[m_streamIndex];
    int64_t time = m_nextTime;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        time = ToHundredNs(frame->best_effort_timestamp - m_startPts, st->time_base);
    int64_t duration = 0;
    if (FramePacketDuration(frame) > 0) {
        duration = ToHundredNs(FramePacketDuration(frame), st->time_base);
    } else if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) {
        duration = av_rescale_q(1, av_inv_q(st->avg_frame_rate), kHundredNs);
    }
    m_nextTime = time + duration;

    if (m_filtering) {
        // Example with start 1,000,000: a frame at 800,000 lasting 400,000 is held. A next frame
        // at 1,200,000 releases the held frame first, since it covers the start, and then itself.
        // A next frame at exactly 1,000,000 drops the held one instead.
        if (time < m_rangeStart) {
            // Keep only the latest frame before the start: it is shown at the start
            // unless the next frame begins exactly there.
            av_frame_unref(m_held);
            av_frame_move_ref(m_held, frame);
            m_hasHeld = true;
            m_heldTime = time;
            m_heldDuration = duration;
            return kMediaOk;
        }
        m_filtering = false;
        if (m_hasHeld) {
            m_hasHeld = false;
            MediaResult d = kMediaOk;
            if (time > m_rangeStart) d = Deliver(m_held, m_heldTime, m_heldDuration);
            av_frame_unref(m_held);
            if (!MediaSucceeded(d)) return d;
        }
    }
    return Deliver(frame, time, duration);
}

MediaResult FFmpegSyncReader::Deliver(AVFrame* frame, int64_t time, int64_t duration) {
    // A null from Acquire means memory ran out and is reported as kMediaFail. A conversion failure
    // releases the buffer back to the pool and reports kMediaCorrupt.
    IMediaBuffer* buffer = m_pool->Acquire();
    if (!buffer) return kMediaFail;
    uint8_t* data = nullptr;
    buffer->GetBuffer(&data, nullptr);
    if (!m_converter.Convert(frame, data)) {
        buffer->Release();
        return kMediaCorrupt;
    }
    // The clean-point flag is copied from the decoder's key_frame mark.
    m_ready.push_back(Ready{buffer, time, duration, frame->key_frame ? kSampleCleanPoint : 0u});
    return kMediaOk;
}

void FFmpegSyncReader::ClearReady() {
    // Releasing each queued reference returns its storage to the pool.
    for (Ready& r : m_ready) r.buffer->Release();
    m_ready.clear();
}
