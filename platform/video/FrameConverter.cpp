/*
 * Maps the reader's pixel formats to libswscale formats and scales each decoded frame into a
 * caller buffer laid out as SetOutput describes. The scaling context is kept between calls;
 * sws_getCachedContext rebuilds it only when the source size or format changes.
 */
#include "platform/video/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {
AVPixelFormat ToAv(VideoPixelFormat f) {
    switch (f) {
        case VideoPixelFormat::YUY2: return AV_PIX_FMT_YUYV422;
        case VideoPixelFormat::UYVY: return AV_PIX_FMT_UYVY422;
        // BGR0 stores bytes as B, G, R, unused, which matches the RGB32 memory order.
        case VideoPixelFormat::RGB32: return AV_PIX_FMT_BGR0;
        case VideoPixelFormat::RGB565: return AV_PIX_FMT_RGB565LE;
        case VideoPixelFormat::None: break;
    }
    return AV_PIX_FMT_NONE;
}
}  // namespace

FrameConverter::~FrameConverter() { sws_freeContext(m_sws); }

bool FrameConverter::Convert(const AVFrame* frame, uint8_t* dst) {
    AVPixelFormat outFmt = ToAv(m_out.format);
    if (outFmt == AV_PIX_FMT_NONE || !frame || frame->width <= 0 || frame->height <= 0) return false;
    auto inFmt = static_cast<AVPixelFormat>(frame->format);
    if (inFmt == AV_PIX_FMT_NONE) return false;
    const int w = static_cast<int>(m_out.width);
    const int h = static_cast<int>(m_out.height);
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, inFmt, w, h, outFmt, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws) return false;
    // Bottom-up frames are written from the last row upwards with a negative pitch.
    const int pitch = static_cast<int>(m_out.rowBytes);
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {pitch, 0, 0, 0};
    if (m_out.bottomUp) {
        // A bottom-up 100x50 RGB32 frame has 400-byte rows, so row 0 is written at dst + 19,600
        // and each following row 400 bytes lower.
        planes[0] = dst + static_cast<size_t>(h - 1) * m_out.rowBytes;
        strides[0] = -pitch;
    }
    int rows = sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // The conversion counts as done only when exactly the output height was written.
    return rows == h;
}
