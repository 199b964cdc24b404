// Every picture and click map the menus, the menu bar and the choice display
// read is in the "System" pack; pictures decode with the program's reader;
// click maps have the size of their display shape and put the items where the
// screens place them.
#include <gtest/gtest.h>

#include <cstdio>

#include "GameEngine/frame/clickmap/ClickMapFile.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

using namespace sampletest;

namespace {

// The pattern may use up to three ints; unused ones are ignored, and output longer than 159
// characters is cut.
std::string Format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The click-map stems (without ending and extension) read in the four shapes.
std::vector<std::string> MenuMapStems() {
    std::vector<std::string> stems = {
        "Title/Title", "Title/Title_Clear", "Exit/Popup", "Option/Option_Def", "Option/Option_Sound",
        "Option/Option_SomCon", "Option/Pop_Som", "SaveLoad/SaveLoad", "SaveLoad/Pop_Save_Feel",
        "BackLog/BackLog_Vertical", "BackLog/BackLog_Horizon", "Replay/Replay_HScene", "Replay/Replay_PlayData",
        "Replay/Pop_Replay_2", "Replay/Pop_Replay_4",
    };
    // Maps per story: 0 means one map "RouteMapNN", otherwise pages "-1" to "-n"; e.g. s=3 gives
    // RouteMap/03/RouteMap03-1 and -2, and s=1 gives RouteMap/01/RouteMap01.
    const int pages[6] = {0, 0, 2, 4, 4, 4};
    for (int s = 1; s <= 6; ++s) {
        if (pages[s - 1] == 0) stems.push_back(Format("RouteMap/%02d/RouteMap%02d", s, s));
        for (int p = 1; p <= pages[s - 1]; ++p) stems.push_back(Format("RouteMap/%02d/RouteMap%02d-%d", s, s, p));
    }
    return stems;
}

std::vector<std::string> MenuPictures() {
    std::vector<std::string> pictures = {
        "Title/Title.png", "Title/Title_Chip.png", "Title/Title_Clear.png", "Title/Title_Clear_Chip.png",
        "Exit/Popup_Exit.png", "Exit/Popup_Title.png", "Exit/Popup_Chip.png",
        "Option/Option_Def.png", "Option/Option_Def_Chip.png", "Option/Option_Sound.png",
        "Option/Option_Sound_Chip.png", "Option/Option_SomCon.png", "Option/Option_SomCon_Set.png",
        "Option/Option_SomCon_Chip.png", "Option/Pop_Som.png", "Option/Pop_Som_Chip.png",
        "SaveLoad/Save.png", "SaveLoad/Load.png", "SaveLoad/SaveLoad_Chip.png", "SaveLoad/Popup_Save.png",
        "SaveLoad/Pop_Save_Feel.png", "SaveLoad/Pop_View_Feel.png", "SaveLoad/Pop_Save_Feel_Chip.png",
        "BackLog/BackLog_Vertical.png", "BackLog/BackLog_Vertical_Chip.png", "BackLog/BackLog_Horizon.png",
        "BackLog/BackLog_Horizon_Chip.png", "Replay/Replay_HScene.png", "Replay/Replay_HScene_Chip.png",
        "Replay/Replay_PlayData.png", "Replay/Replay_PlayData_Chip.png", "Replay/Pop_Replay_2.png",
        "Replay/Pop_Replay_2_Chip.png", "Replay/Pop_Replay_4.png", "Replay/Pop_Replay_4_Chip.png",
        "MenuBar/MenuBar.png", "MenuBar/MenuBar_Chip.png",
    };
    for (int p = 1; p <= 4; ++p) pictures.push_back(Format("Replay/Replay_Thm%02d.png", p));
    for (const std::string& stem : MenuMapStems())
        if (stem.rfind("RouteMap/", 0) == 0) {
            pictures.push_back(stem + ".png");
            pictures.push_back(stem + "_Chip.png");
        }
    return pictures;
}

struct Picture {
    int width = 0, height = 0;
};

// False when the file is absent or is not a PNG the FrameBuffer loads; out is then left as it was.
bool DecodePicture(const std::u16string& path, Picture* out) {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(path.c_str()));
    if (!file) return false;
    IFaceHolder<IFBuffer> buffer(new FrameBuffer());
    if (!buffer->LoadPNG(file.Get())) return false;
    out->width = buffer->GetWidth();
    out->height = buffer->GetHeight();
    return true;
}

bool ReadMap(const std::u16string& path, ClickMapCells* cells) {
    std::vector<uint8_t> bytes;
    // The parse runs only when the read succeeded.
    return ReadGameFile(path, &bytes) && ParseClickMap(bytes.data(), bytes.size(), cells);
}

// Cells are row-major, width per row; callers must keep x below width and y below height.
int Cell(const ClickMapCells& m, int x, int y) { return m.cells[static_cast<size_t>(y) * m.width + x]; }

struct Shape {
    const char* ending;
    int width, height;
    // Items are given in 800 x 450 design coordinates; scale maps them into the map (1.28 =
    // 1024/800, 1.6 = 1280/800), and offsetY 75 = (600-450)/2 centres the 450-high content in the
    // 800 x 600 map.
    float scale, offsetY;
};
constexpr Shape kShapes[4] = {
    {"", 800, 600, 1.0f, 75.0f}, {"_Wide", 800, 450, 1.0f, 0.0f}, {"_Wide_Note", 1024, 576, 1.28f, 0.0f},
    {"_Wide_Full", 1280, 720, 1.6f, 0.0f}};

}  // namespace

class SampleMenuFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GameFolder().empty()) << Error();
        OpenSamplePacks();
    }
};

TEST_F(SampleMenuFilesTest, EveryMenuPictureDecodesAndBasePicturesFillTheContentArea) {
    for (const std::string& name : MenuPictures()) {
        Picture p;
        ASSERT_TRUE(DecodePicture(Widen("System/" + name), &p)) << name;
        // Names with "_Chip" or "Thm" are cut-out sources, so their size is checked only against
        // the reach table below.
        const bool chip = name.find("_Chip") != std::string::npos || name.find("Thm") != std::string::npos;
        // The menu bar picture is checked for width only; every other base picture must be exactly
        // 800 x 450.
        if (name.rfind("MenuBar/MenuBar.png", 0) == 0) {
            EXPECT_EQ(p.width, 800) << name;
        } else if (!chip) {
            EXPECT_EQ(p.width, 800) << name;
            EXPECT_EQ(p.height, 450) << name;
        }
    }
    // Chip pictures reach as far as the furthest elements the screens cut from them.
    const struct {
        const char* name;
        int right, bottom;
    } reach[] = {{"Title/Title_Chip.png", 583, 78},           {"Option/Option_Def_Chip.png", 661, 436},
                 {"SaveLoad/SaveLoad_Chip.png", 946, 931},     {"MenuBar/MenuBar_Chip.png", 579, 408},
                 {"Replay/Replay_Thm01.png", 660, 570},        {"RouteMap/05/RouteMap05-3_Chip.png", 743, 260},
                 {"SaveLoad/Pop_Save_Feel_Chip.png", 605, 204}, {"Option/Option_SomCon_Chip.png", 710, 290}};
    for (const auto& r : reach) {
        Picture p;
        ASSERT_TRUE(DecodePicture(Widen(std::string("System/") + r.name), &p)) << r.name;
        EXPECT_GE(p.width, r.right) << r.name;
        EXPECT_GE(p.height, r.bottom) << r.name;
    }
}

TEST_F(SampleMenuFilesTest, EveryMenuClickMapHasTheSizeOfItsShapeAndItsItemsWhereTheScreenPlacesThem) {
    // Each stem must exist in all four shapes, with the ending of the shape between stem and
    // ".cmap".
    for (const std::string& stem : MenuMapStems())
        for (const Shape& s : kShapes) {
            ClickMapCells m;
            const std::string path = "System/" + stem + s.ending + ".cmap";
            ASSERT_TRUE(ReadMap(Widen(path), &m)) << path;
            EXPECT_EQ(m.width, s.width) << path;
            EXPECT_EQ(m.height, s.height) << path;
        }
    // The middle of an item holds its number + 1 in every shape; outside, 0.
    const struct {
        const char* stem;
        float x, y, w, h;
        int item;
    } items[] = {
        {"Title/Title", 112, 353, 116, 38, 0},          {"Title/Title", 582, 353, 116, 38, 4},
        {"Title/Title_Clear", 348, 405, 115, 38, 2},    {"Exit/Popup", 404, 334, 167, 39, 1},
        {"Option/Option_Def", 702, 6, 98, 42, 3},       {"Option/Option_Sound", 645, 280, 52, 31, 43},
        {"Option/Option_SomCon", 716, 153, 70, 28, 15}, {"Option/Pop_Som", 320, 338, 162, 32, 0},
        {"SaveLoad/SaveLoad", 0, 96 + 33 * 9, 799, 31, 9}, {"SaveLoad/SaveLoad", 753, 60, 38, 25, 19},
        {"SaveLoad/SaveLoad", 10, 54, 194, 38, 21},      {"SaveLoad/Pop_Save_Feel", 405, 274, 163, 35, 1},
        {"BackLog/BackLog_Horizon", 758, 333, 36, 92, 3}, {"Replay/Replay_HScene", 581, 318, 164, 94, 18},
        {"Replay/Replay_PlayData", 753, 60, 38, 25, 22}, {"Replay/Pop_Replay_4", 568, 337, 165, 35, 3},
        {"RouteMap/01/RouteMap01", 741, 242, 38, 38, 14}, {"RouteMap/05/RouteMap05-2", 40, 120, 38, 38, 11},
        {"RouteMap/05/RouteMap05-2", 753, 10, 38, 25, 5},
    };
    for (const auto& it : items)
        for (const Shape& s : kShapes) {
            ClickMapCells m;
            const std::string path = std::string("System/") + it.stem + s.ending + ".cmap";
            ASSERT_TRUE(ReadMap(Widen(path), &m)) << path;
            // E.g. Title item 0 has x 112 and w 116, centre 170; in the "" shape cx=170 and
            // cy=75+353+19=447, and in "_Wide_Full" cx=int(1.6*170)=272 and cy=int(1.6*372)=595,
            // truncated, not rounded.
            const int cx = static_cast<int>(s.scale * (it.x + it.w / 2));
            const int cy = static_cast<int>(s.scale * (s.offsetY + it.y + it.h / 2));
            EXPECT_EQ(Cell(m, cx, cy), it.item + 1) << path << " at " << cx << "," << cy;
        }
    ClickMapCells title;
    ASSERT_TRUE(ReadMap(u"System/Title/Title.cmap", &title));
    // Only the base 800 x 600 title map is checked at this point above the buttons.
    EXPECT_EQ(Cell(title, 400, 20), 0) << "no item outside the buttons";
}

TEST_F(SampleMenuFilesTest, MenuBarAndChoiceMapsCoverTheirScreens) {
    // The menu bar's maps cover the top sixth of the screen in each size.
    const struct {
        const char* name;
        int width, height;
        float scale;
    } bars[] = {{"MenuBar.cmap", 800, 100, 1.0f}, {"MenuBar_Wide_Note.cmap", 1024, 128, 1.28f},
                {"MenuBar_Wide_Full.cmap", 1280, 160, 1.6f}};
    for (const auto& b : bars) {
        ClickMapCells m;
        ASSERT_TRUE(ReadMap(Widen(std::string("System/MenuBar/") + b.name), &m)) << b.name;
        EXPECT_EQ(m.width, b.width);
        EXPECT_EQ(m.height, b.height);
        // Points are design coordinates scaled like the items; e.g. at 1.28 the pause point
        // (30,39) becomes (38,49); the values checked here are cell values, 2 and 15.
        EXPECT_EQ(Cell(m, static_cast<int>(b.scale * 30), static_cast<int>(b.scale * 39)), 2) << "pause button";
        EXPECT_EQ(Cell(m, static_cast<int>(b.scale * 761), static_cast<int>(b.scale * 39)), 15) << "return to title";
        EXPECT_EQ(Cell(m, static_cast<int>(b.scale * 400), static_cast<int>(b.scale * 90)), 0) << "bar, no item";
    }
    // Choice maps come in a "Full" width of 1280 and a "Note" width of 1024.
    for (const char* screen : {"Full", "Note"}) {
        ClickMapCells one, two, stacked;
        ASSERT_TRUE(ReadMap(Widen(std::string("System/Select/Select_1_") + screen + ".cmap"), &one));
        ASSERT_TRUE(ReadMap(Widen(std::string("System/Select/Select_2_") + screen + ".cmap"), &two));
        ASSERT_TRUE(ReadMap(Widen(std::string("System/Select/Select_2_") + screen + "_H.cmap"), &stacked));
        EXPECT_EQ(one.width, std::string(screen) == "Full" ? 1280 : 1024);
        // One answer fills the middle of the lower quarter; two answers split left and right
        // there; the "_H" map stacks them, 1 in the upper half and 2 in the lower.
        EXPECT_EQ(Cell(one, one.width / 2, one.height * 3 / 4), 1);
        EXPECT_EQ(Cell(two, two.width / 4, two.height * 3 / 4), 1);
        EXPECT_EQ(Cell(two, two.width * 3 / 4, two.height * 3 / 4), 2);
        EXPECT_EQ(Cell(stacked, stacked.width / 2, stacked.height / 4), 1);
        EXPECT_EQ(Cell(stacked, stacked.width / 2, stacked.height * 3 / 4), 2);
    }
}
