#pragma once
// Where a picture lies in a window area of another size: scaled to the largest
// size of its own shape that fits, centred, the rest black bars. Frames are
// shown this way and pointer positions are taken back the same way, so a
// position on the screen names the picture pixel drawn there.

#include "platform/window/WindowTypes.h"

namespace wnd {

// The picture's rectangle inside an area of areaWidth x areaHeight (origin 0, 0).
// An empty area or picture gives the whole area.
Rect FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// The picture pixel whose area holds the centre of the area pixel at p. Positions
// on the bars come back outside 0 .. picture size - 1.
Point AreaToPicture(Point p, const Rect& fit, int pictureWidth, int pictureHeight);

}  // namespace wnd
