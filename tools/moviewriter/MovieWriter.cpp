/*
 * Encodes a short movie into memory. An Encoder sets FFmpeg's ASF muxer to write through a custom
 * I/O context into a MemoryFile, optionally adds a wmav2 audio stream, adds a wmv2 video stream,
 * and writes the header. It then encodes the silence, if asked, followed by every painted frame,
 * flushes the encoder and writes the trailer. EncodeWmv runs one Encoder and takes its bytes or
 * its error. PaintRgb turns packed RGB pixels into the YUV 4:2:0 planes that a painter is handed.
 */
#include "tools/moviewriter/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace moviewriter {

namespace {

// A growable in-memory file the muxer writes and seeks in (to finish its header).
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // pos may pass the end after a seek; the next Write then resizes bytes, zero-filling the gap.
    size_t pos = 0;

    // A template so it fits both the older and the const-qualified callback type.
    template <class Bytes>
    static int Write(void* opaque, Bytes data, int size) {
        auto* f = static_cast<MemoryFile*>(opaque);
        if (size <= 0) return 0;
        // Writes at pos, so a seek back to patch the header overwrites bytes in place, and a write
        // at the end appends; e.g. size 100, pos 40, 10 bytes overwrite 40..49 with no resize.
        if (f->pos + static_cast<size_t>(size) > f->bytes.size()) f->bytes.resize(f->pos + static_cast<size_t>(size));
        std::memcpy(f->bytes.data() + f->pos, data, static_cast<size_t>(size));
        f->pos += static_cast<size_t>(size);
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* f = static_cast<MemoryFile*>(opaque);
        // AVSEEK_SIZE asks only for the file's size and leaves pos where it is.
        if (whence & AVSEEK_SIZE) return static_cast<int64_t>(f->bytes.size());
        int64_t base = 0;
        // AVSEEK_FORCE is only a hint, so it is masked off before choosing the base.
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: base = static_cast<int64_t>(f->pos); break;
            case SEEK_END: base = static_cast<int64_t>(f->bytes.size()); break;
            default: return -1;
        }
        // A position past the end is allowed (Write grows the file there); a negative one is
        // refused.
        if (base + offset < 0) return -1;
        f->pos = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(f->pos);
    }
};

class Encoder {
public:
    ~Encoder() {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        avformat_free_context(m_format);
        // The I/O context's buffer is freed on its own, as FFmpeg requires; with
        // AVFMT_FLAG_CUSTOM_IO set, avformat_free_context leaves pb alone.
        if (m_io) av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }

    bool Run(const MovieRecipe& recipe, const FramePainter& paint) {
        // 4:2:0 chroma halves each dimension, so odd sizes are refused up front.
        if (recipe.width <= 0 || recipe.height <= 0 || recipe.width % 2 || recipe.height % 2 || recipe.fps <= 0)
            return Fail("bad movie size or rate");
        const AVOutputFormat* asf = av_guess_format("asf", nullptr, nullptr);
        if (!asf) return Fail("FFmpeg has no ASF muxer");
        if (avformat_alloc_output_context2(&m_format, asf, nullptr, nullptr) < 0) return Fail("no output context");
        auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
        if (!buffer) return Fail("out of memory");
        m_io = avio_alloc_context(buffer, 65536, 1, &m_file, nullptr, &MemoryFile::Write, &MemoryFile::Seek);
        // The buffer is not yet owned by an I/O context, so it is freed here.
        if (!m_io) {
            av_free(buffer);
            return Fail("no I/O context");
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;

        // The audio stream is added first, making it stream 0, and every stream must exist before
        // the header is written.
        if (recipe.silentAudio && !OpenAudio()) return false;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
        if (!codec) return Fail("FFmpeg has no wmv2 encoder");
        m_videoStream = avformat_new_stream(m_format, nullptr);
        m_video = avcodec_alloc_context3(codec);
        if (!m_videoStream || !m_video) return Fail("no video stream");
        m_video->width = recipe.width;
        m_video->height = recipe.height;
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        m_video->time_base = AVRational{1, recipe.fps};
        m_video->framerate = AVRational{recipe.fps, 1};
        // A gop of 0 or less becomes 1, so that every frame is a key frame.
        m_video->gop_size = std::max(1, recipe.gop);
        m_video->max_b_frames = 0;
        m_video->flags |= AV_CODEC_FLAG_QSCALE;
        // With QSCALE, global_quality is a fixed quantiser in lambda units; e.g. a quantiser of 40
        // is clamped to 31, giving 31 * FF_QP2LAMBDA.
        m_video->global_quality = FF_QP2LAMBDA * std::clamp(recipe.quantiser, 2, 31);
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_video, codec, nullptr) < 0) return Fail("the wmv2 encoder did not open");
        if (avcodec_parameters_from_context(m_videoStream->codecpar, m_video) < 0) return Fail("no stream parameters");
        // The muxer may change this when it writes the header, which is why Drain rescales every
        // packet.
        m_videoStream->time_base = m_video->time_base;
        if (avformat_write_header(m_format, nullptr) < 0) return Fail("the movie header was not written");

        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet) return Fail("out of memory");
        m_frame->format = m_video->pix_fmt;
        m_frame->width = recipe.width;
        m_frame->height = recipe.height;
        if (av_frame_get_buffer(m_frame, 0) < 0) return Fail("no frame buffer");

        // The silence lasts as long as the video, e.g. 12 frames at 24 fps give 0.5 s (11025
        // samples); it is all written before any video packet.
        if (recipe.silentAudio && !WriteSilence(static_cast<double>(recipe.frames) / recipe.fps)) return false;
        for (int i = 0; i < recipe.frames; ++i) {
            // The encoder may still hold a reference to the last frame's buffer; this copies it if
            // so.
            if (av_frame_make_writable(m_frame) < 0) return Fail("frame not writable");
            paint(i, FramePlanes{recipe.width, recipe.height, m_frame->data[0], m_frame->data[1], m_frame->data[2],
                                 m_frame->linesize[0], m_frame->linesize[1], m_frame->linesize[2]});
            m_frame->pts = i;
            if (avcodec_send_frame(m_video, m_frame) < 0 || !Drain(m_video, m_videoStream))
                return Fail("a frame was not encoded");
        }
        // A null frame flushes the encoder; Drain then stops at AVERROR_EOF.
        if (avcodec_send_frame(m_video, nullptr) < 0 || !Drain(m_video, m_videoStream))
            return Fail("the encoder was not flushed");
        if (av_write_trailer(m_format) < 0) return Fail("the movie index was not written");
        // Pushes the bytes still held in the 64 KiB buffer into m_file before Take moves them out.
        avio_flush(m_io);
        return true;
    }

    std::vector<uint8_t> Take() { return std::move(m_file.bytes); }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const char* what) {
        m_error = std::string("movie: ") + what;
        return false;
    }

    // Pulls every packet the encoder has ready. EAGAIN (more input needed) and EOF (flushed) both
    // end the loop successfully.
    bool Drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int r = avcodec_receive_packet(codec, m_packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Every video frame lasts one tick, so the file's length counts the last one.
            if (codec == m_video && m_packet->duration == 0) m_packet->duration = 1;
            // Packets come in the codec's ticks (one frame or one sample) and are converted to the
            // stream's time base.
            av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
            m_packet->stream_index = stream->index;
            if (av_interleaved_write_frame(m_format, m_packet) < 0) return false;
        }
    }

    bool OpenAudio() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (!codec) return Fail("FFmpeg has no wmav2 encoder");
        m_audioStream = avformat_new_stream(m_format, nullptr);
        m_audio = avcodec_alloc_context3(codec);
        if (!m_audioStream || !m_audio) return Fail("no audio stream");
        m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        // 22050 Hz mono at 32 kb/s; the time base of one sample lets pts count samples.
        m_audio->sample_rate = 22050;
        m_audio->bit_rate = 32000;
        av_channel_layout_default(&m_audio->ch_layout, 1);
        m_audio->time_base = AVRational{1, m_audio->sample_rate};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_audio, codec, nullptr) < 0) return Fail("the wmav2 encoder did not open");
        if (avcodec_parameters_from_context(m_audioStream->codecpar, m_audio) < 0) return Fail("no audio parameters");
        m_audioStream->time_base = m_audio->time_base;
        return true;
    }

    bool WriteSilence(double seconds) {
        AVFrame* a = av_frame_alloc();
        if (!a) return Fail("out of memory");
        a->format = m_audio->sample_fmt;
        a->nb_samples = m_audio->frame_size;
        av_channel_layout_copy(&a->ch_layout, &m_audio->ch_layout);
        bool ok = av_frame_get_buffer(a, 0) >= 0;
        // Truncates total, and the loop sends whole frames; with frames of 2048 samples, 11025
        // samples become six frames (12288 samples).
        const int64_t total = static_cast<int64_t>(seconds * m_audio->sample_rate);
        for (int64_t done = 0; ok && done < total; done += a->nb_samples) {
            ok = av_frame_make_writable(a) >= 0;
            if (!ok) break;
            // Mono planar float has one plane, so data[0] is the only one cleared.
            std::memset(a->data[0], 0, static_cast<size_t>(a->nb_samples) * sizeof(float));
            a->pts = done;
            ok = avcodec_send_frame(m_audio, a) >= 0 && Drain(m_audio, m_audioStream);
        }
        av_frame_free(&a);
        // Any earlier failure leaves ok false, so the flush is skipped.
        ok = ok && avcodec_send_frame(m_audio, nullptr) >= 0 && Drain(m_audio, m_audioStream);
        // Fail returns false, so a failure yields false with the message set.
        return ok || Fail("the silent sound was not encoded");
    }

    std::string m_error;
    MemoryFile m_file;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

}  // namespace

// Uses integer BT.601 limited-range formulas, e.g. white (255,255,255) gives Y =
// ((220*255+128)>>8)+16 = 235 and U = V = 128.
void PaintRgb(const uint32_t* pixels, int pitch, const FramePlanes& planes) {
    for (int y = 0; y < planes.height; ++y) {
        uint8_t* row = planes.y + static_cast<ptrdiff_t>(y) * planes.yPitch;
        for (int x = 0; x < planes.width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * pitch + x];
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            row[x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // Each chroma sample averages its 2x2 block; at an odd right or bottom edge the block is cut
    // to the pixels inside.
    for (int y = 0; y < (planes.height + 1) / 2; ++y) {
        uint8_t* u = planes.u + static_cast<ptrdiff_t>(y) * planes.uPitch;
        uint8_t* v = planes.v + static_cast<ptrdiff_t>(y) * planes.vPitch;
        for (int x = 0; x < (planes.width + 1) / 2; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            // Bit 0 of k selects the column offset and bit 1 the row offset.
            for (int k = 0; k < 4; ++k) {
                const int px = 2 * x + (k & 1), py = 2 * y + (k >> 1);
                if (px >= planes.width || py >= planes.height) continue;
                const uint32_t p = pixels[static_cast<size_t>(py) * pitch + px];
                r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255, ++n;
            }
            // n is at least 1, because the block's top-left pixel always lies inside.
            r /= n, g /= n, b /= n;
            u[x] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            v[x] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

// Both on success and on failure, the Encoder's destructor frees every FFmpeg object; error may be
// null.
std::vector<uint8_t> EncodeWmv(const MovieRecipe& recipe, const FramePainter& paint, std::string* error) {
    Encoder encoder;
    if (!encoder.Run(recipe, paint)) {
        if (error) *error = encoder.Error();
        return {};
    }
    return encoder.Take();
}

}  // namespace moviewriter
