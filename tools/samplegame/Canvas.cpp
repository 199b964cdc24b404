/*
 * Draws into a width-by-height grid of 0xAARRGGBB pixels stored row by row in one vector, and
 * encodes that grid as a PNG. Put and Blend are the single-pixel writers, and both ignore
 * coordinates outside the canvas. The shape routines clip their loops to the canvas and draw
 * through Blend; ClearRect goes through Put, and Fill and VerticalGradient write whole rows
 * directly. EncodePng sets up libpng, lets WritePng turn each row into RGB or RGBA bytes in a
 * reused buffer, and returns an empty vector on any failure.
 */
#include "tools/samplegame/Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace samplegame {

// All four bytes, alpha included, move as ca + (cb - ca) * t / 256 with integer division, so t =
// 256 gives b exactly; for example ca 0, cb 255 and t 128 give 127.
uint32_t Mix(uint32_t a, uint32_t b, int t) {
    t = std::clamp(t, 0, 256);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 255), cb = static_cast<int>((b >> shift) & 255);
        out |= static_cast<uint32_t>(ca + (cb - ca) * t / 256) << shift;
    }
    return out;
}

// The pixel count is multiplied in size_t, so a large width times height does not overflow int.
Canvas::Canvas(int width, int height, uint32_t fill)
    : m_width(width), m_height(height), m_px(static_cast<size_t>(width) * height, fill) {}

void Canvas::Put(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_px[static_cast<size_t>(y) * m_width + x] = argb;
}

// A fully opaque colour replaces the pixel and a fully transparent one leaves it alone, so only
// partial alpha reaches the compositing below.
void Canvas::Blend(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint32_t& d = m_px[static_cast<size_t>(y) * m_width + x];
    const uint32_t sa = argb >> 24;
    if (sa == 255) {
        d = argb;
        return;
    }
    if (sa == 0) return;
    const uint32_t da = d >> 24;
    // Source over destination, with the destination's own alpha kept in mind.
    const uint32_t outA = sa + da * (255 - sa) / 255;
    if (outA == 0) {
        d = 0;
        return;
    }
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t cs = (argb >> shift) & 255, cd = (d >> shift) & 255;
        // Each channel is weighted by the alpha it comes with and divided by outA. Red 255 at
        // alpha 128 over opaque black gives 255 * 128 / 255 = 128; min keeps rounding within a
        // byte.
        const uint32_t c = (cs * sa + cd * da * (255 - sa) / 255) / outA;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    d = out;
}

void Canvas::Fill(uint32_t argb) { std::fill(m_px.begin(), m_px.end(), argb); }

// Rows are clipped to 0..height, and t runs from 0 at y0 to 256 at y1 - 1. For rows 0..450, row
// 449 gives 449 * 256 / 449 = 256, the bottom colour. The max(1, ...) guard avoids dividing by
// zero when only one row is drawn.
void Canvas::VerticalGradient(int y0, int y1, uint32_t top, uint32_t bottom) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height);
    for (int y = y0; y < y1; ++y) {
        const uint32_t c = Mix(top, bottom, (y - y0) * 256 / std::max(1, y1 - y0 - 1));
        std::fill_n(m_px.begin() + static_cast<std::ptrdiff_t>(y) * m_width, m_width, c);
    }
}

// The loop bounds are clipped first, so nothing off the canvas is visited, and a zero or negative
// w or h draws nothing.
void Canvas::FillRect(int x, int y, int w, int h, uint32_t argb) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, m_height); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, m_width); ++xx) Blend(xx, yy, argb);
}

void Canvas::ClearRect(int x, int y, int w, int h, uint32_t argb) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, m_height); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, m_width); ++xx) Put(xx, yy, argb);
}

void Canvas::Frame(int x, int y, int w, int h, int thickness, uint32_t argb) {
    FillRect(x, y, w, thickness, argb);
    FillRect(x, y + h - thickness, w, thickness, argb);
    // The side strips start below the top strip and stop above the bottom one, so no corner pixel
    // is blended twice and a translucent colour stays even.
    FillRect(x, y + thickness, thickness, h - 2 * thickness, argb);
    FillRect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, argb);
}

void Canvas::Button(int x, int y, int w, int h, uint32_t face, uint32_t edge) {
    if (w <= 0 || h <= 0) return;
    // The corner radius is at most 4 and at most half of the shorter side.
    const int r = std::min({4, w / 2, h / 2});
    for (int yy = 0; yy < h; ++yy) {
        // Corners cut on a small radius; the top half a little lighter.
        const uint32_t c = yy < h / 2 ? Mix(face, face | 0x00FFFFFFu, 40) : face;
        for (int xx = 0; xx < w; ++xx) {
            // dx and dy measure from the corner circle's centre and are 0 outside the corner
            // zones. With w 20 and r 4, column 0 gives dx 4 and column 19 gives 19 - 15 = 4.
            const int dx = xx < r ? r - xx : (xx >= w - r ? xx - (w - r - 1) : 0);
            const int dy = yy < r ? r - yy : (yy >= h - r ? yy - (h - r - 1) : 0);
            if (dx * dx + dy * dy > r * r) continue;
            // The edge colour goes on the outermost pixels and on the outer ring of each rounded
            // corner.
            const bool border = xx == 0 || yy == 0 || xx == w - 1 || yy == h - 1 || dx * dx + dy * dy > (r - 1) * (r - 1);
            Blend(x + xx, y + yy, border ? edge : c);
        }
    }
}

void Canvas::Disc(int cx, int cy, int radius, uint32_t argb) { Ellipse(cx, cy, radius, radius, argb); }

// Each row y draws a half-width of rx * sqrt(1 - y²/ry²), truncated. With rx = ry = 4 and y = 2
// that is int(4 * 0.866) = 3; max(0, ...) keeps rounding from going negative.
void Canvas::Ellipse(int cx, int cy, int rx, int ry, uint32_t argb) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = -ry; y <= ry; ++y) {
        const double f = 1.0 - static_cast<double>(y) * y / (static_cast<double>(ry) * ry);
        const int half = static_cast<int>(rx * std::sqrt(std::max(0.0, f)));
        for (int x = -half; x <= half; ++x) Blend(cx + x, cy + y, argb);
    }
}

void Canvas::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t argb) {
    const int minX = std::max(0, std::min({x0, x1, x2})), maxX = std::min(m_width - 1, std::max({x0, x1, x2}));
    const int minY = std::max(0, std::min({y0, y1, y2})), maxY = std::min(m_height - 1, std::max({y0, y1, y2}));
    // This is the cross product of (b - a) and (p - a), computed in long, and its sign tells which
    // side of the edge p lies on.
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
    };
    const long area = edge(x0, y0, x1, y1, x2, y2);
    // Collinear corners have zero area and draw nothing.
    if (area == 0) return;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            long a = edge(x1, y1, x2, y2, x, y), b = edge(x2, y2, x0, y0, x, y), c = edge(x0, y0, x1, y1, x, y);
            // Flipping the signs for a negative area lets either winding order work. Pixels with
            // all three values at zero or above, edges included, are filled.
            if (area < 0) a = -a, b = -b, c = -c;
            if (a >= 0 && b >= 0 && c >= 0) Blend(x, y, argb);
        }
}

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Runs the whole write; libpng reports errors by a long jump back here, so
// nothing with a destructor is made after the jump point.
bool WritePng(png_structp png, png_infop info, const Canvas& canvas, bool withAlpha, std::vector<uint8_t>* out,
              std::vector<uint8_t>* row) {
    // libpng jumps back here on error, so the function returns false; out and row are created by
    // the caller before this point.
    if (setjmp(png_jmpbuf(png))) return false;
    const int w = canvas.Width(), h = canvas.Height(), channels = withAlpha ? 4 : 3;
    png_set_write_fn(png, out, &AppendBytes, &NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = canvas.At(x, y);
            uint8_t* d = row->data() + static_cast<size_t>(x) * channels;
            // The packed ARGB is written out in R, G, B order, with alpha last when it is kept.
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
            if (withAlpha) d[3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row->data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas, bool withAlpha) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(static_cast<size_t>(canvas.Width()) * (withAlpha ? 4 : 3));
    // Without a write struct there is nothing to destroy, so the function returns an empty vector
    // at once.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    const bool ok = info && WritePng(png, info, canvas, withAlpha, &out, &row);
    // This runs on success and failure alike, and passes no info pointer when the info struct was
    // never created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Bytes written before a failure are dropped, so callers only ever see a whole file or
    // nothing.
    if (!ok) out.clear();
    return out;
}

}  // namespace samplegame
