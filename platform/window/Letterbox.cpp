#include "platform/window/Letterbox.h"

#include <cstdint>

namespace wnd {

namespace {

// Rounds toward minus infinity (positions left of or above the picture).
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// One axis: area pixel a of a span starting at `start`, `span` long, showing `size` picture pixels.
int32_t ToPicture(int32_t a, int32_t start, int32_t span, int32_t size) {
    if (span <= 0 || size <= 0) return a;
    return int32_t(FloorDiv((2 * (int64_t(a) - start) + 1) * size, 2 * int64_t(span)));
}

}  // namespace

Rect FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    Rect r{0, 0, areaWidth, areaHeight};
    if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return r;
    if (int64_t(areaWidth) * pictureHeight > int64_t(areaHeight) * pictureWidth) {
        // Wider area: bars left and right.
        const int w = int(int64_t(areaHeight) * pictureWidth / pictureHeight);
        r.left = (areaWidth - w) / 2;
        r.right = r.left + w;
    } else {
        const int h = int(int64_t(areaWidth) * pictureHeight / pictureWidth);
        r.top = (areaHeight - h) / 2;
        r.bottom = r.top + h;
    }
    return r;
}

Point AreaToPicture(Point p, const Rect& fit, int pictureWidth, int pictureHeight) {
    return Point{ToPicture(p.x, fit.left, fit.right - fit.left, pictureWidth),
                 ToPicture(p.y, fit.top, fit.bottom - fit.top, pictureHeight)};
}

}  // namespace wnd
