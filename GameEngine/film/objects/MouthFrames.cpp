/*
 * Finds a mouth region on frame A by alpha and copies that region from a mouth frame into the
 * picture buffer. Both functions work only on A8R8G8B8 buffers that have bits, and they return
 * without change for any other buffer.
 */
#include "GameEngine/film/objects/MouthFrames.h"

#include <algorithm>
#include <cstring>

namespace FILMOBJ {
namespace {

// Reads the alpha byte, the fourth of each 4-byte pixel, at row y and column x.
bool Opaque(const uint8_t* bits, int pitch, int x, int y) { return bits[size_t(y) * pitch + size_t(x) * 4 + 3] != 0; }

bool IsArgb32(IFBuffer* fb) { return fb && fb->GetBits() && fb->GetFormat() == kPixelFormatA8R8G8B8; }

}  // namespace

void ScanMouthRegion(MouthPart* part) {
    part->x = part->y = part->width = part->height = 0;
    IFBuffer* a = part->frames[0].Get();
    if (!IsArgb32(a)) return;
    const auto* bits = static_cast<const uint8_t*>(a->GetBits());
    const int pitch = a->GetPitch();
    const int w = std::min(a->GetWidth(), kMouthScanWidth);
    const int h = std::min(a->GetHeight(), kMouthScanHeight);
    // found marks the first opaque pixel; rowDone stops column scanning after the first row that
    // had one; heightRunning lets the end of the column run stop the scan.
    bool found = false, heightRunning = false, rowDone = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; !rowDone && x < w; ++x) {
            if (Opaque(bits, pitch, x, y)) {
                if (!found) {
                    part->x = x;
                    part->y = y;
                    found = true;
                }
                ++part->width;
            } else if (found) {
                // The first transparent pixel after the run ends the width.
                rowDone = true;
            }
        }
        // The width is that of the first row with an opaque pixel only.
        if (found) rowDone = true;
        if (!found) continue;
        // Height counts opaque pixels down column part->x and stops at the first gap after the
        // run; e.g. opaque rows 10 to 14 give a height of 5.
        if (Opaque(bits, pitch, part->x, y)) {
            ++part->height;
            heightRunning = true;
        } else if (heightRunning) {
            break;
        }
    }
}

void CopyMouthRegion(const MouthPart& part, IFBuffer* frame, IFBuffer* picture) {
    if (!IsArgb32(frame) || !IsArgb32(picture) || part.width <= 0 || part.height <= 0) return;
    // Each buffer is addressed with its own pitch and the copy stays inside both,
    // whatever size the mouth frame file had.
    const int right = std::min({part.x + part.width, frame->GetWidth(), picture->GetWidth()});
    const int bottom = std::min({part.y + part.height, frame->GetHeight(), picture->GetHeight()});
    // Checked after clipping; e.g. x 790 and width 20 against 800-wide buffers give right 800, so
    // 10 pixels (40 bytes) are copied per row.
    if (part.x < 0 || part.y < 0 || right <= part.x) return;
    const size_t bytes = size_t(right - part.x) * 4;
    const auto* src = static_cast<const uint8_t*>(frame->GetBits());
    auto* dst = static_cast<uint8_t*>(picture->GetBits());
    const size_t srcPitch = size_t(frame->GetPitch()), dstPitch = size_t(picture->GetPitch());
    for (int y = part.y; y < bottom; ++y)
        std::memcpy(dst + size_t(y) * dstPitch + size_t(part.x) * 4, src + size_t(y) * srcPitch + size_t(part.x) * 4,
                    bytes);
}

}  // namespace FILMOBJ
