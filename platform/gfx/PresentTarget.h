#pragma once
// Where a device's Present hands a finished frame: the window (SDL backend, owned
// by the window layer) or memory (headless runs and tests).
//
// Contract for implementations:
//  * PresentFrame is called on the drawing thread (main or engine thread, never at
//    once) with a top-down frame of 32-bit pixels, little-endian 0xAARRGGBB
//    (bytes blue, green, red, alpha; alpha is undefined for X8R8G8B8 frames),
//    `pitch` bytes apart. The pixels are valid only during the call: copy them.
//  * A window target shows the frame scaled to its client area, letterboxed when
//    the shapes differ (full screen is desktop full screen), and paces itself to
//    the display like vsync. Return false when the window cannot show frames any
//    more (the device then reports itself lost).
//  * IsOccluded lets a target report a minimised or hidden window; the device
//    treats it as lost until the target is visible again.
//  * RepeatFrame is called instead of PresentFrame when the frame is the same
//    as the one the target was handed last (the device did not draw it). The
//    target shows that frame again, paced as PresentFrame is, and returns
//    true; it returns false when it needs the pixels once more (a window that
//    was resized or uncovered), and the device then draws the frame and calls
//    PresentFrame.

#include <cstdint>
#include <string>
#include <vector>

class IPresentTarget {
public:
    virtual ~IPresentTarget() = default;
    virtual bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) = 0;
    virtual bool IsOccluded() { return false; }
    virtual bool RepeatFrame() { return false; }
};

// Keeps the last presented frame in memory; can write it out as a PNG picture.
class MemoryPresentTarget : public IPresentTarget {
public:
    bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) override;
    // The last frame stays as it is; it counts as presented once more.
    bool RepeatFrame() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Frames presented, repeats included; and the repeats alone.
    uint64_t FrameCount() const { return m_frames; }
    uint64_t RepeatCount() const { return m_repeats; }
    // Top-down 0xAARRGGBB pixels, Width() apart.
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    uint32_t PixelAt(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    // Writes the last frame as an 8-bit RGB PNG; false when there is no frame or
    // the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    uint64_t m_frames = 0;
    uint64_t m_repeats = 0;
};
