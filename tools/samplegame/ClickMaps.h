#pragma once
// Click maps (".cmap": width, height, then one region byte per pixel) for the
// menus, the menu bar and the choice display, in every display shape.

#include <cstdint>
#include <string>
#include <vector>

namespace samplegame {

class GameFiles;

// A clickable rectangle in content coordinates (800 x 450) and its item number;
// the map stores item + 1, 0 meaning no item. Later areas lie over earlier ones.
struct ClickArea {
    float x, y, w, h;
    int item;
};

// The display shapes a map is made for: the name's ending, the map's size (the
// screen the hit test scales to) and how content coordinates land on it.
struct MapShape {
    const char* ending;  // "", "_Wide", "_Wide_Note", "_Wide_Full"
    int width, height;
    float scale;
    float offsetY;
};

// 4:3 (content in the middle of 800 x 600), wide window, wide full screen on a
// small note screen, and wide full screen.
const std::vector<MapShape>& MenuShapes();

// The map bytes for one shape.
std::vector<uint8_t> BuildClickMap(const MapShape& shape, const std::vector<ClickArea>& areas);
// The same from a grid the caller has filled (width x height region bytes).
std::vector<uint8_t> ClickMapBytes(int width, int height, const std::vector<uint8_t>& cells);

// Adds "<stem><ending>.cmap" to the "System" pack for every menu shape.
void AddMenuClickMaps(GameFiles& files, const std::string& stem, const std::vector<ClickArea>& areas);

}  // namespace samplegame
