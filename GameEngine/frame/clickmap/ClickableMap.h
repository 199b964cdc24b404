#pragma once
// A click map loaded from a ".cmap" file (ClickMapFile.h). Hit tests scale the
// normalised point by the screen size shared by all maps, then look up the cell
// relative to the map's origin.

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/ICMap.h"
#include "common/InterfaceBase.h"

class ClickableMap : public InterfaceBase<ICMap> {
public:
    ClickableMap() = default;

    bool SetScreenSize(int32_t width, int32_t height) override;
    bool Load(IFile* file) override;
    int32_t HitTest(float x, float y) override;

    // The cell under a pixel of the screen picture; -1 outside the map.
    int32_t CellAt(int64_t px, int64_t py) const;
    // The screen pixel at which the map's top-left cell lies.
    void SetOrigin(int32_t x, int32_t y) {
        m_originX = x;
        m_originY = y;
    }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // The shared screen size (800 x 600 until set).
    static float ScreenWidth();
    static float ScreenHeight();

private:
    std::vector<uint16_t> m_cells;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
