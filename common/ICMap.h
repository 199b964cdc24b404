#pragma once
// Click map: a grid of region numbers, one per pixel of the picture it belongs
// to, hit-tested with normalised screen coordinates (0 to 1 across the display)
// that are multiplied by one screen size shared by all maps. Region 0 means no
// region. The slot order is shared with the menu library.

#include <cstdint>

#include "common/IFace.h"
#include "common/IFile.h"

struct ICMap : IFace {
    // Sets the screen size shared by every map; false when a size is below 1.
    virtual bool SetScreenSize(int32_t width, int32_t height) = 0;
    // Reads a ".cmap" file whole; false (keeping the previous cells) when the file
    // is null, short or malformed.
    virtual bool Load(IFile* file) = 0;
    // The region under the point, or -1 when the map has no cells or the point lies
    // outside it.
    virtual int32_t HitTest(float x, float y) = 0;

protected:
    ~ICMap() = default;
};
