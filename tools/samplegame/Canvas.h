#pragma once
// A picture being drawn: 32-bit ARGB pixels, row by row, with the few drawing
// operations the sample's pictures are made of. Colours are 0xAARRGGBB; every
// operation blends by the colour's alpha over what is there (Put replaces).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace samplegame {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}
// Mixes two colours, t from 0 (a) to 256 (b), channel by channel.
uint32_t Mix(uint32_t a, uint32_t b, int t);

class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint32_t>& Pixels() const { return m_px; }
    uint32_t At(int x, int y) const { return m_px[static_cast<size_t>(y) * m_width + x]; }

    void Put(int x, int y, uint32_t argb);
    void Blend(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);
    // A colour running from top to bottom over the rows y0..y1-1 (replacing).
    void VerticalGradient(int y0, int y1, uint32_t top, uint32_t bottom);
    void FillRect(int x, int y, int w, int h, uint32_t argb);
    // Replaces a rectangle (with its alpha) instead of blending over it.
    void ClearRect(int x, int y, int w, int h, uint32_t argb);
    void Frame(int x, int y, int w, int h, int thickness, uint32_t argb);
    // A rounded button face with a lighter top half and a frame.
    void Button(int x, int y, int w, int h, uint32_t face, uint32_t edge);
    void Disc(int cx, int cy, int radius, uint32_t argb);
    void Ellipse(int cx, int cy, int rx, int ry, uint32_t argb);
    // A filled triangle.
    void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t argb);

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_px;
};

// The picture as a PNG file: 8 bits per channel, RGBA with alpha, RGB without.
std::vector<uint8_t> EncodePng(const Canvas& canvas, bool withAlpha);

}  // namespace samplegame
