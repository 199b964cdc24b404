#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/font/FontDataFormat.h"
#include "GameEngine/film/font/FontDataWriter.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

// A font with the given raw codes per character, loaded and sized 48 x 48.
IFaceHolder<FontData> MakeFont(const std::vector<std::pair<char16_t, std::vector<uint8_t>>>& glyphs, int cell = 48) {
    FontDataWriter w;
    for (const auto& [ch, codes] : glyphs) w.SetGlyphCodes(ch, codes);
    IFaceHolder<FontData> f;
    f.Attach(FontData::Create());
    EXPECT_TRUE(f->LoadBytes(w.Build()));
    f->SetSize(cell, cell);
    return f;
}

// A pixel buffer of exactly width x height words (ASan sees any write outside).
struct Canvas {
    int width, height;
    std::vector<uint32_t> px;
    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    GlyphTarget Target() { return GlyphTarget{px.data(), width * 4, width, height}; }
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

TEST(FontData, RunCodesDrawTheirPixels) {
    auto f = MakeFont({{u'a', {0x90, 0x3F, 0x00}},
                       {u'b', {0xFF, 0xF0, 0x00}},
                       {u'c', {0x00}},
                       {u'd', {0x05, 0x90, 0x3F, 0x00}}});
    Canvas c(48, 48);
    f->DrawGlyph(c.Target(), 0, 0, u'a');
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x, 0), x < 4 ? 0xFF202020u : 0u) << x;

    Canvas b(48, 48);
    f->DrawGlyph(b.Target(), 0, 0, u'b');
    for (int x = 0; x < 17; ++x) EXPECT_EQ(b.At(x, 0), x < 16 ? 0x00FEFEFEu : 0u) << x;

    Canvas e(48, 48, 0x12345678);
    f->DrawGlyph(e.Target(), 0, 0, u'c');  // the end code alone
    f->DrawGlyph(e.Target(), 0, 0, u'z');  // no glyph
    for (uint32_t p : e.px) ASSERT_EQ(p, 0x12345678u);

    Canvas s(48, 48);
    f->DrawGlyph(s.Target(), 0, 0, u'd');  // a skip of 5 then the run
    EXPECT_EQ(s.At(4, 0), 0u);
    EXPECT_EQ(s.At(5, 0), 0xFF202020u);
}

TEST(FontData, BlendKeepsTheLargerWord) {
    // Alpha 0x88 grey 0x20, then the same cell with alpha 0x44 grey 0xFE.
    auto f = MakeFont({{u'a', {0x90, 0x38, 0x00}}, {u'b', {0xFF, 0x34, 0x00}}});
    Canvas c(4, 1, 0);
    c.px = {0x00000000, 0x88FFFFFF, 0x88100000, 0xFF000000};
    f->DrawGlyph(c.Target(), 0, 0, u'a');
    EXPECT_EQ(c.px, (std::vector<uint32_t>{0x88202020, 0x88FFFFFF, 0x88202020, 0xFF000000}));
    const auto once = c.px;
    f->DrawGlyph(c.Target(), 0, 0, u'a');
    EXPECT_EQ(c.px, once);  // drawing again changes nothing
    f->DrawGlyph(c.Target(), 0, 0, u'b');
    EXPECT_EQ(c.px, once);  // less coverage never wins
}

TEST(FontData, LastTableEntryAndRowLayout) {
    // 48 transparent pixels then one run: the second row's first pixel.
    auto f = MakeFont({{char16_t(0xFFFF), {0x30, 0x81, 0x1F, 0x00}}});
    Canvas c(60, 60);
    f->DrawGlyph(c.Target(), 3, 2, char16_t(0xFFFF));
    EXPECT_EQ(c.At(3, 3), 0xFF020202u);
    EXPECT_EQ(c.At(4, 3), 0xFF020202u);
    EXPECT_EQ(c.At(5, 3), 0u);
    EXPECT_EQ(c.At(3, 2), 0u);
}

TEST(FontData, DrawingClipsToTheTarget) {
    // A full cell of one colour, drawn so it overhangs every edge of a small canvas.
    std::vector<uint8_t> full;
    for (int i = 0; i < 48 * 48 / 16; ++i) full.insert(full.end(), {0xA0, 0xFF});
    full.push_back(0);
    auto f = MakeFont({{u'x', full}});
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-47, -47}, {-10, 5}, {5, -10}, {10, 10}, {-1000, 0}, {0, 1000}, {-2147483647, 2147483647}}) {
        Canvas c(20, 16);
        f->DrawGlyph(c.Target(), x, y, u'x');
        for (int py = 0; py < c.height; ++py) {
            for (int px = 0; px < c.width; ++px) {
                const bool inside = px >= x && px < int64_t(x) + 48 && py >= y && py < int64_t(y) + 48;
                ASSERT_EQ(c.At(px, py), inside ? 0xFF404040u : 0u) << x << "," << y;
            }
        }
    }
    // A pitch shorter than a row, or no buffer, draws nothing.
    Canvas c(20, 16);
    f->DrawGlyph(GlyphTarget{c.px.data(), 40, 20, 16}, 0, 0, u'x');
    f->DrawGlyph(GlyphTarget{nullptr, 80, 20, 16}, 0, 0, u'x');
    for (uint32_t p : c.px) ASSERT_EQ(p, 0u);
}

TEST(FontData, HostileFilesStayInsideFileAndCell) {
    Canvas c(48, 48);
    // Shorter than the table: characters past its end have no glyph.
    IFaceHolder<FontData> shortFile;
    shortFile.Attach(FontData::Create());
    std::vector<uint8_t> bytes(9, 0);
    bytes[4] = 8;  // the entry of U+0001 points at byte 8: codes 0x90 then the file ends
    bytes[8] = 0x90;
    ASSERT_TRUE(shortFile->LoadBytes(bytes));
    shortFile->SetSize(48, 48);
    EXPECT_EQ(shortFile->GlyphOffset(char16_t(3)), 0u);
    shortFile->DrawGlyph(c.Target(), 0, 0, char16_t(1));
    shortFile->DrawGlyph(c.Target(), 0, 0, char16_t(3));

    // Offsets past the end, runs past the cell, a skip past the cell, no end code.
    std::vector<uint8_t> overrun;
    for (int i = 0; i < 400; ++i) overrun.insert(overrun.end(), {0xC0, 0xF7});
    auto f = MakeFont({{u'a', overrun}, {u'b', {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F,
                                                 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x90, 0x3F}},
                       {u'c', {0x90}}});
    std::vector<uint8_t> file(kFontTableBytes + 4, 0);
    file[u'z' * 4 + 3] = 0x7F;  // far past the end
    IFaceHolder<FontData> far;
    far.Attach(FontData::Create());
    ASSERT_TRUE(far->LoadBytes(file));
    far->SetSize(48, 48);
    far->DrawGlyph(c.Target(), 0, 0, u'z');
    for (uint32_t p : c.px) ASSERT_EQ(p, 0u);

    f->DrawGlyph(c.Target(), 0, 0, u'a');
    for (uint32_t p : c.px) ASSERT_EQ(p, 0x77808080u);  // the cell is filled, nothing beyond it
    Canvas d(48, 48);
    f->DrawGlyph(d.Target(), 0, 0, u'b');  // 19 * 127 = 2413 > 2304: the run is never reached
    f->DrawGlyph(d.Target(), 0, 0, u'c');
    for (uint32_t p : d.px) ASSERT_EQ(p, 0u);
}

TEST(FontData, LoadingAndSizingRules) {
    IFaceHolder<FontData> f;
    f.Attach(FontData::Create());
    Canvas c(48, 48);
    f->DrawGlyph(c.Target(), 0, 0, u'a');  // nothing loaded: nothing drawn
    ASSERT_TRUE(f->LoadBytes({}));
    EXPECT_FALSE(f->LoadBytes({}));  // once only
    EXPECT_EQ(f->SetSize(48, 48), 0);
    EXPECT_EQ(f->SetSize(16, 16), 0);
    EXPECT_EQ(f->GetWidth(), 48);  // the first size stays
    EXPECT_FALSE(f->LoadFile(nullptr));
}

TEST(FontData, EncodedCellsDecodeToTheirQuantisedLevels) {
    std::vector<uint8_t> grey(48 * 48), alpha(48 * 48);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<uint8_t>((i * 7) % 256);
        alpha[i] = (i / 48) % 3 == 0 ? 0 : static_cast<uint8_t>((i * 13) % 256);
    }
    FontDataWriter w;
    w.SetGlyph(u'q', grey.data(), alpha.data(), 48, 48);
    IFaceHolder<FontData> f;
    f.Attach(FontData::Create());
    ASSERT_TRUE(f->LoadBytes(w.Build()));
    f->SetSize(48, 48);
    ASSERT_TRUE(f->DecodeGlyph(u'q'));
    for (size_t i = 0; i < grey.size(); ++i) {
        // Pixels without coverage are left transparent, whatever their grey.
        const uint8_t a = static_cast<uint8_t>((alpha[i] + 8) / 17 * 17);
        ASSERT_EQ(f->AlphaCell()[i], a) << i;
        ASSERT_EQ(f->GreyCell()[i], a ? grey[i] & 0xFE : 0) << i;
    }
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Text.h"

namespace {

TEST(FontData, LoadsALooseFontFileThroughTheFileSystem) {
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / "ml_font_XXXXXX").string();
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    SetModuleDirectory(Utf8ToWide(root));
    ConfigureFileSystem({u".GPK", Utf8ToWide(root), Utf8ToWide(root), true});
    FontDataWriter w;
    w.SetGlyphCodes(u'a', {0x90, 0x3F, 0x00});
    const auto bytes = w.Build();
    fs::create_directories(root + "/Sys");
    std::ofstream(root + "/Sys/Glyph.fnt", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::ofstream(root + "/Sys/Short.fnt", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 4000);

    // A missing font and one cut inside its table are named, once each.
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    IFaceHolder<FontData> f;
    f.Attach(FontData::Create());
    EXPECT_FALSE(f->Load(u"Sys/Missing.fnt"));
    EXPECT_FALSE(f->Load(u"Sys/Missing.fnt"));
    ASSERT_TRUE(f->Load(u"Sys/Glyph.fnt"));
    EXPECT_FALSE(f->Load(u"Sys/Glyph.fnt"));  // loaded already
    for (int i = 0; i < 2; ++i) {
        IFaceHolder<FontData> cut;
        cut.Attach(FontData::Create());
        EXPECT_TRUE(cut->Load(u"Sys/Short.fnt"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The font file Sys/Missing.fnt cannot be read: it is missing or damaged; no text is drawn.\n"
              "meridalune: The font file Sys/Short.fnt is damaged: it is shorter than its glyph table; letters are "
              "missing.\n");
    ForgetReportedFiles();
    f->SetSize(48, 48);
    Canvas c(48, 48);
    f->DrawGlyph(c.Target(), 0, 0, u'a');
    EXPECT_EQ(c.At(3, 0), 0xFF202020u);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
