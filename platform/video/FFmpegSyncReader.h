#pragma once
// IVideoSyncReader on libavformat/libavcodec/libswscale. Movies are ASF files;
// the first video stream is decoded, every other stream is discarded unread.

#include <deque>
#include <memory>

#include "common/InterfaceBase.h"
#include "platform/video/AvioBridge.h"
#include "platform/video/FrameBufferPool.h"
#include "platform/video/FrameConverter.h"
#include "platform/video/IVideoSyncReader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class FFmpegSyncReader final : public InterfaceBase<IVideoSyncReader> {
public:
    // Largest picture side accepted; larger movies do not open.
    static constexpr uint32_t kMaxSide = 4096;

    FFmpegSyncReader() = default;

    MediaResult SetOutputFormat(VideoPixelFormat format) override;
    MediaResult OpenStream(IMediaByteStream* stream) override;
    MediaResult Close() override;
    MediaResult GetDuration(uint64_t* duration) override;
    MediaResult GetVideoFormat(VideoFormatInfo* info) override;
    MediaResult SetRange(int64_t start) override;
    MediaResult GetNextSample(VideoSample* sample) override;

private:
    ~FFmpegSyncReader() override;

    struct Ready {
        IMediaBuffer* buffer;
        int64_t time;
        int64_t duration;
        uint32_t flags;
    };

    MediaResult OpenVideoDecoder();
    // Feeds the decoder one packet of the video stream, or the drain request at the
    // end of the file.
    MediaResult FeedDecoder();
    // Takes a decoded frame through the range filter into the ready list.
    MediaResult TakeFrame(AVFrame* frame);
    // Converts the frame into a new buffer at the end of the ready list.
    MediaResult Deliver(AVFrame* frame, int64_t time, int64_t duration);
    void ClearReady();
    void ResetReadState();

    VideoPixelFormat m_wanted = VideoPixelFormat::None;
    AvioBridge m_io;
    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_dec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_held = nullptr;  // last frame before the range start, kept until the next one shows whether it covers it
    bool m_hasHeld = false;
    int64_t m_heldTime = 0;
    int64_t m_heldDuration = 0;
    int m_streamIndex = -1;
    int64_t m_startPts = 0;  // the stream's first time stamp, in its own time base
    uint64_t m_duration = 0;
    VideoFormatInfo m_info;
    FrameConverter m_converter;
    std::shared_ptr<FrameBufferPool> m_pool;
    std::deque<Ready> m_ready;
    int64_t m_rangeStart = 0;
    bool m_filtering = false;  // frames before m_rangeStart are still being passed over
    int64_t m_nextTime = 0;  // time of a frame without a time stamp
    bool m_fileEnd = false;
    bool m_decoderEnd = false;
};
