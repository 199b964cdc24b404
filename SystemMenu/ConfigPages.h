#pragma once
// Rectangle tables of the three pages of the settings screen. Each page's table
// holds, in this order: the item rows (hover pictures), the state rows (the
// setting in force) and the pressed rows (the hover over the setting in force).

#include <vector>

#include "SystemMenu/MenuBase.h"

namespace MENU {

enum ConfigPage { kPageGeneral = 0, kPageSound = 1, kPageSomCon = 2, kPageCount = 3 };

struct ConfigPageLayout {
    const char16_t* clickMapName;  // "Def", "Sound", "SomCon"
    const char16_t* chipPath;
    std::vector<ItemRect> rows;
    int itemCount = 0;     // items with a hover picture
    int pressedCount = 0;  // pressed pictures
    int firstState = 0;    // first state row
    int firstPressed = 0;  // first pressed row
    std::vector<int> stateItems;    // the item of each state row
    std::vector<int> pressedItems;  // the item of each pressed row

    // The state or pressed row of an item; -1 when it has none.
    int StateRow(int item) const;
    int PressedRow(int item) const;
};

const ConfigPageLayout& GetConfigPage(int page);

// Direction keys: the item reached from an item by up (0), down (1), left (2)
// or right (3) on the general and sound pages; 3 (close) from anything else.
int ConfigKeyTarget(int page, int item, int direction);

// The level buttons of the sound page.
constexpr int kLevelButtons = 10;
constexpr float kLevelButtonX[kLevelButtons] = {175, 229, 281, 333, 385, 437, 489, 541, 593, 645};
constexpr float kLevelButtonSrcX[kLevelButtons] = {1, 55, 107, 159, 211, 263, 315, 367, 419, 471};
constexpr float LevelButtonWidth(int index) { return index == 0 ? 54.0f : 52.0f; }

}  // namespace MENU
