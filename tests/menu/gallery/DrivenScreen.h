#pragma once
// A fixture that drives a screen with a stand-in engine of the test's own kind
// (a FakeEngine with more state), tick by tick through its Process.

#include <gtest/gtest.h>

#include "tests/menu/support/ScreenTest.h"

namespace menutest {

template <class Engine>
class DrivenScreen : public ::testing::Test {
protected:
    Engine engine;
    FakeDevice device;

    void MapItems(const std::u16string& path, const std::vector<MENU::ItemRect>& items) {
        std::vector<MapRegion> regions;
        for (size_t i = 0; i < items.size(); ++i) regions.push_back({items[i], int(i) + 1});
        engine.clickMaps[path] = regions;
    }
    // Two ticks on the place: the first moves the cursor, the second lets the
    // highlight follow the resting cursor.
    void Rest(IMenuBase& menu, Point p) {
        engine.MoveTo(p);
        for (int tick = 0; tick < 2; ++tick) menu.Process();
    }
    // Rests on the place, then clicks it; the result of the clicking tick.
    int ClickOn(IMenuBase& menu, Point p) {
        Rest(menu, p);
        engine.ClickAt(p);
        return menu.Process();
    }
    int Press(IMenuBase& menu, int InputScript::*key) {
        engine.input.*key = 1;
        return menu.Process();
    }
    std::vector<SpriteState> Drawn(IMenuBase& menu) {
        engine.draws.clear();
        menu.Render();
        return engine.draws;
    }
};

}  // namespace menutest
