#pragma once
// A fixture that drives a screen through its ticks with the fake engine.

#include <gtest/gtest.h>

#include "tests/menu/support/FakeEngine.h"

namespace menutest {

class ScreenTest : public ::testing::Test {
protected:
    FakeEngine engine;
    FakeDevice device;

    // A click map at path whose regions are the rectangles, item i as i + 1.
    void MapItems(const std::u16string& path, const std::vector<MENU::ItemRect>& items) {
        std::vector<MapRegion> regions;
        for (size_t i = 0; i < items.size(); ++i) regions.push_back({items[i], int(i) + 1});
        engine.clickMaps[path] = regions;
    }
    // Moves the cursor onto a place and lets it rest for one tick, so the
    // highlight follows it.
    void Hover(IMenuBase& menu, Point p) {
        engine.MoveTo(p);
        menu.Process();
        menu.Process();
    }
    // Rests on the place, then clicks it; the result of the clicking tick.
    int Click(IMenuBase& menu, Point p) {
        Hover(menu, p);
        engine.ClickAt(p);
        return menu.Process();
    }
    int Key(IMenuBase& menu, int InputScript::*key) {
        engine.input.*key = 1;
        return menu.Process();
    }
    // The sprites drawn in one frame.
    std::vector<SpriteState> Frame(IMenuBase& menu) {
        engine.draws.clear();
        menu.Render();
        return engine.draws;
    }
};

// Whether a frame holds a sprite with this texture corner (chip picture pixels).
inline bool DrawsSource(const std::vector<SpriteState>& frame, float u, float v) {
    for (const SpriteState& s : frame)
        if (std::fabs(s.u - u) < 0.01f && std::fabs(s.v - v) < 0.01f) return true;
    return false;
}

}  // namespace menutest
