#ifdef ML_HAVE_FONTBUILDER
#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/film/font/FontData.h"
#include "common/IFaceHolder.h"
#include "tools/fontbuilder/FontBuild.h"
#include "tools/fontbuilder/GlyphRasterizer.h"

using namespace FILM;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontBuilder, BuiltFontDrawsTheRenderedCells) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontBuildOptions options;
    options.fontPath = kFont;
    ASSERT_TRUE(ParseCharacterRanges("0x41-0x43,0x20,0x3042", &options.characters));
    FontBuildResult result;
    std::string error;
    ASSERT_TRUE(BuildFontData(options, &result, &error)) << error;
    EXPECT_EQ(result.glyphs, 4u);   // A, B, C and the space
    EXPECT_EQ(result.missing, 1u);  // no kana in this font

    IFaceHolder<FontData> font;
    font.Attach(FontData::Create());
    ASSERT_TRUE(font->LoadBytes(result.file));
    font->SetSize(48, 48);

    GlyphRasterizer raster;
    ASSERT_TRUE(raster.Open(kFont, 48, 40, &error));
    for (char16_t ch : {u'A', u'B', u'C'}) {
        GlyphCell cell;
        ASSERT_TRUE(raster.Render(ch, 254, &cell));
        std::vector<uint32_t> px(48 * 48, 0);
        font->DrawGlyph(GlyphTarget{px.data(), 48 * 4, 48, 48}, 0, 0, ch);
        int covered = 0;
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t a = (cell.alpha[i] + 8) / 17 * 17;
            const uint32_t expect = a == 0 ? 0 : (a << 24 | 0xFEFEFEu);
            ASSERT_EQ(px[i], expect) << "char " << char(ch) << " pixel " << i;
            covered += a != 0;
        }
        EXPECT_GT(covered, 50);
    }
    std::vector<uint32_t> px(48 * 48, 0);
    font->DrawGlyph(GlyphTarget{px.data(), 48 * 4, 48, 48}, 0, 0, u' ');
    for (uint32_t p : px) ASSERT_EQ(p, 0u);
}

TEST(FontBuilder, CharacterLists) {
    std::vector<char16_t> chars;
    EXPECT_TRUE(ParseCharacterRanges("65-67,0x3042", &chars));
    EXPECT_EQ(chars, (std::vector<char16_t>{u'A', u'B', u'C', u'あ'}));
    for (const char* bad : {"x", "5-3", "0x10000", "1,,2", "1-"}) {
        std::vector<char16_t> c;
        EXPECT_FALSE(ParseCharacterRanges(bad, &c)) << bad;
    }
    EXPECT_EQ(CharactersOfText("ba\xE3\x81\x82" "ab"), (std::vector<char16_t>{u'a', u'b', u'あ'}));
}

}  // namespace
#endif
