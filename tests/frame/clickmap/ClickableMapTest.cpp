/*
 * Exercises ClickableMap and ParseClickMap on maps built in memory: a little-endian width and
 * height followed by one region byte per cell, row by row. Each test loads bytes through a
 * MemoryFile, sets the screen size, which every map shares, and checks HitTest on normalised
 * points or CellAt on pixels. Refused loads must keep the previously loaded cells, and an unusable
 * file is reported on stderr once per named file until ForgetReportedFiles clears that record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameEngine/frame/clickmap/ClickMapFile.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

namespace {

// Appends x as four bytes, lowest first, the order the map header is read in.
void PutI32(std::vector<uint8_t>& v, int32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
}

// A map whose cell at (x, y) holds a region made from its position, so a hit
// names the cell it landed in.
std::vector<uint8_t> MakeMap(int32_t w, int32_t h, size_t cellBytes = SIZE_MAX) {
    std::vector<uint8_t> v;
    PutI32(v, w);
    PutI32(v, h);
    // cellBytes lets a test write fewer or more cell bytes than the header claims; SIZE_MAX means
    // exactly w * h.
    size_t n = cellBytes != SIZE_MAX ? cellBytes : size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) {
        size_t x = i % size_t(w), y = i / size_t(w);
        // Cells are grouped in 100-pixel blocks: (450, 320) gives 4 * 16 + 3 = 67, the same value
        // RegionOf computes.
        v.push_back(static_cast<uint8_t>((x / 100) * 16 + (y / 100)));
    }
    return v;
}

uint8_t RegionOf(int x, int y) { return static_cast<uint8_t>((x / 100) * 16 + (y / 100)); }

// SetUp gives each test a fresh map and an 800x600 screen.
class ClickMapTest : public ::testing::Test {
protected:
    IFaceHolder<ICMap> map;
    void SetUp() override {
        map.Assign(new ClickableMap());
        map->SetScreenSize(800, 600);
    }
    // The screen size is shared by all maps, so it is restored here to keep one test's sizes from
    // leaking into the next.
    void TearDown() override { map->SetScreenSize(800, 600); }
    // The holder keeps the file alive only for the Load call.
    bool Load(std::vector<uint8_t> bytes) {
        IFaceHolder<IFile> f(new MemoryFile(std::move(bytes)));
        return map->Load(f.Get());
    }
};

// With no cells loaded every hit is -1, and a null file is refused.
TEST_F(ClickMapTest, EmptyMapHitsNothing) {
    EXPECT_EQ(map->HitTest(0.5f, 0.5f), -1);
    EXPECT_FALSE(map->Load(nullptr));
}

TEST_F(ClickMapTest, HitTestsAtFourThreeAndWideSizes) {
    struct Case {
        int32_t mapW, mapH, screenW, screenH;
        float x, y;
        int expectX, expectY;  // expected cell, or -1 for none
    } cases[] = {
        {800, 600, 800, 600, 0.5f, 0.5f, 400, 300},
        {800, 600, 800, 600, 0.0f, 0.0f, 0, 0},
        {800, 600, 800, 600, 0.999f, 0.999f, 799, 599},
        {800, 600, 800, 600, 1.0f, 1.0f, -1, -1},
        {800, 600, 1600, 1200, 0.5f, 0.5f, -1, -1},  // (800, 600): just outside
        {800, 600, 1600, 1200, 0.25f, 0.25f, 400, 300},
        {1024, 576, 1024, 576, 0.5f, 0.5f, 512, 288},  // wide
        {1024, 576, 1280, 720, 0.75f, 0.75f, 960, 540},
        {800, 600, 800, 600, -0.0001f, 0.5f, -1, -1},  // just left: never column 0
        {800, 600, 800, 600, 0.5f, -0.0001f, -1, -1},
        {800, 600, 800, 600, -1.0f, -1.0f, -1, -1},
        {800, 600, 800, 600, 1e30f, 0.5f, -1, -1},
        {800, 600, 800, 600, __builtin_nanf(""), 0.5f, -1, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(MakeMap(c.mapW, c.mapH)));
        ASSERT_TRUE(map->SetScreenSize(c.screenW, c.screenH));
        // Only expectX marks a miss; RegionOf turns the expected pixel into the byte MakeMap
        // stored there.
        int expected = c.expectX < 0 ? -1 : RegionOf(c.expectX, c.expectY);
        EXPECT_EQ(map->HitTest(c.x, c.y), expected)
            << c.mapW << "x" << c.mapH << " at " << c.screenW << "x" << c.screenH << " (" << c.x << "," << c.y << ")";
    }
}

// A click on a pixel reaches the map as pixel / client size in a single float,
// as the mouse module normalises it. Every column and every row must land on
// its own cell, never on the neighbour before it; with a client larger or
// smaller than the screen each pixel lands where the exact scaling puts it.
TEST_F(ClickMapTest, EveryPixelOfTheClientHitsItsOwnCell) {
    struct Size {
        int32_t screenW, screenH, clientW, clientH;
    } sizes[] = {
        {800, 600, 800, 600},   {1024, 576, 1024, 576}, {1024, 768, 1024, 768},
        {1280, 720, 1280, 720}, {1280, 960, 1280, 960}, {800, 600, 1600, 1200},
        {800, 600, 1280, 960},  {1280, 720, 1366, 768}, {1024, 576, 1920, 1080},
    };
    for (const Size& s : sizes) {
        // The maps are sized to the screen, while clicks are normalised to the client, which may
        // differ from it.
        ASSERT_TRUE(map->SetScreenSize(s.screenW, s.screenH));
        // One row of cells numbered by column, then one column numbered by row.
        std::vector<uint8_t> columns, rows;
        PutI32(columns, s.screenW);
        PutI32(columns, 1);
        // The stored byte wraps every 256 columns, so each hit is compared against uint8_t(cell)
        // and not the full index.
        for (int32_t x = 0; x < s.screenW; ++x) columns.push_back(uint8_t(x));
        PutI32(rows, 1);
        PutI32(rows, s.screenH);
        for (int32_t y = 0; y < s.screenH; ++y) rows.push_back(uint8_t(y));

        ASSERT_TRUE(Load(columns));
        int wrong = 0;
        for (int32_t px = 0; px < s.clientW; ++px) {
            // Exact integer scaling in 64 bits: on an 800-wide screen with a 1600-wide client,
            // pixel 3 maps to cell 3 * 800 / 1600 = 1.
            const int32_t cell = int32_t(int64_t(px) * s.screenW / s.clientW);
            const float x = static_cast<float>(px) / static_cast<float>(s.clientW);
            if (map->HitTest(x, 0.0f) != uint8_t(cell)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "columns, screen " << s.screenW << " client " << s.clientW;

        ASSERT_TRUE(Load(rows));
        wrong = 0;
        for (int32_t py = 0; py < s.clientH; ++py) {
            const int32_t cell = int32_t(int64_t(py) * s.screenH / s.clientH);
            const float y = static_cast<float>(py) / static_cast<float>(s.clientH);
            if (map->HitTest(0.0f, y) != uint8_t(cell)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "rows, screen " << s.screenH << " client " << s.clientH;
    }
}

TEST_F(ClickMapTest, ScreenSizeIsSharedByAllMaps) {
    IFaceHolder<ICMap> other(new ClickableMap());
    ASSERT_TRUE(Load(MakeMap(800, 600)));
    // Zero or negative sizes are refused and leave the shared size as it was.
    EXPECT_FALSE(other->SetScreenSize(0, 600));
    EXPECT_FALSE(other->SetScreenSize(800, -1));
    EXPECT_EQ(map->HitTest(0.5f, 0.5f), RegionOf(400, 300));
    ASSERT_TRUE(other->SetScreenSize(400, 300));
    // Setting the size through the other map moves this map's hit: 0.5 of 400x300 is (200, 150),
    // region 2 * 16 + 1 = 33.
    EXPECT_EQ(map->HitTest(0.5f, 0.5f), RegionOf(200, 150));
}

TEST_F(ClickMapTest, OriginShiftsTheMap) {
    auto* m = new ClickableMap();
    IFaceHolder<ICMap> hold(m);
    IFaceHolder<IFile> f(new MemoryFile(MakeMap(200, 100)));
    ASSERT_TRUE(m->Load(f.Get()));
    // CellAt takes screen pixels; after the shift the 200x100 map covers x 100..299 and y 50..149,
    // and pixels outside it give -1.
    m->SetOrigin(100, 50);
    EXPECT_EQ(m->CellAt(99, 60), -1);
    EXPECT_EQ(m->CellAt(100, 49), -1);
    EXPECT_EQ(m->CellAt(100, 50), RegionOf(0, 0));
    EXPECT_EQ(m->CellAt(299, 149), RegionOf(199, 99));
    EXPECT_EQ(m->CellAt(300, 149), -1);
}

TEST_F(ClickMapTest, MalformedFilesAreRefusedAndKeepThePreviousCells) {
    ASSERT_TRUE(Load(MakeMap(800, 600)));
    std::vector<uint8_t> huge;
    PutI32(huge, 0x10000);
    // 0x10000 * 0x10001 wraps to 0x10000 in 32 bits, a count a short buffer could seem to satisfy.
    PutI32(huge, 0x10001);  // product overflows 32 bits
    huge.resize(64, 1);
    std::vector<uint8_t> overflow;
    PutI32(overflow, 0x7FFFFFFF);
    PutI32(overflow, 0x7FFFFFFF);
    overflow.resize(64, 1);
    // Zero and negative sizes, one cell short, a header cut to seven bytes, no bytes at all, and
    // the two overflowing headers.
    const std::vector<uint8_t> bad[] = {
        MakeMap(0, 10, 0),     MakeMap(10, 0, 0),       MakeMap(-5, 10, 50), MakeMap(10, -3, 30),
        MakeMap(10, 10, 99),   {1, 0, 0, 0, 1, 0, 0},   {},                  huge,
        overflow,
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(Load(b));
        // The 800x600 map loaded first must still answer after every refusal.
        EXPECT_EQ(map->HitTest(0.5f, 0.5f), RegionOf(400, 300));
    }
    // Extra bytes after the cells do no harm.
    auto longer = MakeMap(10, 10);
    longer.push_back(77);
    EXPECT_TRUE(Load(longer));
}

// A map that cannot be used is named with what its header claims, once a run
// however often a screen loads it; its buttons would otherwise do nothing
// without a word.
TEST_F(ClickMapTest, AnUnusableMapIsNamedOnceARun) {
    // Clears the record of files already named, so this test starts fresh and, at its end, leaves
    // no record to later tests.
    ForgetReportedFiles();
    std::vector<uint8_t> absurd;
    PutI32(absurd, 5000000);
    PutI32(absurd, 7);
    absurd.resize(64, 1);
    const struct {
        const char16_t* name;
        std::vector<uint8_t> bytes;
        const char* said;  // empty: loads
    } cases[] = {
        {u"System/Title.cmap", absurd, "System/Title.cmap cannot be used: it is damaged (5000000 x 7 cells in 64 bytes)."},
        {u"System/Short.cmap", {1, 0, 0}, "System/Short.cmap cannot be used: it is damaged (3 bytes)."},
        {u"System/Cut.cmap", MakeMap(10, 10, 99), "System/Cut.cmap cannot be used: it is damaged (10 x 10 cells in 107 bytes)."},
        {u"System/Good.cmap", MakeMap(10, 10), ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        // Three loads of the same name must produce at most one line on stderr.
        for (int i = 0; i < 3; ++i) {
            IFaceHolder<IFile> f(new MemoryFile(c.bytes, c.name));
            // An empty said marks a file expected to load.
            EXPECT_EQ(map->Load(f.Get()), !*c.said);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The damaged message gives the header's claim and the byte count, for example 8 + 99 =
        // 107 for the cut map, or just the byte count when the header itself is short.
        EXPECT_EQ(said, *c.said ? "meridalune: The click map " + std::string(c.said) + "\n" : "");
    }
    ForgetReportedFiles();
}

TEST(ClickMapFile, ParseLimits) {
    ClickMapCells c;
    std::vector<uint8_t> one{1, 0, 0, 0, 1, 0, 0, 0, 42};
    // Nine bytes: a 1x1 header and one cell holding 42, read back as a 16-bit cell.
    ASSERT_TRUE(ParseClickMap(one.data(), one.size(), &c));
    EXPECT_EQ(c.width, 1);
    EXPECT_EQ(c.cells, std::vector<uint16_t>{42});
    std::vector<uint8_t> tooBig;
    PutI32(tooBig, 4097);
    PutI32(tooBig, 4096);
    EXPECT_FALSE(ParseClickMap(tooBig.data(), tooBig.size(), &c));
    // A refused parse leaves the output from the earlier successful parse in place.
    EXPECT_EQ(c.width, 1);  // untouched
}

}  // namespace
