/*
 * Turns clickable rectangles into per-pixel region maps, one for each display shape, and adds each
 * map to the "System" pack. BuildClickMap scales every area into a shape's grid and fills it with
 * the area's item + 1. ClickMapBytes then puts the width and height in front of the grid.
 */
#include "tools/samplegame/ClickMaps.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#include "tools/samplegame/GameFiles.h"

namespace samplegame {

const std::vector<MapShape>& MenuShapes() {
    static const std::vector<MapShape> shapes = {
        {"", 800, 600, 1.0f, 75.0f},
        {"_Wide", 800, 450, 1.0f, 0.0f},
        {"_Wide_Note", 1024, 576, 1.28f, 0.0f},
        {"_Wide_Full", 1280, 720, 1.6f, 0.0f},
    };
    return shapes;
}

std::vector<uint8_t> ClickMapBytes(int width, int height, const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> out(8 + cells.size());
    for (int i = 0; i < 4; ++i) {
        // Width and height are written as four bytes each, low byte first; a width of 800 becomes
        // 0x20, 0x03, 0, 0.
        out[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    }
    std::copy(cells.begin(), cells.end(), out.begin() + 8);
    return out;
}

std::vector<uint8_t> BuildClickMap(const MapShape& shape, const std::vector<ClickArea>& areas) {
    std::vector<uint8_t> cells(static_cast<size_t>(shape.width) * shape.height, 0);
    for (const ClickArea& a : areas) {
        const int x0 = std::max(0, static_cast<int>(std::lround(shape.scale * a.x)));
        // offsetY is added before scaling, so the 4:3 shape moves content down 75 rows. With scale
        // 1.6, an area at x 100 and w 50 covers columns 160 to 240.
        const int y0 = std::max(0, static_cast<int>(std::lround(shape.scale * (shape.offsetY + a.y))));
        const int x1 = std::min(shape.width, static_cast<int>(std::lround(shape.scale * (a.x + a.w))));
        const int y1 = std::min(shape.height, static_cast<int>(std::lround(shape.scale * (shape.offsetY + a.y + a.h))));
        // An area that scales to nothing or lies wholly off the map is skipped.
        if (x1 <= x0 || y1 <= y0) continue;
        // Item numbers of 254 and above all store 255.
        const uint8_t value = static_cast<uint8_t>(std::clamp(a.item + 1, 0, 255));
        for (int y = y0; y < y1; ++y)
            std::fill(cells.begin() + static_cast<std::ptrdiff_t>(y) * shape.width + x0,
                      cells.begin() + static_cast<std::ptrdiff_t>(y) * shape.width + x1, value);
    }
    return ClickMapBytes(shape.width, shape.height, cells);
}

void AddMenuClickMaps(GameFiles& files, const std::string& stem, const std::vector<ClickArea>& areas) {
    for (const MapShape& shape : MenuShapes())
        files.Add("System", stem + shape.ending + ".cmap", BuildClickMap(shape, areas));
}

}  // namespace samplegame
