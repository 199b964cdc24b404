/*
 * Builds the rectangle tables of the three settings pages once and answers lookups into them. Each
 * page builder lists its own rows, and Build puts the four shared rows (three tabs and close) in
 * front of them. Build then appends a state copy and then a pressed copy of every row that gives a
 * source Y for that look, noting where each group starts and which item each copy belongs to.
 * StateRow and PressedRow turn an item into the index of its copy, and ConfigKeyTarget reads fixed
 * direction tables.
 */
#include "SystemMenu/ConfigPages.h"

namespace MENU {

namespace {

// One item's hover rectangle, plus the chip source Y of its state and pressed looks.
struct Row {
    int item;
    ItemRect rect;
    float stateSrcY;    // < 0: no state picture
    float pressedSrcY;  // < 0: no pressed picture
};

// The three tab rows share the page's tab look positions; the close row has neither look.
ConfigPageLayout Build(const char16_t* name, const char16_t* chip, float tabStateY, float tabPressedY,
                       const std::vector<Row>& items) {
    ConfigPageLayout page;
    page.clickMapName = name;
    page.chipPath = chip;
    std::vector<Row> all = {
        {0, {10, 54, 194, 38, 1, 1}, tabStateY, tabPressedY},
        {1, {204, 54, 194, 38, 196, 1}, tabStateY, tabPressedY},
        {2, {398, 54, 194, 38, 391, 1}, tabStateY, tabPressedY},
        {3, {702, 6, 98, 42, 586, 1}, -1, -1},
    };
    // On every page the items are numbered from 0 in vector order, so an item's hover row is
    // rows[item].
    all.insert(all.end(), items.begin(), items.end());
    for (const Row& r : all) page.rows.push_back(r.rect);
    // Adds a row for each item that has a picture at this place of the chip
    // picture (the state or the pressed look), and notes the items.
    auto addLooks = [&](float Row::*lookSrcY, std::vector<int>& lookItems) {
        for (const Row& r : all) {
            if (r.*lookSrcY < 0) continue;
            ItemRect look = r.rect;
            look.srcY = r.*lookSrcY;
            page.rows.push_back(look);
            lookItems.push_back(r.item);
        }
    };
    // Counted before the copies are appended. On the general page there are 4 + 10 = 14 hover rows
    // and 13 state copies (three tabs and ten options), so firstState is 14 and firstPressed is
    // 27.
    page.firstState = int(page.rows.size());
    addLooks(&Row::stateSrcY, page.stateItems);
    page.firstPressed = int(page.rows.size());
    addLooks(&Row::pressedSrcY, page.pressedItems);
    page.pressedCount = int(page.pressedItems.size());
    return page;
}

ConfigPageLayout BuildGeneral() {
    std::vector<Row> rows;
    const float xs[4] = {37, 210, 427, 599};
    const float srcXs[4] = {1, 166, 331, 496};
    const float ys[3] = {155, 254, 354};
    const float hs[3] = {32, 35, 35};
    const float srcYs[3] = {44, 77, 113};
    const float stateYs[3] = {188, 221, 257};
    const float pressedYs[3] = {332, 365, 401};
    int item = 4;
    // Rows 0 and 1 have four options and row 2 has two, so items 4..13 are used; the fourth column
    // is one pixel wider.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < (row == 2 ? 2 : 4); ++col)
            rows.push_back({item++,
                            {xs[col], ys[row], col == 3 ? 165.0f : 164.0f, hs[row], srcXs[col], srcYs[row]},
                            stateYs[row],
                            pressedYs[row]});
    ConfigPageLayout page = Build(u"Def", u"System/Option/Option_Def_Chip.png", 149, 293, rows);
    // Four shared items plus ten options.
    page.itemCount = 14;
    return page;
}

ConfigPageLayout BuildSound() {
    std::vector<Row> rows;
    const float rowY[3] = {130, 205, 280};
    const float stepSrcX[3][2] = {{1, 80}, {159, 238}, {317, 396}};
    int item = 4;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 2; ++k)
            rows.push_back({item++, {k ? 697.0f : 97.0f, rowY[r], 78, 31, stepSrcX[r][k], 44}, -1, -1});
    const float optX[4] = {37, 210, 427, 599};
    const float optSrcX[4] = {1, 165, 329, 493};
    for (int k = 0; k < 4; ++k)
        rows.push_back({item++, {optX[k], 374, k == 3 ? 165.0f : 163.0f, 34, optSrcX[k], 76}, 246, 320});
    const float levelSrcY[3] = {111, 143, 175};
    // Items 14..43 are the ten level buttons of each of the three rows, with no state or pressed
    // look; itemCount still counts only items 0..13.
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < kLevelButtons; ++b)
            rows.push_back({item++,
                            {kLevelButtonX[b], rowY[r], LevelButtonWidth(b), 31, kLevelButtonSrcX[b],
                             levelSrcY[r]},
                            -1,
                            -1});
    ConfigPageLayout page = Build(u"Sound", u"System/Option/Option_Sound_Chip.png", 207, 281, rows);
    page.itemCount = 14;
    return page;
}

ConfigPageLayout BuildSomCon() {
    std::vector<Row> rows = {
        {4, {438, 375, 163, 34, 1, 44}, 149, 254},
        {5, {610, 375, 164, 34, 165, 44}, 149, 254},
    };
    const float portX[10] = {11, 89, 168, 246, 324, 403, 481, 559, 638, 716};
    const float portSrcX[10] = {1, 72, 143, 214, 285, 356, 427, 498, 569, 640};
    // The ten port buttons (items 6..15) have a state look but no pressed look.
    for (int i = 0; i < 10; ++i) rows.push_back({6 + i, {portX[i], 153, 70, 28, portSrcX[i], 81}, 186, -1});
    rows.push_back({16, {8, 234, 166, 36, 330, 44}, 149, 254});
    rows.push_back({17, {181, 234, 167, 36, 497, 44}, 149, 254});
    ConfigPageLayout page = Build(u"SomCon", u"System/Option/Option_SomCon_Chip.png", 110, 215, rows);
    page.itemCount = 18;
    return page;
}

// Linear search that returns the index of the first match, or -1.
int Find(const std::vector<int>& items, int item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return int(i);
    return -1;
}

// Next item for up, down, left, right.
constexpr int kGeneralKeys[14][4] = {
    {3, 4, 2, 1},   {3, 5, 0, 2},   {3, 7, 1, 0},   {13, 0, 3, 3},  {0, 8, 7, 5},
    {1, 9, 4, 6},   {2, 10, 5, 7},  {2, 11, 6, 4},  {4, 12, 11, 9}, {5, 13, 8, 10},
    {6, 12, 9, 11}, {7, 13, 10, 8}, {8, 3, 13, 13}, {9, 3, 12, 12},
};
constexpr int kSoundKeys[14][4] = {
    {3, 4, 2, 1}, {3, 4, 0, 2}, {3, 5, 1, 0},  {13, 0, 3, 3},  {0, 6, 5, 5},
    {2, 7, 4, 4}, {4, 8, 7, 7}, {5, 9, 6, 6},  {6, 10, 9, 9},  {7, 13, 8, 8},
    {8, 3, 13, 11}, {8, 3, 10, 12}, {9, 3, 11, 13}, {9, 3, 12, 10},
};

}  // namespace

int ConfigPageLayout::StateRow(int item) const {
    int i = Find(stateItems, item);
    return i < 0 ? -1 : firstState + i;
}

int ConfigPageLayout::PressedRow(int item) const {
    int i = Find(pressedItems, item);
    return i < 0 ? -1 : firstPressed + i;
}

const ConfigPageLayout& GetConfigPage(int page) {
    // The tables are built on the first call and kept; a page outside 0..2 gives the general page.
    static const ConfigPageLayout pages[kPageCount] = {BuildGeneral(), BuildSound(), BuildSomCon()};
    return pages[page >= 0 && page < kPageCount ? page : 0];
}

int ConfigKeyTarget(int page, int item, int direction) {
    // Only items 0..13 have table entries; any other item, a bad direction, or the SomCon page
    // gives 3, the close item.
    if (item < 0 || item >= 14 || direction < 0 || direction > 3) return 3;
    if (page == kPageGeneral) return kGeneralKeys[item][direction];
    if (page == kPageSound) return kSoundKeys[item][direction];
    return 3;
}

}  // namespace MENU
