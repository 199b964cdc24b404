// Where a picture lies in a larger or differently shaped area, and which
// picture pixel a position of the area names.
#include <gtest/gtest.h>

#include "platform/window/Letterbox.h"

namespace {

using wnd::AreaToPicture;
using wnd::FitPicture;
using wnd::Point;
using wnd::Rect;

// The picture is scaled as far as both sides allow, keeping its shape, and centred. 800x600 on
// 1280x1024 scales by min(1.6, 1.71) = 1.6 to 1280x960, leaving 64 rows, 32 above; on 1920x1080 it
// scales by 1.8 to 1440 wide, leaving 240 columns on each side.
TEST(Letterbox, PictureFitsItsShapeCentredWithBars) {
    struct Case {
        const char* name;
        int areaW, areaH, picW, picH;
        Rect fit;
    } cases[] = {
        {"same size, 1:1", 800, 600, 800, 600, {0, 0, 800, 600}},
        {"4:3 on 5:4: bars above and below", 1280, 1024, 800, 600, {0, 32, 1280, 992}},
        {"4:3 on 16:9: bars left and right", 1920, 1080, 800, 600, {240, 0, 1680, 1080}},
        {"wide picture on 16:9: no bars", 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
        {"wide picture on 5:4", 1280, 1024, 1280, 720, {0, 152, 1280, 872}},
        {"odd leftover: the extra pixel goes below", 800, 601, 800, 600, {0, 0, 800, 600}},
        {"no picture yet: the whole area", 640, 480, 0, 0, {0, 0, 640, 480}},
        {"an empty area", 0, 0, 800, 600, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = FitPicture(c.areaW, c.areaH, c.picW, c.picH);
        EXPECT_EQ(r.left, c.fit.left);
        EXPECT_EQ(r.top, c.fit.top);
        EXPECT_EQ(r.right, c.fit.right);
        EXPECT_EQ(r.bottom, c.fit.bottom);
    }
}

TEST(Letterbox, AreaPositionNamesThePicturePixelDrawnThere) {
    const Rect fullScreen = FitPicture(1280, 1024, 800, 600);  // 1.6 times, 32 rows of bar above
    const Rect window{0, 0, 800, 600};
    struct Case {
        const char* name;
        Rect fit;
        Point area, picture;
    } cases[] = {
        {"1:1 keeps every pixel", window, {0, 0}, {0, 0}},
        {"1:1, far corner", window, {799, 599}, {799, 599}},
        {"first screen pixel of the picture", fullScreen, {0, 32}, {0, 0}},
        // Screen pixel 1's centre (1.5) lies at 0.94 picture pixels, pixel 2's at 1.56.
        {"pixel centres decide", fullScreen, {1, 33}, {0, 0}},
        {"pixel centres decide, next pixel", fullScreen, {2, 34}, {1, 1}},
        {"last screen pixel of the picture", fullScreen, {1279, 991}, {799, 599}},
        {"a title button", fullScreen, {837, 747}, {523, 447}},
        {"the bar above the picture", fullScreen, {10, 5}, {6, -17}},
        {"the row just above the picture", fullScreen, {0, 31}, {0, -1}},
        {"the bar below the picture", fullScreen, {640, 992}, {400, 600}},
        {"bars left and right (1.8 times, 240 columns each)", FitPicture(1920, 1080, 800, 600), {0, 540}, {-134, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The area pixel's centre is mapped back and floored: (31.5 - 32) / 1.6 = -0.31 gives row
        // -1, and (0.5 - 240) / 1.8 = -133.06 gives column -134, so positions on a bar come out
        // beyond the picture's edges.
        const Point p = AreaToPicture(c.area, c.fit, 800, 600);
        EXPECT_EQ(p.x, c.picture.x);
        EXPECT_EQ(p.y, c.picture.y);
    }
}

}  // namespace
