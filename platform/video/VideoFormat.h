#pragma once
// Output formats a video reader decodes into, and the geometry of its frames.

#include <cstdint>

enum class VideoPixelFormat : uint32_t {
    None = 0,  // no video wanted
    YUY2,      // Y0 U Y1 V, top-down
    UYVY,      // U Y0 V Y1, top-down
    RGB32,     // B G R X in memory, bottom-up
    RGB565,    // 16-bit little-endian 5-6-5, bottom-up
};

// Bytes per pixel of a format; 0 for None.
uint32_t VideoBytesPerPixel(VideoPixelFormat format);
// RGB frames are stored last row first.
bool VideoIsBottomUp(VideoPixelFormat format);
// Row bytes of a frame: tightly packed; YUV rows hold whole pixel pairs.
uint32_t VideoRowBytes(VideoPixelFormat format, uint32_t width);

struct VideoFormatInfo {
    VideoPixelFormat format = VideoPixelFormat::None;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;
    uint32_t rowBytes = 0;  // also the pitch: rows follow each other without gaps
    bool bottomUp = false;
    uint32_t frameBytes() const { return rowBytes * height; }
};
