#pragma once
// Converts decoded pictures into the reader's output layout (pixel format, size,
// row order, tightly packed rows) with libswscale.

#include <cstdint>

#include "platform/video/VideoFormat.h"

struct AVFrame;
struct SwsContext;

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The layout of every output frame.
    void SetOutput(const VideoFormatInfo& info) { m_out = info; }
    // Writes the frame into dst (at least m_out.frameBytes() bytes); a picture of
    // another size is scaled to the output size. False when the frame cannot be
    // converted.
    bool Convert(const AVFrame* frame, uint8_t* dst);

private:
    VideoFormatInfo m_out;
    SwsContext* m_sws = nullptr;
};
