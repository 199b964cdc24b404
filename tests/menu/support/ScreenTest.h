#pragma once
// The fixture of every menu screen's tests: it drives a screen tick by tick
// through its Process with a stand-in engine. Engine is the FakeEngine or one
// grown from it with the state a screen also reads (texts, save slots, flags).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/menu/support/FakeEngine.h"

namespace menutest {

template <class Engine = FakeEngine>
class ScreenTest : public ::testing::Test {
protected:
    Engine engine;
    FakeDevice device;

    // A click map at path whose regions are the rectangles, item i as i + 1.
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
    // One tick with a key latched; the result of that tick.
    int Press(IMenuBase& menu, int InputScript::*key) {
        engine.input.*key = 1;
        return menu.Process();
    }
    // A screen that could not load its base picture draws nothing, and the
    // cancel key still closes it.
    void ExpectBlankButCancelCloses(IMenuBase& menu) {
        EXPECT_TRUE(Drawn(menu).empty());
        EXPECT_EQ(Press(menu, &InputScript::cancel), 0);
    }
    // A key and the item it is to highlight.
    struct KeyStep {
        int InputScript::*key;
        int expect;
    };
    // Presses the keys in turn on a screen that stays open; after each the
    // highlight is the step's item.
    template <class Screen>
    void PressKeys(Screen& screen, std::initializer_list<KeyStep> steps) {
        int index = 0;
        for (const KeyStep& s : steps) {
            EXPECT_EQ(Press(screen, s.key), 1) << "step " << index;
            EXPECT_EQ(screen.HoverItem(), s.expect) << "step " << index;
            ++index;
        }
    }
    // The sprites drawn in one frame of a screen (or of the menu bar).
    template <class Screen>
    std::vector<SpriteState> Drawn(Screen& screen) {
        engine.draws.clear();
        screen.Render();
        return engine.draws;
    }
};

}  // namespace menutest
