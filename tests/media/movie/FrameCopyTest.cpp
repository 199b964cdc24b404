// Where the rows of a frame land in locked memory of different shapes.

#include <gtest/gtest.h>

#include <vector>

#include "GameEngine/media/movie/FrameCopy.h"

namespace {

// A 3-byte-wide, 4-row frame whose rows are filled with their picture row number + 1.
std::vector<uint8_t> Frame(bool bottomUp) {
    // Stored row s holds picture row s, or picture row 3 - s when bottomUp, and every byte of a
    // row holds that picture row + 1. A reader can then tell which picture row landed where: in a
    // bottom-up frame, stored row 0 holds the value 4.
    std::vector<uint8_t> f(12);
    for (uint32_t stored = 0; stored < 4; ++stored) {
        uint8_t picRow = static_cast<uint8_t>(bottomUp ? 3 - stored : stored);
        for (int x = 0; x < 3; ++x) f[stored * 3 + x] = static_cast<uint8_t>(picRow + 1);
    }
    return f;
}

// One target shape and the copy it should get. rows is the target's row count and pitch its
// stride; written is the value CopyFrameUpright is expected to return.
struct Case {
    const char* name;
    bool bottomUp;
    uint32_t rowBytes, rows, pitch;
    uint32_t written;
    std::vector<uint8_t> firstColumn;  // target rows, first byte each (0 = untouched)
    uint32_t bytesPerRow;              // bytes written in each row
};

}  // namespace

TEST(FrameCopy, PlacesRowsUprightAndWithinBothSides) {
    // With exactly two spare rows, the expected first column repeats the top and bottom picture
    // rows around the frame ({1, 1, 2, 3, 4, 4}). One spare row leaves the last target row
    // untouched. Seven rows get the same six rows as two spare rows do.
    const Case cases[] = {
        {"same size", false, 3, 4, 8, 4, {1, 2, 3, 4}, 3},
        {"bottom-up", true, 3, 4, 8, 4, {1, 2, 3, 4}, 3},
        {"two spare rows", true, 3, 6, 8, 6, {1, 1, 2, 3, 4, 4}, 3},
        {"one spare row only", false, 3, 5, 8, 4, {1, 2, 3, 4, 0}, 3},
        {"more rows than frame + 2", false, 3, 7, 8, 6, {1, 1, 2, 3, 4, 4, 0}, 3},
        {"fewer rows", true, 3, 2, 8, 2, {1, 2}, 3},
        {"narrower", false, 2, 4, 8, 4, {1, 2, 3, 4}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> frame = Frame(c.bottomUp);
        // The target starts zeroed, so any byte still 0 afterwards was never written.
        std::vector<uint8_t> target(c.rows * c.pitch, 0);
        LockedTarget t{target.data(), c.rowBytes, c.rows, c.pitch};
        EXPECT_EQ(c.written, CopyFrameUpright(FrameView{frame.data(), 3, 4, c.bottomUp}, t));
        for (uint32_t y = 0; y < c.rows; ++y) {
            SCOPED_TRACE(y);
            const uint8_t want = c.firstColumn[y];
            // Bytes past bytesPerRow but inside the pitch must stay 0, so the copy may not spill
            // beyond the target's rowBytes into row padding.
            for (uint32_t x = 0; x < c.pitch; ++x) EXPECT_EQ(x < c.bytesPerRow ? want : 0, target[y * c.pitch + x]);
        }
    }
}

TEST(FrameCopy, NothingWithoutMemory) {
    std::vector<uint8_t> frame = Frame(false), target(64);
    EXPECT_EQ(0u, CopyFrameUpright(FrameView{nullptr, 3, 4, false}, LockedTarget{target.data(), 3, 4, 8}));
    EXPECT_EQ(0u, CopyFrameUpright(FrameView{frame.data(), 3, 4, false}, LockedTarget{nullptr, 3, 4, 8}));
    // A target whose rowBytes is 0 also gets nothing, just as a null frame or a null target does.
    EXPECT_EQ(0u, CopyFrameUpright(FrameView{frame.data(), 3, 4, false}, LockedTarget{target.data(), 0, 4, 8}));
}
