// PNG and BMP pictures into frame buffers.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "tests/media/graphics/PictureFixtures.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

namespace {

// Wraps encoded bytes in an in-memory file for the loaders.
IFaceHolder<IFile> File(std::vector<uint8_t> bytes) { return IFaceHolder<IFile>(new MemoryFile(std::move(bytes))); }

uint32_t PixelAt(IFBuffer* fb, int x, int y) {
    uint32_t p;
    // The pixel is read through the pitch and copied in host byte order, so BGRA bytes read as
    // 0xAARRGGBB on a little-endian host.
    std::memcpy(&p, static_cast<uint8_t*>(fb->GetBits()) + size_t(y) * size_t(fb->GetPitch()) + size_t(x) * 4, 4);
    return p;
}

class PictureTest : public testing::Test {
protected:
    void SetUp() override {
        // Debug output is captured into `m_lines` for the test's duration. TearDown puts back the
        // sink that was active before.
        m_previous = SetDebugSink([this](std::u16string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override { SetDebugSink(m_previous); }

    std::vector<std::u16string> m_lines;
    DebugSink m_previous;
};

TEST_F(PictureTest, RgbPictureGetsOpaqueAlpha) {
    PngRecipe s;  // 3 x 2 RGB
    s.samples = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->LoadPNG(File(EncodePng(s)).Get()), 1);
    EXPECT_EQ(fb->GetWidth(), 3);
    EXPECT_EQ(fb->GetHeight(), 2);
    // The pitch is 3 pixels * 4 bytes = 12.
    EXPECT_EQ(fb->GetPitch(), 12);
    EXPECT_EQ(fb->GetFormat(), kPixelFormatA8R8G8B8);
    // RGB 10, 20, 30 become R 0x0A, G 0x14, B 0x1E with alpha 0xFF.
    EXPECT_EQ(PixelAt(fb.Get(), 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(PixelAt(fb.Get(), 2, 1), 0xFF070809u);
    auto* bytes = static_cast<uint8_t*>(fb->GetBits());
    // Alpha is every fourth byte, so this checks all 6 pixels.
    for (int i = 3; i < 24; i += 4) EXPECT_EQ(bytes[i], 255);
}

TEST_F(PictureTest, RgbaPictureKeepsAlphaInBlueGreenRedAlphaOrder) {
    PngRecipe s;
    s.width = 2, s.height = 1, s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    s.samples = {0xF0, 0x22, 0x0F, 0x80, 0x01, 0x02, 0x03, 0x00};
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->LoadPNG(File(EncodePng(s)).Get()), 1);
    auto* b = static_cast<uint8_t*>(fb->GetBits());
    EXPECT_EQ(b[0], 0x0F);  // blue first
    EXPECT_EQ(b[1], 0x22);
    EXPECT_EQ(b[2], 0xF0);
    EXPECT_EQ(b[3], 0x80);
    // The second pixel keeps its colour even though its alpha is 0.
    EXPECT_EQ(PixelAt(fb.Get(), 1, 0), 0x00010203u);
}

TEST_F(PictureTest, OtherKindsAreConvertedToEightBitBgra) {
    // 16-bit, palette, grey, grey with alpha, low bit depths and interlacing all
    // decode to the same 32-bit layout.
    struct Case {
        const char* name;
        PngRecipe recipe;
        uint32_t first;  // expected pixel (0, 0)
    };
    PngRecipe rgb16;
    rgb16.colorType = PNG_COLOR_TYPE_RGB, rgb16.bitDepth = 16, rgb16.width = 1, rgb16.height = 1;
    rgb16.samples = {0xFF00, 0x8000, 0x0100};
    PngRecipe pal;
    pal.colorType = PNG_COLOR_TYPE_PALETTE, pal.width = 2, pal.height = 1;
    pal.paletteRgb = {1, 2, 3, 200, 100, 50};
    pal.samples = {1, 0};
    PngRecipe grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY, grey.width = 1, grey.height = 1, grey.samples = {0x40};
    PngRecipe greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA, greyAlpha.width = 1, greyAlpha.height = 1;
    greyAlpha.samples = {0x40, 0x7F};
    PngRecipe grey1;
    grey1.colorType = PNG_COLOR_TYPE_GRAY, grey1.bitDepth = 1, grey1.width = 9, grey1.height = 1;
    grey1.samples = {1, 0, 0, 0, 0, 0, 0, 0, 1};
    // Palette index 1 is (200, 100, 50), which is 0xC8, 0x64, 0x32. Grey 0x40 fills all three
    // colour channels. A 1-bit sample of 1 becomes white, and the 9-pixel row crosses a byte
    // boundary.
    Case cases[] = {{"rgb16", rgb16, 0xFFFF8001},
                    {"palette", pal, 0xFFC86432},
                    {"grey", grey, 0xFF404040},
                    {"grey+alpha", greyAlpha, 0x7F404040},
                    {"grey 1 bit", grey1, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IFaceHolder<IFBuffer> fb(new FrameBuffer());
        ASSERT_EQ(fb->LoadPNG(File(EncodePng(c.recipe)).Get()), 1);
        EXPECT_EQ(fb->GetWidth(), c.recipe.width);
        EXPECT_EQ(fb->GetPitch(), c.recipe.width * 4);
        uint32_t p0 = PixelAt(fb.Get(), 0, 0);
        if (std::string(c.name) == "rgb16") {
            // 16-bit channels are reduced to their high byte (or rounded).
            EXPECT_EQ(p0 >> 24, 0xFFu);
            // A tolerance of 1 accepts either taking the high byte or rounding.
            EXPECT_NEAR(double((p0 >> 16) & 255), 0xFF, 1);
            EXPECT_NEAR(double((p0 >> 8) & 255), 0x80, 1);
            EXPECT_NEAR(double(p0 & 255), 0x01, 1);
        } else {
            EXPECT_EQ(p0, c.first);
        }
    }
}

TEST_F(PictureTest, InterlacedPictureEqualsPlainOne) {
    PngRecipe plain;
    // At 13x11 the Adam7 passes do not tile the picture evenly, and both pictures use the same
    // default sample pattern.
    plain.width = 13, plain.height = 11, plain.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    PngRecipe laced = plain;
    laced.interlaced = true;
    IFaceHolder<IFBuffer> a(new FrameBuffer()), b(new FrameBuffer());
    ASSERT_EQ(a->LoadPNG(File(EncodePng(plain)).Get()), 1);
    ASSERT_EQ(b->LoadPNG(File(EncodePng(laced)).Get()), 1);
    EXPECT_EQ(std::memcmp(a->GetBits(), b->GetBits(), size_t(a->GetPitch()) * 11), 0);
}

TEST_F(PictureTest, BrokenPngFailsOnceAndKeepsOldContent) {
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(5, 5, kPixelFormatX8R8G8B8), 1);
    void* bits = fb->GetBits();
    std::vector<uint8_t> good = EncodePng(PngRecipe{});
    std::vector<uint8_t> badCrc = good;
    // Byte 29 falls in the header chunk's CRC. That CRC follows the 8-byte signature, the 4-byte
    // length, the 4-byte type and 13 data bytes.
    badCrc[29] ^= 0xFF;  // inside the header chunk's CRC
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() - 20));
    std::vector<uint8_t> notPng = {'N', 'O', 'T', 'P', 'N', 'G', 0, 0};
    for (auto* bytes : {&badCrc, &truncated, &notPng}) {
        m_lines.clear();
        EXPECT_EQ(fb->LoadPNG(File(*bytes).Get()), 0);
        // Each failure writes exactly one debug line. It leaves the buffer's format, size and
        // pixel pointer unchanged.
        EXPECT_EQ(m_lines.size(), 1u);
        if (!m_lines.empty()) {
            EXPECT_EQ(m_lines[0], u"png_struct 構造体の初期化に失敗しました。\n");
        }
        EXPECT_EQ(fb->GetFormat(), kPixelFormatX8R8G8B8);
        EXPECT_EQ(fb->GetWidth(), 5);
        EXPECT_EQ(fb->GetBits(), bits);
    }
    // A null file is refused.
    EXPECT_EQ(fb->LoadPNG(nullptr), 0);
}

TEST_F(PictureTest, BmpRowOrderAndSizes) {
    // Height +2: stored bottom row first, flagged bottom-up.
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    // The four pixels are given in stored order, so stored row 0 holds 1 and 2.
    ASSERT_EQ(fb->LoadBMP(File(MakeBmp(2, 2, {1, 2, 3, 4})).Get()), 1);
    EXPECT_EQ(fb->IsBottomUp(), 1);
    EXPECT_EQ(fb->GetHeight(), 2);
    EXPECT_EQ(PixelAt(fb.Get(), 0, 0), 1u);  // stored row 0 = the picture's bottom row
    // Height -2: top-down.
    ASSERT_EQ(fb->LoadBMP(File(MakeBmp(2, -2, {1, 2, 3, 4})).Get()), 1);
    EXPECT_EQ(fb->IsBottomUp(), 0);
    EXPECT_EQ(fb->GetHeight(), 2);
    // Top-down rows in stored order put the fourth pixel, 4, at (1, 1).
    EXPECT_EQ(PixelAt(fb.Get(), 1, 1), 4u);
    // Height 0: an empty picture.
    ASSERT_EQ(fb->LoadBMP(File(MakeBmp(3, 0, {})).Get()), 1);
    EXPECT_EQ(fb->GetWidth(), 3);
    EXPECT_EQ(fb->GetHeight(), 0);
}

TEST_F(PictureTest, BmpThatCannotBeReadSafelyIsRefused) {
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(1, 1, kPixelFormatA8R8G8B8), 1);
    auto ba = MakeBmp(1, 1, {7});
    // Changing the second signature byte gives 'BA'.
    ba[1] = 'A';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"BA signature", ba},
        {"pixels shorter than the header says", MakeBmp(4, 4, {1, 2, 3})},
        {"24 bits per pixel", MakeBmp(1, 1, {7}, 24)},
        {"zero width", MakeBmp(0, 1, {7})},
        {"negative width", MakeBmp(-1, 1, {7})},
        {"height that cannot be negated", MakeBmp(1, INT32_MIN, {7})},
        {"size product overflowing 32 bits", MakeBmp(0x40000000, 4, {7})},
        {"huge height", MakeBmp(1, 0x7FFFFFFF, {7})},
        {"offset past the end", MakeBmp(1, 1, {7})},
        {"shorter than the header", std::vector<uint8_t>{'B', 'M', 0, 0}},
    };
    for (auto& c : cases) {
        // This case is rebuilt here with a pixel offset of 0xFFFFFFF0 written at byte 10, which
        // points far past the end of the file.
        if (std::string(c.name) == "offset past the end") {
            c.bytes = MakeBmp(1, 1, {7});
            uint32_t off = 0xFFFFFFF0u;
            std::memcpy(&c.bytes[10], &off, 4);
        }
        EXPECT_EQ(fb->LoadBMP(File(c.bytes).Get()), 0) << c.name;
    }
    EXPECT_EQ(fb->LoadBMP(nullptr), 0);
}

// A picture that cannot be decoded is named to the player with its path, once
// a run however often a screen asks for it; a good one says nothing.
TEST_F(PictureTest, AnUnusablePictureIsNamedOnceARun) {
    // The list of reported files is cleared before and after the test, so other tests neither
    // affect this one nor are affected by it.
    ForgetReportedFiles();
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    const std::string notPng = "GIF89a not a picture we take";
    testing::internal::CaptureStderr();
    // Three rounds over the same files give one line for each bad file, in the order first seen.
    // The good PNG prints nothing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fb->LoadPNG(IFaceHolder<IFile>(new MemoryFile(u"System/Title.png", notPng)).Get()), 0);
        EXPECT_EQ(fb->LoadBMP(IFaceHolder<IFile>(new MemoryFile(u"System/Back.bmp", "BM")).Get()), 0);
        EXPECT_EQ(fb->LoadPNG(IFaceHolder<IFile>(new MemoryFile(EncodePng(PngRecipe{}), u"System/Good.png")).Get()), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The picture file System/Title.png cannot be shown: it is not a PNG picture or it is damaged.\n"
              "meridalune: The picture file System/Back.bmp cannot be shown: it is not a BMP picture or it is damaged.\n");
    ForgetReportedFiles();
}

}  // namespace
