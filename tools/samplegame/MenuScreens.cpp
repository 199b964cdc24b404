/*
 * Builds the sample's menu pictures and click maps and adds them to the game files: for each
 * screen a base picture, a chip picture holding the other looks of its elements, and a list of
 * numbered click areas. The recurring step is Lay, which draws an item's Normal face on the base
 * at (x, y) and another look on the chip at (sx, sy) with the same size; ChipLook adds more looks
 * in the same chip column at other rows. Each builder collects ClickArea records as it lays items,
 * so an item's number is fixed by the order of drawing and the caller's offsets. Pictures are
 * written with AddSystemPng only after all drawing on them is done, and AddMenuScreens runs every
 * builder in turn.
 */
#include "tools/samplegame/MenuScreens.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/samplegame/ClickMaps.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/MenuArt.h"

namespace samplegame {

namespace {

// One item: where it lies on the content area, where its picture lies on the
// chip picture (same size), and its label.
struct Item {
    // Only x, y, w and h reach the click area; sx and sy are read by Lay and ChipLook alone.
    int x, y, w, h, sx, sy;
    std::string label;
};

// The item number comes from the caller, not from the Item, so the same Item can be item 0 in one
// map and item 20 in another.
ClickArea AreaOf(const Item& it, int item) {
    return {static_cast<float>(it.x), static_cast<float>(it.y), static_cast<float>(it.w), static_cast<float>(it.h),
            item};
}

// The width of an item's face: an item that reaches the right edge of the
// screen keeps clear of it, so that the whole face with its frame shows.
int FaceWidth(const Item& it) {
    constexpr int kScreenWidth = 800, kClearance = 6;
    // Example: a Close button at x 702, 98 wide, reaches 800, so its face is drawn 92 wide, while
    // its click area from AreaOf keeps the full 98.
    return it.x + it.w >= kScreenWidth ? it.w - kClearance : it.w;
}

// The item resting on the base picture, and its look at its source on the chip.
void Lay(const MenuArt& art, Canvas& base, Canvas& chip, const Item& it, Look chipLook) {
    // Base and chip use the same trimmed width, so the two pictures of one item line up pixel for
    // pixel.
    art.Face(base, it.x, it.y, FaceWidth(it), it.h, it.label, Look::Normal);
    art.Face(chip, it.sx, it.sy, FaceWidth(it), it.h, it.label, chipLook);
}

// Another look of the same element at another row of the chip picture.
void ChipLook(const MenuArt& art, Canvas& chip, const Item& it, int srcY, Look look) {
    // The chip column sx is kept and only the row changes, so every look of one element stacks in
    // a single column of the chip.
    art.Face(chip, it.sx, srcY, FaceWidth(it), it.h, it.label, look);
}

// The output is cut to 127 characters plus the terminator by snprintf; patterns with fewer than
// three %d leave the surplus int arguments unread, which is why b and c default to 0.
std::string Format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// ---- title screen ----------------------------------------------------------

void AddTitleVersion(GameFiles& files, const MenuArt& art, const std::string& name, int y, bool cleared) {
    // Index i of every table describes the same button: label, screen x, width and chip column.
    // Example: Settings lies at x 465, 116 wide, with its hover picture at chip x 351.
    static const char* const kLabels[5] = {"New Game", "Load", "Gallery", "Settings", "Exit"};
    static const int kX[5] = {112, 230, 348, 465, 582}, kW[5] = {116, 116, 115, 116, 116},
                     kSrcX[5] = {1, 118, 235, 351, 468};
    // The title screen lies over the title background: only the name of the
    // game and a band behind the buttons are drawn.
    Canvas base = art.Base(Backdrop::Clear, "");
    art.Text().DrawShadowed(base, 0, 110, 800, 90, "Meridalune", 64, 0xFFF4F0E0u);
    art.Text().DrawShadowed(base, 0, 185, 800, 30, cleared ? "the tide has turned" : "a story of the harbour moon", 20,
                            0xFFC8D4F0u);
    // The band starts 6 pixels above the buttons and is 50 high, so for y 353 it covers rows
    // 347..396 around the 38-high buttons at 353..390, and x 100..709 around buttons spanning
    // 112..697.
    base.FillRect(100, y - 6, 610, 50, 0x70000000u);
    // The chip holds the hover looks in the row at y 1 and, from y 40, the Locked face.
    Canvas chip = art.Chip(600, 80);
    std::vector<ClickArea> areas;
    for (int i = 0; i < 5; ++i) {
        const Item it{kX[i], y, kW[i], 38, kSrcX[i], 1, kLabels[i]};
        Lay(art, base, chip, it, Look::Hover);
        // Click items 0..4 follow the label order, New Game to Exit.
        areas.push_back(AreaOf(it, i));
    }
    // Over the gallery button while the story has not been cleared.
    art.Face(chip, 235, 40, 115, 38, "Locked", Look::Disabled);
    AddSystemPng(files, "Title/" + name + ".png", base);
    AddSystemPng(files, "Title/" + name + "_Chip.png", chip);
    AddMenuClickMaps(files, "Title/" + name, areas);
}

}  // namespace

void AddTitleScreen(GameFiles& files, const MenuArt& art) {
    // The two versions differ only in the button row (353 or 405) and the subtitle; each gets its
    // own base, chip and map under its own name.
    AddTitleVersion(files, art, "Title", 353, false);
    AddTitleVersion(files, art, "Title_Clear", 405, true);
}

// ---- exit popup ------------------------------------------------------------

void AddExitPopup(GameFiles& files, const MenuArt& art) {
    // One pair of items and one chip serve both popups, so Yes is item 0 and No item 1 in each.
    const Item yes{230, 334, 166, 39, 1, 1, "Yes"}, no{404, 334, 167, 39, 168, 1, "No"};
    // 340 wide holds No's chip picture at x 168 with width 167, which ends at column 334.
    Canvas chip = art.Chip(340, 42);
    for (const auto& [name, question] : {std::pair<std::string, std::string>{"Popup_Exit", "Quit the game?"},
                                         {"Popup_Title", "Return to the title screen?"}}) {
        // Panel 440 x 250 with its top at y 150, so it spans rows 150..399 and contains the
        // buttons at y 334.
        Canvas base = art.Base(Backdrop::Popup, question, 440, 250, 150);
        // Each pass redraws the same faces onto the shared chip; the chip is written once after
        // the loop.
        Lay(art, base, chip, yes, Look::Hover);
        Lay(art, base, chip, no, Look::Hover);
        AddSystemPng(files, "Exit/" + name + ".png", base);
    }
    AddSystemPng(files, "Exit/Popup_Chip.png", chip);
    // One map, Exit/Popup, serves both popup pictures because their buttons lie in the same
    // places.
    AddMenuClickMaps(files, "Exit/Popup", {AreaOf(yes, 0), AreaOf(no, 1)});
}

// ---- settings screen -------------------------------------------------------

namespace {

// A switch item: its hover picture at src, the setting in force at stateY and
// the hover over it at pressedY (0: none).
struct Switch {
    Item item;
    // Only values above 0 draw a look, as AddSettingsPage checks each one separately.
    int stateY, pressedY;
};

// Item numbers on a page are tabs 0..3, then switches from 4 on in the given order, then
// extraAreas with their own numbers. chip arrives by value and may already hold looks drawn by the
// caller.
void AddSettingsPage(GameFiles& files, const MenuArt& art, const std::string& mapName,
                     const std::vector<std::string>& basePictures, int page, const std::vector<Switch>& switches,
                     const std::vector<std::pair<int, std::string>>& rowTitles, Canvas chip,
                     std::vector<ClickArea> extraAreas, const std::function<void(Canvas&)>& extraBase) {
    static const char* const kTabs[4] = {"General", "Sound", "Motion Device", "Close"};
    static const Item kTabItems[4] = {{10, 54, 194, 38, 1, 1, kTabs[0]},
                                      {204, 54, 194, 38, 196, 1, kTabs[1]},
                                      {398, 54, 194, 38, 391, 1, kTabs[2]},
                                      {702, 6, 98, 42, 586, 1, kTabs[3]}};
    // Rows for the active tab's State and Pressed looks, indexed by page 0 General, 1 Sound, 2
    // Motion Device. Example: on General the State look starts at row 149, just below the
    // message-window switches, whose chip pictures end at row 147.
    static const int kTabStateY[3] = {149, 207, 110}, kTabPressedY[3] = {293, 281, 215};
    std::vector<ClickArea> areas;
    Canvas base = art.Base(Backdrop::Screen, "Settings");
    for (int i = 0; i < 4; ++i) {
        Lay(art, base, chip, kTabItems[i], Look::Hover);
        areas.push_back(AreaOf(kTabItems[i], i));
    }
    // page indexes both the tab list and these row tables, so it must be 0, 1 or 2; Close has no
    // such looks.
    ChipLook(art, chip, kTabItems[page], kTabStateY[page], Look::State);
    ChipLook(art, chip, kTabItems[page], kTabPressedY[page], Look::Pressed);
    for (size_t i = 0; i < switches.size(); ++i) {
        const Switch& s = switches[i];
        Lay(art, base, chip, s.item, Look::Hover);
        // Sound's arrow switches pass 0 for both rows and so get only their hover look.
        if (s.stateY > 0) ChipLook(art, chip, s.item, s.stateY, Look::State);
        if (s.pressedY > 0) ChipLook(art, chip, s.item, s.pressedY, Look::Pressed);
        // Switch i becomes item i + 4, after the four tabs. Example: on General, Wide is item 4
        // and Hide item 13.
        areas.push_back(AreaOf(s.item, static_cast<int>(i) + 4));
    }
    // Each title is centred in a strip from x 30 to 769, 26 high, starting at its given y.
    for (const auto& [y, title] : rowTitles) art.Caption(base, 30, y, 740, 26, title, 18, 0xFFC8D4F0u);
    // extraBase runs after the titles and switches, so what it draws lies on top of them; an empty
    // function is skipped.
    if (extraBase) extraBase(base);
    // extraAreas keep the numbers the caller gave them. Sound's level buttons use 14..43, which
    // follow its ten switches at 4..13.
    areas.insert(areas.end(), extraAreas.begin(), extraAreas.end());
    for (const std::string& picture : basePictures) {
        // Each picture starts from a copy of the finished base, so the _Set caption never carries
        // into a later picture.
        Canvas b = base;
        if (picture.find("_Set") != std::string::npos) art.Caption(b, 420, 415, 360, 30, "device switched on", 16);
        AddSystemPng(files, "Option/" + picture, b);
    }
    AddSystemPng(files, "Option/Option_" + mapName + "_Chip.png", chip);
    AddMenuClickMaps(files, "Option/Option_" + mapName, areas);
}

}  // namespace

void AddSettingsScreen(GameFiles& files, const MenuArt& art) {
    // General page.
    {
        // Switches sharing a row share stateY and pressedY, and their chip columns 1, 166, 331 and
        // 496 follow the screen order.
        const std::vector<Switch> s = {
            {{37, 155, 164, 32, 1, 44, "Wide"}, 188, 332},
            {{210, 155, 164, 32, 166, 44, "4:3"}, 188, 332},
            {{427, 155, 164, 32, 331, 44, "Window"}, 188, 332},
            {{599, 155, 165, 32, 496, 44, "Full Screen"}, 188, 332},
            {{37, 254, 164, 35, 1, 77, "Skip All"}, 221, 365},
            {{210, 254, 164, 35, 166, 77, "Skip Read"}, 221, 365},
            {{427, 254, 164, 35, 331, 77, "Super Skip On"}, 221, 365},
            {{599, 254, 165, 35, 496, 77, "Super Skip Off"}, 221, 365},
            {{37, 354, 164, 35, 1, 113, "Show"}, 257, 401},
            {{210, 354, 164, 35, 166, 113, "Hide"}, 257, 401},
        };
        // General has no extra click areas and no extra drawing, hence the two empty arguments.
        AddSettingsPage(files, art, "Def", {"Option_Def.png"}, 0, s,
                        {{120, "Screen shape and window"}, {222, "Skipping"}, {322, "Message window"}},
                        art.Chip(670, 440), {}, {});
    }
    // Sound page: arrows, two switches and three rows of ten level buttons.
    {
        // The first level button is 54 wide and the rest 52, both on screen (175, 229, 281...) and
        // on the chip (1, 55, 107...), so the steps are 54 and then 52.
        static const int kLevelX[10] = {175, 229, 281, 333, 385, 437, 489, 541, 593, 645};
        static const int kLevelSrcX[10] = {1, 55, 107, 159, 211, 263, 315, 367, 419, 471};
        static const int kRowY[3] = {130, 205, 280}, kRowSrcY[3] = {111, 143, 175};
        // All six arrow pictures share chip row 44; row r's minus and plus pictures lie at
        // kDownSrcX[r] and kUpSrcX[r], 79 apart for 78-wide faces.
        static const int kDownSrcX[3] = {1, 159, 317}, kUpSrcX[3] = {80, 238, 396};
        Canvas chip = art.Chip(670, 360);
        std::vector<Switch> s;
        for (int r = 0; r < 3; ++r) {
            // Arrows go in row order, minus before plus, so row r's minus is item 4 + 2r and its
            // plus item 5 + 2r.
            s.push_back({{97, kRowY[r], 78, 31, kDownSrcX[r], 44, "-"}, 0, 0});
            s.push_back({{697, kRowY[r], 78, 31, kUpSrcX[r], 44, "+"}, 0, 0});
        }
        // After the six arrows these four switches become items 10..13.
        s.push_back({{37, 374, 163, 34, 1, 76, "Male On"}, 246, 320});
        s.push_back({{210, 374, 163, 34, 165, 76, "Male Off"}, 246, 320});
        s.push_back({{427, 374, 163, 34, 329, 76, "Mute On"}, 246, 320});
        s.push_back({{599, 374, 165, 34, 493, 76, "Mute Off"}, 246, 320});
        std::vector<ClickArea> levels;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 10; ++k) {
                const int w = k == 0 ? 54 : 52;
                // The lit level: the bar is a strip of these from the first button on.
                art.Face(chip, kLevelSrcX[k], kRowSrcY[r], w, 31, std::to_string(k + 1), Look::State);
                // Level k of row r is item 14 + 10r + k. Example: Voices level 10 (r 2, k 9) is
                // item 43 at x 645, y 280.
                levels.push_back({static_cast<float>(kLevelX[k]), static_cast<float>(kRowY[r]), static_cast<float>(w),
                                  31.0f, 14 + r * 10 + k});
            }
        // Draws the resting level faces on the base; handed over as extraBase, it runs inside
        // AddSettingsPage after the row titles.
        auto levelSlots = [&](Canvas& base) {
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 10; ++k)
                    art.Face(base, kLevelX[k], kRowY[r], k == 0 ? 54 : 52, 31, std::to_string(k + 1), Look::Normal);
        };
        // The chip already holds the level looks and is moved into the page builder, which adds
        // the tabs and switches on top.
        AddSettingsPage(files, art, "Sound", {"Option_Sound.png"}, 1, s,
                        {{100, "Music"}, {175, "Sound effects"}, {250, "Voices"}, {342, "Male voices and mute"}},
                        std::move(chip), levels, levelSlots);
    }
    // Motion device page.
    {
        // Screen columns step by 78 or 79, chip columns by 71, so the 70-wide port faces pack
        // closely on the chip.
        static const int kPortX[10] = {11, 89, 168, 246, 324, 403, 481, 559, 638, 716};
        static const int kPortSrcX[10] = {1, 72, 143, 214, 285, 356, 427, 498, 569, 640};
        std::vector<Switch> s = {
            {{438, 375, 163, 34, 1, 44, "Device On"}, 149, 254},
            {{610, 375, 164, 34, 165, 44, "Device Off"}, 149, 254},
        };
        // Each port gets a State look at row 186 but no Pressed look, since pressedY is 0.
        for (int k = 0; k < 10; ++k) s.push_back({{kPortX[k], 153, 70, 28, kPortSrcX[k], 81, "COM" + std::to_string(k + 1)}, 186, 0});
        s.push_back({{8, 234, 166, 36, 330, 44, "Test Start"}, 149, 254});
        s.push_back({{181, 234, 167, 36, 497, 44, "Test Stop"}, 149, 254});
        // Both base pictures share one chip and one map; only the second, named with _Set, gains
        // the device-on caption.
        AddSettingsPage(files, art, "SomCon", {"Option_SomCon.png", "Option_SomCon_Set.png"}, 2, s,
                        {{120, "Serial port"}, {200, "Device test"}, {340, "Motion device"}}, art.Chip(720, 300), {},
                        {});
    }
}

// ---- motion device notice --------------------------------------------------

void AddDeviceNotice(GameFiles& files, const MenuArt& art) {
    const Item ok{320, 338, 162, 32, 1, 1, "OK"};
    // Panel 480 x 250 with its top at y 150, holding the OK button at y 338.
    Canvas base = art.Base(Backdrop::Popup, "No motion device was found.", 480, 250, 150);
    Canvas chip = art.Chip(170, 40);
    Lay(art, base, chip, ok, Look::Hover);
    AddSystemPng(files, "Option/Pop_Som.png", base);
    AddSystemPng(files, "Option/Pop_Som_Chip.png", chip);
    // OK is the single item, number 0.
    AddMenuClickMaps(files, "Option/Pop_Som", {AreaOf(ok, 0)});
}

// ---- save and load ---------------------------------------------------------

namespace {

// Ten slot rows, page buttons and the comment balloons shared by the save and
// load screen and the gallery's play-data tab. Rows are items rowItem..+9,
// pages pageItem..+9.
void LaySlotPages(const MenuArt& art, Canvas& base, Canvas& chip, std::vector<ClickArea>& areas, int rowItem,
                  int pageItem) {
    for (int i = 0; i < 10; ++i) {
        // Row i lies at y 96 + 33i, 31 high with a 2-pixel gap, so row 9 covers 393..423; on the
        // chip the rows are 32 apart from y 122.
        const Item row{0, 96 + 33 * i, 799, 31, 1, 122 + 32 * i, ""};
        // Neighbouring rows alternate between two tints so the slots read apart.
        base.FillRect(row.x, row.y, row.w, row.h, i % 2 ? 0x60101830u : 0x60202A48u);
        base.Frame(row.x, row.y, row.w, row.h, 1, 0x80607090u);
        // Slot rows carry no label: the chip holds a framed highlight rectangle of the row's size.
        chip.FillRect(row.sx, row.sy, row.w, row.h, 0x704A70B0u);
        chip.Frame(row.sx, row.sy, row.w, row.h, 1, 0xFFE0E8FFu);
        areas.push_back(AreaOf(row, rowItem + i));
    }
    for (int p = 0; p < 10; ++p) {
        // Page 1 is 39 wide at x 410; page p after it starts at 449 + 38(p - 1), so page 10 is at
        // 753 and ends at 790. Chip columns step by 40 from 391.
        const Item page{p == 0 ? 410 : 449 + 38 * (p - 1), 60, p == 0 ? 39 : 38, 25, 391 + 40 * p, 44,
                        std::to_string(p + 1)};
        Lay(art, base, chip, page, Look::Hover);
        // With height 25, the looks at rows 44, 70 and 96 stack 26 apart.
        ChipLook(art, chip, page, 70, Look::State);
        ChipLook(art, chip, page, 96, Look::Pressed);
        areas.push_back(AreaOf(page, pageItem + p));
    }
    // Five rows of two 472 x 97 balloons from chip y 442; the last pair ends at row 930, inside
    // the 940-high chip.
    for (int e = 0; e < 10; ++e) {
        // The balloon that shows a slot's comment, stretched to its text.
        const int sx = e % 2 == 0 ? 1 : 474, sy = 442 + 98 * (e / 2);
        chip.FillRect(sx, sy, 472, 97, 0xE8F4F0E0u);
        chip.Frame(sx, sy, 472, 97, 2, 0xFF5A4A30u);
    }
}

}  // namespace

void AddSaveLoadScreen(GameFiles& files, const MenuArt& art) {
    // One chip serves both passes and is written after the loop; the load pass redraws the same
    // looks over the save pass's.
    Canvas chip = art.Chip(1024, 940);
    // Back and Route Map share chip row 1, at columns 391 and 1, above the page looks at row 44.
    const Item back{702, 6, 98, 42, 391, 1, "Back"}, routeMap{10, 54, 194, 38, 1, 1, "Route Map"};
    for (bool save : {true, false}) {
        std::vector<ClickArea> areas;
        Canvas base = art.Base(Backdrop::Screen, save ? "Save" : "Load");
        // Slot rows are items 0..9 and pages 10..19, so Back is item 20 and Route Map item 21.
        LaySlotPages(art, base, chip, areas, 0, 10);
        Lay(art, base, chip, back, Look::Hover);
        areas.push_back(AreaOf(back, 20));
        if (save) {
            // In save mode the route-map button goes on the chip only: the base lacks it and no
            // click area is added.
            art.Face(chip, routeMap.sx, routeMap.sy, routeMap.w, routeMap.h, routeMap.label, Look::Hover);
        } else {
            Lay(art, base, chip, routeMap, Look::Hover);
            areas.push_back(AreaOf(routeMap, 21));
        }
        AddSystemPng(files, save ? "SaveLoad/Save.png" : "SaveLoad/Load.png", base);
        // One map serves both modes; the route-map button acts in load mode only.
        if (!save) AddMenuClickMaps(files, "SaveLoad/SaveLoad", areas);
    }
    AddSystemPng(files, "SaveLoad/SaveLoad_Chip.png", chip);
    // A bare panel with only its heading, centred down the screen because panelY keeps its default
    // of -1.
    Canvas saving = art.Base(Backdrop::Popup, "Saving...", 320, 120);
    AddSystemPng(files, "SaveLoad/Popup_Save.png", saving);
}

// ---- feeling gauge popup ---------------------------------------------------

void AddFeelingPopup(GameFiles& files, const MenuArt& art) {
    // Save is item 0 and Go On item 1 in the map shared by both popups.
    const Item yes{232, 274, 164, 35, 1, 1, "Save"}, no{405, 274, 163, 35, 166, 1, "Go On"};
    Canvas chip = art.Chip(610, 210);
    // Wide enough for the bars, which the popup places from x = 150 to 754.
    constexpr int kFeelPanelWidth = 720;
    // Draws the two names and two dark troughs; each frame lies 2 pixels outside its trough on
    // every side.
    auto gauges = [&](Canvas& base) {
        art.Caption(base, 40, 368, 110, 22, "Tomas", 16);
        art.Caption(base, 40, 394, 110, 22, "Mira", 16);
        base.FillRect(150, 371, 604, 18, 0x80000000u);
        base.FillRect(150, 398, 604, 17, 0x80000000u);
        base.Frame(148, 369, 608, 22, 1, 0xFFB8C6E8u);
        base.Frame(148, 396, 608, 21, 1, 0xFFB8C6E8u);
    };
    // The heading is left empty, and the question is written below with Caption across the full
    // width at y 60.
    Canvas saveBase = art.Base(Backdrop::Popup, "", kFeelPanelWidth, 400);
    art.Caption(saveBase, 0, 60, 800, 40, "The route has ended. Save before going on?", 22);
    gauges(saveBase);
    Lay(art, saveBase, chip, yes, Look::Hover);
    Lay(art, saveBase, chip, no, Look::Hover);
    // The view popup gets no buttons on its base but shares the chip and map with the save popup.
    Canvas viewBase = art.Base(Backdrop::Popup, "", kFeelPanelWidth, 400);
    art.Caption(viewBase, 0, 60, 800, 40, "Feelings at the end of the route", 22);
    gauges(viewBase);
    // The two bars at full length; the popup shows as much of them as the feelings reach.
    for (int x = 0; x < 604; ++x) {
        // Column x uses the blend value x * 256 / 604, which runs 0..255; x 302 gives 128. The
        // bars fill rows 37..54 and 56..72, the trough heights 18 and 17.
        chip.FillRect(1 + x, 37, 1, 18, Mix(0xFF3A78D8u, 0xFF9AD0FFu, x * 256 / 604));
        chip.FillRect(1 + x, 56, 1, 17, Mix(0xFFD83A6Au, 0xFFFFB0C8u, x * 256 / 604));
    }
    // The countdown digits: units at row 74, tens at row 141. The popup lays
    // the tens' rectangle (x 348, 57 wide) over the left of the units' one
    // (x 394): the tens digit stands at the right of its picture and the units
    // digit at the left of its own, so that the two read as one number.
    constexpr int kDigitSize = 52, kTensRight = 53, kUnitsLeft = 5;
    // Digit d uses chip column 1 + 60d in both digit rows.
    for (int d = 0; d < 10; ++d) {
        const std::string digit = std::to_string(d);
        // Boxes exactly as wide as the measured digit fix where its edges fall, so its position in
        // the cell can be set from either side.
        const int advance = art.Text().Measure(digit, kDigitSize);
        // The units digit starts 5 pixels into its cell.
        art.Text().DrawCentred(chip, 1 + 60 * d + kUnitsLeft, 74, advance, 66, digit, kDigitSize, 0xFFFFF6E0u);
        // The tens box ends 53 pixels into the cell whatever the digit's width; a digit measuring
        // 30 for d 3 would start at 1 + 180 + 23 = 204.
        art.Text().DrawCentred(chip, 1 + 60 * d + kTensRight - advance, 141, advance, 63, digit, kDigitSize,
                               0xFFFFF6E0u);
    }
    AddSystemPng(files, "SaveLoad/Pop_Save_Feel.png", saveBase);
    AddSystemPng(files, "SaveLoad/Pop_View_Feel.png", viewBase);
    AddSystemPng(files, "SaveLoad/Pop_Save_Feel_Chip.png", chip);
    AddMenuClickMaps(files, "SaveLoad/Pop_Save_Feel", {AreaOf(yes, 0), AreaOf(no, 1)});
}

// ---- back log --------------------------------------------------------------

void AddBackLogView(GameFiles& files, const MenuArt& art) {
    struct Layout {
        const char* name;
        Item items[5];
        int chipW, chipH;
    };
    // The vertical layout puts four paging buttons along the bottom and the horizontal one four
    // buttons down the right edge; both put Close, item 4, at the top right.
    const Layout layouts[2] = {
        {"BackLog_Vertical",
         {{10, 409, 90, 34, 1, 1, "<<"},
          {100, 409, 89, 34, 92, 1, "<"},
          {611, 409, 89, 34, 1, 36, ">"},
          {700, 409, 90, 34, 91, 36, ">>"},
          {702, 6, 98, 42, 1, 71, "Close"}},
         200, 120},
        {"BackLog_Horizon",
         {{758, 63, 36, 92, 1, 1, "^^"},
          {758, 155, 36, 89, 38, 1, "^"},
          {758, 244, 36, 89, 75, 1, "v"},
          {758, 333, 36, 92, 112, 1, "vv"},
          {702, 6, 98, 42, 149, 1, "Close"}},
         256, 100},
    };
    // Each layout gets its own chip of chipW x chipH and its own map, items 0..4 in array order.
    for (const Layout& l : layouts) {
        Canvas base = art.Base(Backdrop::Overlay, "Back Log");
        Canvas chip = art.Chip(l.chipW, l.chipH);
        std::vector<ClickArea> areas;
        for (int i = 0; i < 5; ++i) {
            Lay(art, base, chip, l.items[i], Look::Hover);
            areas.push_back(AreaOf(l.items[i], i));
        }
        AddSystemPng(files, std::string("BackLog/") + l.name + ".png", base);
        AddSystemPng(files, std::string("BackLog/") + l.name + "_Chip.png", chip);
        AddMenuClickMaps(files, std::string("BackLog/") + l.name, areas);
    }
}

// ---- route map -------------------------------------------------------------

namespace {

struct RoutePage {
    // firstPoint counts the points on the story's earlier pages, so each page's numbering
    // continues the last one's.
    int firstPoint, nodeCount;
};

// The route points of each story as the route map pages them.
const std::vector<std::vector<RoutePage>>& RoutePages() {
    // Six stories, each a list of pages. Example: the fourth story has four pages holding points
    // 1..8, 9..16, 17..31 and 32..35.
    static const std::vector<std::vector<RoutePage>> pages = {
        {{0, 4}},
        {{0, 9}},
        {{0, 7}, {7, 4}},
        {{0, 8}, {8, 8}, {16, 15}, {31, 4}},
        {{0, 11}, {11, 18}, {29, 19}, {48, 9}},
        {{0, 11}, {11, 9}, {20, 13}, {33, 12}},
    };
    return pages;
}

// Where node i of a page lies: the first story's four points on one line, the
// others seven to a row.
void NodePlace(int story, int node, int* x, int* y) {
    static const int kStory1X[4] = {21, 186, 388, 741};
    // The clamp puts any node past the fourth onto the last of the four places.
    if (story == 0) {
        *x = kStory1X[std::clamp(node, 0, 3)];
        *y = 242;
        return;
    }
    *x = 40 + 105 * (node % 7);
    *y = 120 + 90 * (node / 7);
}

}  // namespace

void AddRouteMap(GameFiles& files, const MenuArt& art) {
    // Screen x and chip column of the same index belong to one tab or one arrow.
    static const int kTabX[6] = {562, 601, 639, 677, 715, 753}, kTabSrcX[6] = {1, 41, 80, 119, 158, 197};
    static const int kArrowX[4] = {7, 63, 132, 188}, kArrowSrcX[4] = {236, 293, 350, 407};
    const auto& stories = RoutePages();
    // Each page of each story gets its own base, chip and map.
    for (int story = 0; story < 6; ++story) {
        const int pageCount = static_cast<int>(stories[story].size());
        for (int page = 0; page < pageCount; ++page) {
            const RoutePage& rp = stories[story][page];
            const int ss = story + 1;
            // Stories 1 and 2 have no page suffix, as in RouteMap/01/RouteMap01; later stories add
            // one, as in RouteMap/04/RouteMap04-2.
            const std::string stem = story < 2 ? Format("RouteMap/%02d/RouteMap%02d", ss, ss)
                                               : Format("RouteMap/%02d/RouteMap%02d-%d", ss, ss, page + 1);
            Canvas base = art.Base(Backdrop::Screen, "");
            Canvas chip = art.Chip(760, 264);
            std::vector<ClickArea> areas;
            // Tabs are items 0..5, each with looks at chip rows 1, 27 and 53, 26 apart for their
            // height of 25.
            for (int t = 0; t < 6; ++t) {
                const Item tab{kTabX[t], 10, t == 0 ? 39 : 38, 25, kTabSrcX[t], 1, std::to_string(t + 1)};
                Lay(art, base, chip, tab, Look::Hover);
                ChipLook(art, chip, tab, 27, Look::State);
                ChipLook(art, chip, tab, 53, Look::Pressed);
                areas.push_back(AreaOf(tab, t));
            }
            // Return is item 6; its chip picture at x 236 sits past the last tab's, which ends at
            // column 234.
            const Item ret{10, 5, 194, 35, 236, 1, "Return"};
            Lay(art, base, chip, ret, Look::Hover);
            areas.push_back(AreaOf(ret, 6));
            for (int a = 0; a < 4; ++a) {
                // Arrows are items 7..10, odd ones pointing right, each with hover at chip row 37
                // and disabled at row 62.
                const Item arrow{kArrowX[a], 45, 56, 24, kArrowSrcX[a], 37, ""};
                const bool right = a % 2 == 1;
                art.Arrow(base, arrow.x, arrow.y, arrow.w, arrow.h, right, Look::Normal);
                art.Arrow(chip, arrow.sx, 37, arrow.w, arrow.h, right, Look::Hover);
                art.Arrow(chip, arrow.sx, 62, arrow.w, arrow.h, right, Look::Disabled);
                areas.push_back(AreaOf(arrow, 7 + a));
            }
            art.Caption(base, 0, 84, 800, 26,
                        pageCount > 1 ? Format("Story %d - page %d of %d", ss, page + 1, pageCount)
                                      : Format("Story %d", ss),
                        18, 0xFFC8D4F0u);
            // The paths between the points, then the points.
            int px = -1, py = -1;
            // Each segment is stamped with 41 dots of 3 x 3 from one point to the next; the 19 and
            // 18 offsets move a point's top-left corner toward the middle of its cell.
            for (int n = 0; n < rp.nodeCount; ++n) {
                int x, y;
                NodePlace(story, n, &x, &y);
                // px stays -1 until the first point is placed, so no path leads into the first
                // point.
                if (px >= 0) {
                    const int steps = 40;
                    for (int s = 0; s <= steps; ++s)
                        base.FillRect(px + 19 + (x - px) * s / steps, py + 18 + (y - py) * s / steps, 3, 3, 0xA0A0B4E0u);
                }
                px = x, py = y;
            }
            for (int n = 0; n < rp.nodeCount; ++n) {
                int x, y;
                NodePlace(story, n, &x, &y);
                // The fifth node on pages 2 and 3 of the fifth story is 40 wide instead of 38; its
                // disc, chip cell and click area all use that size.
                const int size = story == 4 && (page == 1 || page == 2) && n == 4 ? 40 : 38;
                // The disc's radius is size / 2 - 2, that is 17 for 38 and 18 for 40.
                base.Disc(x + size / 2, y + size / 2, size / 2 - 2, 0x80303A58u);
                // Numbers continue across pages: on the fourth story's third page node 0 is point
                // 17.
                const std::string number = std::to_string(rp.firstPoint + n + 1);
                // Chip cells are 39 apart, so with 19 nodes the last starts at column 703 and, at
                // size 38, ends at 740, inside the 760-wide chip.
                const int sx = 1 + 39 * n;
                const struct {
                    int y;
                    uint32_t colour;
                } looks[4] = {{105, 0xFFFFFFFFu}, {144, 0xFF6A7CA8u}, {183, 0xFFFFC040u}, {222, 0xFF9AD0FFu}};
                // The four looks stack at rows 105, 144, 183 and 222, 39 apart, each disc with its
                // number in dark text.
                for (const auto& look : looks) {
                    chip.Disc(sx + size / 2, look.y + size / 2, size / 2 - 2, look.colour);
                    art.Text().DrawCentred(chip, sx, look.y, size, size, number, 14, 0xFF101828u);
                }
                // The locator: a ring round the point.
                chip.Ellipse(sx + size / 2, 183 + size / 2, size / 2 - 8, size / 2 - 8, 0xFF202840u);
                art.Text().DrawCentred(chip, sx, 183, size, size, number, 14, 0xFFFFFFFFu);
                // Point n is item 11 + n, after the tabs, Return and the four arrows.
                areas.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(size),
                                 static_cast<float>(size), 11 + n});
            }
            AddSystemPng(files, stem + ".png", base);
            AddSystemPng(files, stem + "_Chip.png", chip);
            AddMenuClickMaps(files, stem, areas);
        }
    }
}

// ---- replay gallery --------------------------------------------------------

void AddReplayGallery(GameFiles& files, const MenuArt& art, const ThumbnailSource& thumbnail) {
    const Item tabs[3] = {{10, 54, 194, 38, 1, 1, "Scenes"},
                          {204, 54, 194, 38, 196, 1, "Play Data"},
                          {702, 6, 98, 42, 391, 1, "Back"}};
    // Scenes, Play Data and Back are items 0..2 on both tabs; only the first two get State and
    // Pressed looks at chip rows 40 and 79.
    auto layTabs = [&](Canvas& base, Canvas& chip, std::vector<ClickArea>& areas) {
        for (int i = 0; i < 3; ++i) {
            Lay(art, base, chip, tabs[i], Look::Hover);
            areas.push_back(AreaOf(tabs[i], i));
            if (i < 2) {
                ChipLook(art, chip, tabs[i], 40, Look::State);
                ChipLook(art, chip, tabs[i], 79, Look::Pressed);
            }
        }
    };
    // Scenes tab: four pages of twelve thumbnails.
    {
        // Cells are 164 x 94 in four columns and three rows.
        static const int kColX[4] = {55, 230, 406, 581}, kRowY[3] = {107, 213, 318};
        static const int kPageX[4] = {639, 677, 715, 753}, kPageSrcX[4] = {391, 431, 471, 511};
        Canvas base = art.Base(Backdrop::Screen, "Gallery");
        Canvas chip = art.Chip(700, 410);
        std::vector<ClickArea> areas;
        layTabs(base, chip, areas);
        for (int p = 0; p < 4; ++p) {
            const Item page{kPageX[p], 60, 38, 25, kPageSrcX[p], 44, std::to_string(p + 1)};
            Lay(art, base, chip, page, Look::Hover);
            ChipLook(art, chip, page, 70, Look::State);
            ChipLook(art, chip, page, 96, Look::Pressed);
            // Page p is item 3 + p, after the three tabs.
            areas.push_back(AreaOf(page, 3 + p));
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                base.FillRect(kColX[c], kRowY[r], 164, 94, 0xA0000000u);
                art.Text().DrawCentred(base, kColX[c], kRowY[r], 164, 94, "?", 36, 0x80A0B4E0u);
                // The chip holds only a frame per cell, at 1 + 165c, 122 + 95r; the pictures
                // themselves go into the Replay_Thm files below.
                chip.Frame(1 + 165 * c, 122 + 95 * r, 164, 94, 3, 0xFFE0E8FFu);
                // Cell (r, c) is item 7 + 4r + c; row 2, column 3 is item 18.
                areas.push_back({static_cast<float>(kColX[c]), static_cast<float>(kRowY[r]), 164.0f, 94.0f,
                                 7 + r * 4 + c});
            }
        AddSystemPng(files, "Replay/Replay_HScene.png", base);
        AddSystemPng(files, "Replay/Replay_HScene_Chip.png", chip);
        AddMenuClickMaps(files, "Replay/Replay_HScene", areas);
    }
    // Play-data tab: the save slots, ten pages.
    {
        Canvas base = art.Base(Backdrop::Screen, "Gallery");
        Canvas chip = art.Chip(1024, 940);
        std::vector<ClickArea> areas;
        layTabs(base, chip, areas);
        // Slot rows start at item 3 and pages at 13, after the three tabs, where the save and load
        // screen starts them at 0 and 10.
        LaySlotPages(art, base, chip, areas, 3, 13);
        AddSystemPng(files, "Replay/Replay_PlayData.png", base);
        AddSystemPng(files, "Replay/Replay_PlayData_Chip.png", chip);
        AddMenuClickMaps(files, "Replay/Replay_PlayData", areas);
    }
    // Thumbnails: per page the highlighted looks on top, the normal looks below.
    for (int page = 0; page < 4; ++page) {
        // 661 x 571 holds four 164-wide columns at 165 spacing, and two groups of three rows, the
        // second starting at 286.
        Canvas thumbs(661, 571, 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                // Scene numbers run 0..47 over the four pages; the third page (index 2), row 1,
                // column 0 asks for scene 28.
                const Canvas small = thumbnail(page * 12 + r * 4 + c, 164, 94);
                for (int y = 0; y < 94; ++y)
                    for (int x = 0; x < 164; ++x) {
                        // Alpha is forced to opaque, so every pixel of the cell is covered
                        // whatever the thumbnail's transparency.
                        const uint32_t p = small.At(x, y) | 0xFF000000u;
                        thumbs.Put(1 + 165 * c + x, 1 + 95 * r + y, p);
                        // The lower copy blends each pixel with black by the value 90.
                        thumbs.Put(1 + 165 * c + x, 286 + 95 * r + y, Mix(p, 0xFF000000u, 90));
                    }
                // Only the upper copies get the frame.
                thumbs.Frame(1 + 165 * c, 1 + 95 * r, 164, 94, 2, 0xFFFFE2A0u);
            }
        // Pages are written as Replay_Thm01 to Replay_Thm04.
        AddSystemPng(files, Format("Replay/Replay_Thm%02d.png", page + 1), thumbs);
    }
}

void AddReplayVariantPopup(GameFiles& files, const MenuArt& art) {
    // The question stands beside the scene's label, which the menu places at
    // (135, 165) with a size of 160 x 90.
    constexpr int kQuestionX = 310, kQuestionY = 190;
    // Two variants.
    {
        // Version A is item 0 and Version B item 1.
        const Item a{232, 337, 164, 35, 1, 1, "Version A"}, b{405, 337, 164, 35, 166, 1, "Version B"};
        // Panel 600 x 300 with its top at y 100, so spanning x 100..699 and y 100..399, around the
        // buttons at y 337.
        Canvas base = art.Base(Backdrop::Popup, "", 600, 300, 100);
        // The caption ends 10 pixels inside the panel's right edge at 700, as the four-version
        // caption does for its 720-wide panel at 760.
        art.Caption(base, kQuestionX, kQuestionY, 690 - kQuestionX, 40, "Which version?", 24);
        Canvas chip = art.Chip(340, 220);
        Lay(art, base, chip, a, Look::Hover);
        Lay(art, base, chip, b, Look::Hover);
        // The labels that name the scene of kinds 2 and 3.
        art.Face(chip, 162, 37, 160, 90, "Harbour Night", Look::State);
        art.Face(chip, 1, 128, 160, 90, "Lighthouse", Look::State);
        AddSystemPng(files, "Replay/Pop_Replay_2.png", base);
        AddSystemPng(files, "Replay/Pop_Replay_2_Chip.png", chip);
        AddMenuClickMaps(files, "Replay/Pop_Replay_2", {AreaOf(a, 0), AreaOf(b, 1)});
    }
    // Four variants.
    {
        // A and B take chip row 1 and C and D row 37, at columns 1 and 167.
        static const int kX[4] = {68, 235, 401, 568}, kSrcX[4] = {1, 167, 1, 167}, kSrcY[4] = {1, 1, 37, 37};
        Canvas base = art.Base(Backdrop::Popup, "", 720, 300, 100);
        art.Caption(base, kQuestionX, kQuestionY, 750 - kQuestionX, 40, "Which version?", 24);
        Canvas chip = art.Chip(340, 170);
        std::vector<ClickArea> areas;
        for (int i = 0; i < 4; ++i) {
            // Labels Version A to Version D come from adding i to 'A'.
            const Item it{kX[i], 337, 165, 35, kSrcX[i], kSrcY[i], std::string("Version ") + static_cast<char>('A' + i)};
            Lay(art, base, chip, it, Look::Hover);
            areas.push_back(AreaOf(it, i));
        }
        // The four-version chip holds one scene label, below the buttons at chip row 73.
        art.Face(chip, 1, 73, 160, 90, "Festival", Look::State);
        AddSystemPng(files, "Replay/Pop_Replay_4.png", base);
        AddSystemPng(files, "Replay/Pop_Replay_4_Chip.png", chip);
        AddMenuClickMaps(files, "Replay/Pop_Replay_4", areas);
    }
}

// ---- in-game menu bar ------------------------------------------------------

void AddMenuBar(GameFiles& files, const MenuArt& art) {
    // The elements of the bar: where they lie on an 800-pixel-wide screen and
    // where on the chip picture.
    struct Row {
        int x, y, w, h, sx, sy;
    };
    // Each row pairs a place on the 800-wide bar with a place on the chip; rows 0..24 become the
    // click items, and the others only place looks on the chip at the indices used below.
    static const Row kRows[73] = {
        {6, 3, 106, 19, 1, 67},     {8, 26, 61, 27, 1, 1},      {80, 26, 41, 27, 63, 1},   {124, 26, 41, 27, 105, 1},
        {176, 26, 41, 27, 147, 1},  {229, 26, 41, 27, 189, 1},  {273, 26, 41, 27, 231, 1}, {316, 26, 41, 27, 273, 1},
        {360, 26, 41, 27, 314, 1},  {404, 26, 41, 27, 356, 1},  {475, 26, 61, 27, 1, 29},  {539, 26, 61, 27, 63, 29},
        {603, 26, 61, 27, 125, 29}, {667, 26, 61, 27, 187, 29}, {731, 26, 61, 27, 249, 29}, {676, 5, 12, 17, 267, 379},
        {688, 5, 12, 17, 280, 379}, {700, 5, 12, 17, 293, 379}, {712, 5, 12, 17, 306, 379}, {724, 5, 12, 17, 319, 379},
        {736, 5, 12, 17, 332, 379}, {748, 5, 12, 17, 345, 379}, {760, 5, 12, 17, 358, 379}, {772, 5, 12, 17, 371, 379},
        {784, 5, 12, 17, 384, 379}, {6, 3, 106, 19, 108, 67},   {8, 26, 61, 27, 311, 29},  {188, 9, 485, 9, 1, 369},
        {118, 9, 485, 9, 1, 57},    {6, 3, 106, 19, 215, 67},   {6, 3, 106, 19, 322, 67},  {6, 3, 106, 19, 429, 67},
        {6, 3, 106, 19, 1, 87},     {6, 3, 106, 19, 108, 87},   {6, 3, 106, 19, 215, 87},  {6, 3, 106, 19, 322, 87},
        {6, 3, 106, 19, 429, 87},   {6, 3, 106, 19, 1, 107},    {6, 3, 106, 19, 108, 107}, {6, 3, 106, 19, 215, 107},
        {6, 3, 106, 19, 322, 107},  {6, 3, 106, 19, 429, 107},  {6, 3, 106, 19, 1, 183},   {6, 3, 106, 19, 108, 67},
        {8, 26, 61, 27, 311, 155},  {8, 26, 61, 27, 1, 127},    {176, 26, 41, 27, 63, 127}, {229, 26, 216, 27, 105, 127},
        {475, 26, 61, 27, 1, 155},  {539, 26, 61, 27, 63, 155}, {603, 26, 61, 27, 125, 155}, {667, 26, 61, 27, 187, 155},
        {731, 26, 61, 27, 249, 155}, {0, 55, 277, 20, 260, 290}, {0, 55, 250, 20, 1, 203},  {78, 55, 281, 20, 252, 203},
        {120, 54, 283, 21, 1, 224}, {173, 54, 152, 21, 285, 224}, {226, 54, 139, 21, 1, 246}, {474, 54, 139, 21, 141, 246},
        {536, 54, 192, 21, 281, 246}, {494, 54, 282, 21, 1, 268}, {662, 54, 129, 21, 284, 268}, {630, 54, 165, 21, 414, 268},
        {537, 56, 252, 19, 14, 379}, {176, 26, 41, 27, 1, 290}, {229, 26, 216, 27, 43, 290}, {116, 3, 538, 22, 1, 346},
        {697, 80, 97, 19, 414, 21}, {674, 4, 124, 19, 322, 127}, {674, 4, 124, 19, 414, 1},  {760, 5, 12, 17, 1, 379},
        {1, 9, 798, 9, 1, 399},
    };
    // kButton[i] labels row i; entries 5..9 also label the speed strips and 10..14 rows 48..52.
    static const char* const kButton[15] = {"Auto", "Pause", "<<", ">>", ">>|", "1x", "2x", "4x",
                                            "12x", "24x", "Save", "Load", "Log", "Config", "Title"};
    // Captions for rows 53..63 in order.
    static const char* const kCaption[11] = {"Auto mode: play on by itself", "Pause or resume", "Back to the last scene",
                                             "Skip to the next choice", "Super skip", "Play speed",
                                             "Save the game", "Load a game", "Read the back log", "Settings",
                                             "Return to the title"};
    Canvas chip = art.Chip(600, 410);
    // Draws on the chip only, at the row's source place and size.
    auto face = [&](int row, const std::string& label, Look look) {
        const Row& r = kRows[row];
        art.Face(chip, r.sx, r.sy, r.w, r.h, label, look);
    };
    // Hover pictures of the items (rows 0..14) and the second looks of items 0 and 1.
    for (int i = 0; i < 15; ++i) face(i, kButton[i], Look::Hover);
    // Rows 15..24 get a plain fill, with no face or label.
    for (int i = 15; i < 25; ++i) chip.FillRect(kRows[i].sx, kRows[i].sy, kRows[i].w, kRows[i].h, 0xFFF0F4FFu);
    face(25, "Auto On", Look::Pressed);
    face(26, "Play", Look::Hover);
    // The auto-mode animation: a light running along the button.
    for (int f = 0; f < 13; ++f) {
        // Frame f is row 29 + f, with the dot 7f pixels further along: from sx + 8 at f 0 to sx +
        // 92 at f 12, inside the 106-wide button.
        const Row& r = kRows[29 + f];
        art.Face(chip, r.sx, r.sy, r.w, r.h, "Auto", Look::State);
        chip.Disc(r.sx + 8 + f * 7, r.sy + r.h / 2, 4, 0xFFFFFFFFu);
    }
    face(42, "Auto", Look::Normal);
    face(44, "Pause", Look::Normal);
    face(45, "Play", Look::State);
    face(46, ">>|", Look::Normal);
    {
        // Five 41-wide faces at 44-pixel steps, labelled with kButton[5..9].
        const Row& r = kRows[47];  // the five speed buttons in one strip
        for (int k = 0; k < 5; ++k) art.Face(chip, r.sx + k * 44, r.sy, 41, r.h, kButton[5 + k], Look::Normal);
    }
    // Rows 48..52 take the labels Save to Title, kButton[10..14].
    for (int i = 48; i <= 52; ++i) face(i, kButton[10 + i - 48], Look::Normal);
    // Rows 53..63 take the eleven captions in order.
    for (int i = 0; i < 11; ++i) face(53 + i, kCaption[i], Look::Text);
    face(64, "Label opacity", Look::Text);
    face(65, ">>|", Look::Disabled);
    {
        // The same five speed faces as in row 47, in their Disabled look.
        const Row& r = kRows[66];
        for (int k = 0; k < 5; ++k) art.Face(chip, r.sx + k * 44, r.sy, 41, r.h, kButton[5 + k], Look::Disabled);
    }
    {
        const Row& r = kRows[67];  // the gauge frame
        chip.FillRect(r.sx, r.sy, r.w, r.h, 0x90000000u);
        chip.Frame(r.sx, r.sy, r.w, r.h, 1, 0xFFB8C6E8u);
    }
    face(68, "REPLAY", Look::State);
    for (int row : {69, 70}) {
        const Row& r = kRows[row];
        // Rows 69 and 70 get a 3-pixel line through their middle, each in its own colour.
        chip.FillRect(r.sx, r.sy + r.h / 2 - 1, r.w, 3, row == 70 ? 0xFFFFE2A0u : 0xFF8090B0u);
    }
    chip.FillRect(kRows[71].sx, kRows[71].sy, kRows[71].w, kRows[71].h, 0xFFFFC040u);
    // The gauge strips: feeling "002" growing right, "001" growing left, and the
    // balance strip the gauge slides along.
    for (int x = 0; x < 485; ++x) {
        // The blend value x * 256 / 485 runs 0..255; rows 369 and 57 are the chip places of rows
        // 27 and 28, both 485 x 9.
        chip.FillRect(1 + x, 369, 1, 9, Mix(0xFF3A78D8u, 0xFF9AD0FFu, x * 256 / 485));
        chip.FillRect(1 + x, 57, 1, 9, Mix(0xFFFFB0C8u, 0xFFD83A6Au, x * 256 / 485));
    }
    // The strip is row 72, 798 wide; it switches halves at x 399, where the blend starts again
    // from 0 toward the second end colour.
    for (int x = 0; x < 798; ++x)
        chip.FillRect(1 + x, 399, 1, 9, x < 399 ? Mix(0xFFD83A6Au, 0xFFF0F0F0u, x * 256 / 399)
                                                : Mix(0xFFF0F0F0u, 0xFF3A78D8u, (x - 399) * 256 / 399));

    // The bar itself: a dark band with the buttons at rest.
    Canvas bar(800, 100, 0);
    bar.VerticalGradient(0, 78, 0xD0101830u, 0xB0101830u);
    bar.FillRect(0, 78, 800, 2, 0xC0A0B4E0u);
    // Rows 0 and 1 are not drawn on the resting bar; all other buttons among 0..14 are.
    for (int i = 0; i < 15; ++i)
        if (i != 0 && i != 1) art.Face(bar, kRows[i].x, kRows[i].y, kRows[i].w, kRows[i].h, kButton[i], Look::Normal);
    AddSystemPng(files, "MenuBar/MenuBar.png", bar);
    AddSystemPng(files, "MenuBar/MenuBar_Chip.png", chip);

    // The maps cover the bar only: outside them the cursor is off the bar and it
    // hides; on the bar but on no item it stays.
    struct BarShape {
        const char* name;
        float scale;
    };
    for (const BarShape& s : {BarShape{"MenuBar.cmap", 1.0f}, BarShape{"MenuBar_Wide_Note.cmap", 1.28f},
                              BarShape{"MenuBar_Wide_Full.cmap", 1.6f}}) {
        // The map size scales the 800 x 100 bar, giving 1024 x 128 at 1.28 and 1280 x 160 at 1.6,
        // while the areas stay in 800-wide units and the scale goes in the shape.
        const MapShape shape{"", static_cast<int>(800 * s.scale), static_cast<int>(100 * s.scale), s.scale, 0.0f};
        std::vector<ClickArea> areas;
        // Rows 0..24 become items numbered by row.
        for (int i = 0; i < 25; ++i)
            areas.push_back({static_cast<float>(kRows[i].x), static_cast<float>(kRows[i].y),
                             static_cast<float>(kRows[i].w), static_cast<float>(kRows[i].h), i});
        // Each shape is written straight as one .cmap with files.Add and BuildClickMap.
        files.Add("System", std::string("MenuBar/") + s.name, BuildClickMap(shape, areas));
    }
}

// ---- choice display --------------------------------------------------------

void AddChoiceMaps(GameFiles& files) {
    // Used in wide full screen only: one choice takes the whole screen; two
    // choices split it side by side, or one above the other ("_H").
    struct Screen {
        const char* name;
        int w, h;
    };
    for (const Screen& s : {Screen{"Full", 1280, 720}, Screen{"Note", 1024, 576}}) {
        // Areas here are in screen pixels at scale 1; the Note screen's pairs split at x 512 or y
        // 288.
        const MapShape shape{"", s.w, s.h, 1.0f, 0.0f};
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        files.Add("System", std::string("Select/Select_1_") + s.name + ".cmap", BuildClickMap(shape, {{0, 0, w, h, 0}}));
        files.Add("System", std::string("Select/Select_2_") + s.name + ".cmap",
                  BuildClickMap(shape, {{0, 0, w / 2, h, 0}, {w / 2, 0, w / 2, h, 1}}));
        files.Add("System", std::string("Select/Select_2_") + s.name + "_H.cmap",
                  BuildClickMap(shape, {{0, 0, w, h / 2, 0}, {0, h / 2, w, h / 2, 1}}));
    }
}

// Each builder makes its own canvases and area lists, so none uses another's output.
void AddMenuScreens(GameFiles& files, const MenuArt& art, const ThumbnailSource& thumbnail) {
    AddTitleScreen(files, art);
    AddExitPopup(files, art);
    AddSettingsScreen(files, art);
    AddDeviceNotice(files, art);
    AddSaveLoadScreen(files, art);
    AddFeelingPopup(files, art);
    AddBackLogView(files, art);
    AddRouteMap(files, art);
    AddReplayGallery(files, art, thumbnail);
    AddReplayVariantPopup(files, art);
    AddMenuBar(files, art);
    AddChoiceMaps(files);
}

}  // namespace samplegame
