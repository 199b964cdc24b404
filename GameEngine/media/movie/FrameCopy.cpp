/*
 * Copies a frame's rows top-first into a locked target, flipping bottom-up storage. When the
 * target has two spare rows, the first and last picture rows are repeated into them. The result is
 * the count of target rows written.
 */
#include "GameEngine/media/movie/FrameCopy.h"

#include <algorithm>
#include <cstring>

uint32_t CopyFrameUpright(const FrameView& frame, const LockedTarget& target) {
    if (!frame.data || !target.bits || frame.rows == 0 || target.rows == 0) return 0;
    const size_t bytes = std::min(frame.rowBytes, target.rowBytes);
    if (bytes == 0) return 0;
    // Example: a 100-row frame into a 102-row target is framed. Picture rows go to rows 1 to 100,
    // row 0 copies row 1, row 101 copies row 100, and 102 is returned.
    const bool framed = target.rows >= frame.rows + 2;
    const uint32_t offset = framed ? 1 : 0;
    const uint32_t rows = std::min(frame.rows, target.rows - offset);

    // Picture row y (counted from the top) in the frame's storage.
    auto source = [&](uint32_t y) {
        uint32_t stored = frame.bottomUp ? frame.rows - 1 - y : y;
        return frame.data + static_cast<size_t>(stored) * frame.rowBytes;
    };
    auto dest = [&](uint32_t row) { return target.bits + static_cast<size_t>(row) * target.pitch; };

    for (uint32_t y = 0; y < rows; ++y) std::memcpy(dest(y + offset), source(y), bytes);
    if (!framed) return rows;
    std::memcpy(dest(0), dest(1), bytes);
    std::memcpy(dest(rows + 1), dest(rows), bytes);
    return rows + 2;
}
