/*
 * Derives each output format's pixel size, row order and packed row length.
 */
#include "platform/video/VideoFormat.h"

uint32_t VideoBytesPerPixel(VideoPixelFormat format) {
    switch (format) {
        case VideoPixelFormat::RGB32: return 4;
        case VideoPixelFormat::YUY2:
        case VideoPixelFormat::UYVY:
        case VideoPixelFormat::RGB565: return 2;
        case VideoPixelFormat::None: break;
    }
    return 0;
}

bool VideoIsBottomUp(VideoPixelFormat format) {
    return format == VideoPixelFormat::RGB32 || format == VideoPixelFormat::RGB565;
}

uint32_t VideoRowBytes(VideoPixelFormat format, uint32_t width) {
    // YUV rows hold whole pixel pairs: width 321 rounds to 322, so a YUY2 row is 644 bytes.
    if (format == VideoPixelFormat::YUY2 || format == VideoPixelFormat::UYVY) width = (width + 1) & ~1u;
    return width * VideoBytesPerPixel(format);
}
