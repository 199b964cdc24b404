#include "tools/samplegame/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace samplegame {

namespace {

// The muxer writes into this growable buffer and seeks in it to finish the header.
struct ByteSink {
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    template <class Buffer>  // the callback's buffer is const in newer FFmpeg releases
    static int Write(void* opaque, Buffer data, int size) {
        auto* s = static_cast<ByteSink*>(opaque);
        if (size <= 0) return 0;
        if (s->pos + static_cast<size_t>(size) > s->bytes.size()) s->bytes.resize(s->pos + static_cast<size_t>(size));
        std::memcpy(s->bytes.data() + s->pos, data, static_cast<size_t>(size));
        s->pos += static_cast<size_t>(size);
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<ByteSink*>(opaque);
        if (whence & AVSEEK_SIZE) return static_cast<int64_t>(s->bytes.size());
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: base = static_cast<int64_t>(s->pos); break;
            case SEEK_END: base = static_cast<int64_t>(s->bytes.size()); break;
            default: return -1;
        }
        if (base + offset < 0) return -1;
        s->pos = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(s->pos);
    }
};

class Encoder {
public:
    ~Encoder() {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_codec);
        avformat_free_context(m_format);
        if (m_io) av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }

    bool Run(const MovieRecipe& recipe, const FrameSource& frames, std::string* error) {
        m_error = error;
        const AVOutputFormat* asf = av_guess_format("asf", nullptr, nullptr);
        if (!asf) return Fail("FFmpeg has no ASF muxer");
        if (avformat_alloc_output_context2(&m_format, asf, nullptr, nullptr) < 0) return Fail("no output context");
        auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
        if (!buffer) return Fail("out of memory");
        m_io = avio_alloc_context(buffer, 65536, 1, &m_sink, nullptr, &ByteSink::Write, &ByteSink::Seek);
        if (!m_io) {
            av_free(buffer);
            return Fail("no I/O context");
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;

        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
        if (!codec) return Fail("FFmpeg has no wmv2 encoder");
        m_stream = avformat_new_stream(m_format, nullptr);
        m_codec = avcodec_alloc_context3(codec);
        if (!m_stream || !m_codec) return Fail("no video stream");
        m_codec->width = recipe.width;
        m_codec->height = recipe.height;
        m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
        m_codec->time_base = AVRational{1, recipe.fps};
        m_codec->framerate = AVRational{recipe.fps, 1};
        m_codec->gop_size = recipe.fps;
        m_codec->max_b_frames = 0;
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        m_codec->global_quality = FF_QP2LAMBDA * std::clamp(recipe.quality, 2, 31);
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, codec, nullptr) < 0) return Fail("the wmv2 encoder did not open");
        if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0) return Fail("no stream parameters");
        m_stream->time_base = m_codec->time_base;
        if (avformat_write_header(m_format, nullptr) < 0) return Fail("the movie header was not written");

        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet) return Fail("out of memory");
        m_frame->format = m_codec->pix_fmt;
        m_frame->width = recipe.width;
        m_frame->height = recipe.height;
        if (av_frame_get_buffer(m_frame, 0) < 0) return Fail("no frame buffer");
        for (int i = 0; i < recipe.frames; ++i) {
            const Canvas picture = frames(i);
            if (picture.Width() != recipe.width || picture.Height() != recipe.height) return Fail("a frame has the wrong size");
            if (av_frame_make_writable(m_frame) < 0) return Fail("frame not writable");
            Convert(picture);
            m_frame->pts = i;
            if (avcodec_send_frame(m_codec, m_frame) < 0 || !Drain()) return Fail("a frame was not encoded");
        }
        if (avcodec_send_frame(m_codec, nullptr) < 0 || !Drain()) return Fail("the encoder was not flushed");
        if (av_write_trailer(m_format) < 0) return Fail("the movie index was not written");
        avio_flush(m_io);
        return true;
    }

    std::vector<uint8_t> Take() { return std::move(m_sink.bytes); }

private:
    bool Fail(const char* what) {
        if (m_error) *m_error = std::string("movie: ") + what;
        return false;
    }

    // RGB to YUV 4:2:0 (BT.601, limited range).
    void Convert(const Canvas& c) {
        for (int y = 0; y < c.Height(); ++y) {
            uint8_t* row = m_frame->data[0] + static_cast<std::ptrdiff_t>(y) * m_frame->linesize[0];
            for (int x = 0; x < c.Width(); ++x) {
                const uint32_t p = c.At(x, y);
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                row[x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            }
        }
        for (int y = 0; y < c.Height() / 2; ++y) {
            uint8_t* u = m_frame->data[1] + static_cast<std::ptrdiff_t>(y) * m_frame->linesize[1];
            uint8_t* v = m_frame->data[2] + static_cast<std::ptrdiff_t>(y) * m_frame->linesize[2];
            for (int x = 0; x < c.Width() / 2; ++x) {
                int r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; ++k) {
                    const uint32_t p = c.At(2 * x + (k & 1), 2 * y + (k >> 1));
                    r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255;
                }
                r /= 4, g /= 4, b /= 4;
                u[x] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                v[x] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
    }

    bool Drain() {
        for (;;) {
            const int r = avcodec_receive_packet(m_codec, m_packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            if (m_packet->duration == 0) m_packet->duration = 1;  // every frame lasts one tick
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (av_interleaved_write_frame(m_format, m_packet) < 0) return false;
        }
    }

    std::string* m_error = nullptr;
    ByteSink m_sink;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVStream* m_stream = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

}  // namespace

std::vector<uint8_t> EncodeWmv(const MovieRecipe& recipe, const FrameSource& frames, std::string* error) {
    Encoder encoder;
    if (!encoder.Run(recipe, frames, error)) return {};
    return encoder.Take();
}

}  // namespace samplegame
