/*
 * Encodes test movies with FFmpeg as WMV2 video, optionally preceded by a silent WMA2 audio
 * stream, and muxes them as ASF into a growable memory buffer. WriteMovie builds a Writer and
 * calls Run. Run sets up the output context and custom I/O, adds the streams, writes the header,
 * encodes each painted frame and passes its packets through Drain, and writes the trailer. A
 * failing step records its reason with Fail and stops. The destructor frees whatever was
 * allocated, and on success the buffer's bytes are moved out.
 */
#include "tests/platform/video/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace moviefixture {

// Index 0 gives 20, index 31 gives 237, and index 32 wraps back to 20.
int FrameLevel(int index) { return 20 + (index % 32) * 7; }

// Rounds to the nearest index and clamps to 0..31, so luma 0 gives 0 and luma 255 gives 31.
int IndexFromLevel(int y) { return std::clamp(static_cast<int>(std::lround((y - 20) / 7.0)), 0, 31); }

namespace {

// A growable in-memory file the muxer writes and seeks in.
struct MemoryFile {
    // pos may lie past the end of bytes after a seek; the next write then fills the gap with
    // zeros.
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    // A template so it fits both the older and the const-qualified callback type.
    template <class Bytes>
    static int Write(void* opaque, Bytes buf, int size) {
        auto* f = static_cast<MemoryFile*>(opaque);
        // Grows only when the write reaches beyond the current end; writes after a seek back
        // overwrite in place and keep the size.
        if (f->pos + size > f->bytes.size()) f->bytes.resize(f->pos + size);
        std::memcpy(f->bytes.data() + f->pos, buf, size);
        f->pos += size;
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* f = static_cast<MemoryFile*>(opaque);
        // AVSEEK_SIZE asks only for the file's size and leaves the position where it is.
        if (whence & AVSEEK_SIZE) return static_cast<int64_t>(f->bytes.size());
        int64_t base = 0;
        // AVSEEK_FORCE is a hint and is stripped; unknown whence values fail with -1.
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = static_cast<int64_t>(f->pos); break;
            case SEEK_END: base = static_cast<int64_t>(f->bytes.size()); break;
            default: return -1;
        }
        // Negative positions fail; positions beyond the end are allowed and grow the file on the
        // next write.
        if (base + offset < 0) return -1;
        f->pos = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(f->pos);
    }
};

// Holds each FFmpeg object of one encoding run, the output file and the first error. Run fills the
// fields in order, and the destructor frees whichever were allocated, since each free call accepts
// a null.
struct Writer {
    std::string error;
    MemoryFile file;
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Writer() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_free_context(fmt);
        // The I/O buffer is freed on its own because avio_context_free does not release it; it is
        // reached through io because FFmpeg may have replaced the first allocation.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // Returns false so that a step can record its reason and stop in one statement, as in return
    // Fail(...).
    bool Fail(const char* what) {
        error = what;
        return false;
    }

    // Pulls every packet the encoder has ready and hands it to the muxer. EAGAIN means the encoder
    // wants more input and EOF means a flush has finished; both end the loop normally.
    bool Drain(AVCodecContext* ctx, AVStream* st) {
        for (;;) {
            int r = avcodec_receive_packet(ctx, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return Fail("encode");
            // Every video frame lasts one tick, so the file's length counts the last one.
            if (ctx == video && packet->duration == 0) packet->duration = 1;
            // Packet times come in the codec's time base, and the muxer may change the stream's
            // time base while writing the header, so they are converted here.
            av_packet_rescale_ts(packet, ctx->time_base, st->time_base);
            packet->stream_index = st->index;
            // The interleaving writer buffers packets and orders them across streams by time.
            if (av_interleaved_write_frame(fmt, packet) < 0) return Fail("write packet");
        }
    }

    void Paint(const MovieRecipe& recipe, int index) {
        // The encoder may still hold a reference to the previous frame's buffers, so a writable
        // copy is made before painting.
        av_frame_make_writable(frame);
        const int half = recipe.height / 2;
        for (int y = 0; y < recipe.height; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < recipe.width; ++x) {
                // At x = 0, y = 0 of frame 0 the busy luma is 16; the index * 5 term moves the
                // pattern each frame.
                if (recipe.busy)
                    row[x] = static_cast<uint8_t>(16 + ((x * 3 + y * 2 + index * 5) ^ (x * y / 16)) % 220);
                else
                    row[x] = static_cast<uint8_t>(y < half ? FrameLevel(index) : kBottomY);
            }
        }
        // Chroma planes have half the rows and columns, rounded up; a chroma row belongs to the
        // top when its first luma row, y * 2, is in the top half.
        for (int y = 0; y < (recipe.height + 1) / 2; ++y) {
            uint8_t* u = frame->data[1] + y * frame->linesize[1];
            uint8_t* v = frame->data[2] + y * frame->linesize[2];
            const bool top = y * 2 < half;
            for (int x = 0; x < (recipe.width + 1) / 2; ++x) {
                u[x] = static_cast<uint8_t>(recipe.busy ? (128 + x % 32) : top ? 128 : kBottomU);
                v[x] = static_cast<uint8_t>(recipe.busy ? (128 - y % 32) : top ? 128 : kBottomV);
            }
        }
        // pts counts frames in the 1/fps time base, so frame i lies at i / fps seconds.
        frame->pts = index;
    }

    // Called before the video stream is added, so the audio stream takes index 0 and comes first
    // in the file.
    bool OpenAudio() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (!codec) return Fail("no wmav2 encoder");
        audioStream = avformat_new_stream(fmt, nullptr);
        audio = avcodec_alloc_context3(codec);
        if (!audioStream || !audio) return Fail("audio stream");
        // Mono planar float audio; a time base of 1/sample_rate makes pts a count of samples.
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = 22050;
        audio->bit_rate = 32000;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->time_base = AVRational{1, audio->sample_rate};
        // Formats that keep codec headers in the container need them as extradata instead of
        // inside the stream.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(audio, codec, nullptr) < 0) return Fail("open wmav2");
        if (avcodec_parameters_from_context(audioStream->codecpar, audio) < 0) return Fail("audio parameters");
        audioStream->time_base = audio->time_base;
        return true;
    }

    // At 12 frames and 24 fps, 0.5 s gives 11025 samples. These are sent in whole frames of
    // frame_size samples, so the last frame may run past that total.
    bool WriteSilence(double seconds) {
        AVFrame* a = av_frame_alloc();
        if (!a) return Fail("audio frame");
        a->format = audio->sample_fmt;
        a->nb_samples = audio->frame_size;
        av_channel_layout_copy(&a->ch_layout, &audio->ch_layout);
        bool ok = av_frame_get_buffer(a, 0) >= 0;
        const int64_t total = static_cast<int64_t>(seconds * audio->sample_rate);
        for (int64_t done = 0; ok && done < total; done += a->nb_samples) {
            av_frame_make_writable(a);
            // Mono planar audio has a single plane, and zeroed floats are silence.
            std::memset(a->data[0], 0, a->nb_samples * sizeof(float));
            a->pts = done;
            ok = avcodec_send_frame(audio, a) >= 0 && Drain(audio, audioStream);
        }
        av_frame_free(&a);
        // Sending null flushes the encoder, and the last Drain writes the packets it still held.
        return ok && avcodec_send_frame(audio, nullptr) >= 0 && Drain(audio, audioStream);
    }

    bool Run(const MovieRecipe& recipe) {
        const AVOutputFormat* asf = av_guess_format("asf", nullptr, nullptr);
        if (!asf) return Fail("no asf muxer");
        if (avformat_alloc_output_context2(&fmt, asf, nullptr, nullptr) < 0) return Fail("output context");
        auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
        // Write flag 1 makes the context writable, and the seek callback lets the muxer go back
        // into bytes it has already written.
        io = avio_alloc_context(buffer, 65536, 1, &file, nullptr, &MemoryFile::Write, &MemoryFile::Seek);
        if (!io) return Fail("io");
        fmt->pb = io;
        // Marks the I/O as the caller's, so freeing the format context leaves io to the
        // destructor.
        fmt->flags |= AVFMT_FLAG_CUSTOM_IO;

        if (recipe.withAudio && !OpenAudio()) return false;

        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
        if (!codec) return Fail("no wmv2 encoder");
        videoStream = avformat_new_stream(fmt, nullptr);
        video = avcodec_alloc_context3(codec);
        if (!videoStream || !video) return Fail("video stream");
        video->width = recipe.width;
        video->height = recipe.height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, recipe.fps};
        video->framerate = AVRational{recipe.fps, 1};
        video->gop_size = recipe.gop;
        // Without B-frames the packets come out in presentation order, one per frame index.
        video->max_b_frames = 0;
        // A fixed quantiser: global_quality is the quantiser times FF_QP2LAMBDA, 2 for flat frames
        // and 4 for busy ones.
        video->flags |= AV_CODEC_FLAG_QSCALE;
        video->global_quality = FF_QP2LAMBDA * (recipe.busy ? 4 : 2);
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video, codec, nullptr) < 0) return Fail("open wmv2");
        if (avcodec_parameters_from_context(videoStream->codecpar, video) < 0) return Fail("video parameters");
        videoStream->time_base = video->time_base;

        // The header can be written only after every stream has been added and its parameters
        // copied.
        if (avformat_write_header(fmt, nullptr) < 0) return Fail("header");
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) return Fail("frame");
        frame->format = video->pix_fmt;
        frame->width = recipe.width;
        frame->height = recipe.height;
        if (av_frame_get_buffer(frame, 0) < 0) return Fail("frame buffer");

        // All the silence is encoded before the first video frame; the interleaving writer orders
        // the packets.
        if (recipe.withAudio && !WriteSilence(static_cast<double>(recipe.frames) / recipe.fps)) return false;
        for (int i = 0; i < recipe.frames; ++i) {
            Paint(recipe, i);
            if (avcodec_send_frame(video, frame) < 0) return Fail("send frame");
            if (!Drain(video, videoStream)) return false;
        }
        // Flushes frames still held inside the encoder.
        if (avcodec_send_frame(video, nullptr) < 0 || !Drain(video, videoStream)) return Fail("flush");
        if (av_write_trailer(fmt) < 0) return Fail("trailer");
        // Pushes bytes still in the I/O buffer into the memory file before its bytes are taken.
        avio_flush(io);
        return true;
    }
};

}  // namespace

std::vector<uint8_t> WriteMovie(const MovieRecipe& recipe, std::string* error) {
    Writer w;
    if (!w.Run(recipe)) {
        if (error) *error = w.error;
        return {};
    }
    // Moves the bytes out of the Writer, whose destructor then frees the FFmpeg objects.
    return std::move(w.file.bytes);
}

}  // namespace moviefixture
