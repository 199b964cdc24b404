#ifdef ML_HAVE_FONTBUILDER
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "common/IFaceHolder.h"
#include "tools/fontbuilder/FontBuild.h"
#include "tools/fontbuilder/GlyphRasterizer.h"
#include "tests/support/SkipOrFail.h"

using namespace FILM;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontBuilder, BuiltFontDrawsTheRenderedCells) {
    if (!std::filesystem::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    FontBuildOptions options;
    options.fontPath = kFont;
    ASSERT_TRUE(ParseCharacterRanges("0x41-0x43,0x20,0x3042", &options.characters));
    FontBuildResult result;
    std::string error;
    ASSERT_TRUE(BuildFontData(options, &result, &error)) << error;
    EXPECT_EQ(result.glyphs, 4u);   // A, B, C and the space
    EXPECT_EQ(result.missingCharacters.size(), 1u);  // no kana in this font

    IFaceHolder<FontData> font;
    font.Attach(FontData::Create());
    ASSERT_TRUE(font->LoadBytes(result.file));
    font->SetSize(48, 48);

    GlyphRasterizer raster;
    ASSERT_TRUE(raster.Open(kFont, 48, 40, &error));
    for (char16_t ch : {u'A', u'B', u'C'}) {
        GlyphCell cell;
        ASSERT_TRUE(raster.Render(ch, 254, 0, &cell));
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

// The font built from DejaVu Sans for the characters of a text.
IFaceHolder<FontData> Build(const std::string& text, bool englishSteps, FontBuildResult* result = nullptr,
                            double inkFill = 0.0) {
    FontBuildOptions options;
    options.fontPath = kFont;
    options.englishSteps = englishSteps;
    options.inkFill = inkFill;
    options.weight = inkFill > 0 ? 0.8 : 0.0;
    options.characters = CharactersOfText(text);
    FontBuildResult built;
    std::string error;
    EXPECT_TRUE(BuildFontData(options, &built, &error)) << error;
    IFaceHolder<FontData> font;
    font.Attach(FontData::Create());
    EXPECT_TRUE(font->LoadBytes(built.file));
    font->SetSize(48, 48);
    if (result) *result = built;
    return font;
}

// The columns a glyph covers when drawn at x = 0: first and last, -1 when blank.
std::pair<int, int> InkColumns(FontData& font, char16_t ch) {
    std::vector<uint32_t> px(48 * 48, 0);
    font.DrawGlyph(GlyphTarget{px.data(), 48 * 4, 48, 48}, 0, 0, ch);
    int first = -1, last = -1;
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 48; ++y)
            if (px[size_t(y) * 48 + x] >> 24 >= 0x80) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(FontBuilder, EveryGlyphStartsWhereThePenStands) {
    if (!std::filesystem::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    // Text steps its pen by a distance of its own: a glyph that began further
    // in the narrower it is would leave uneven gaps.
    IFaceHolder<FontData> font = Build("iWm.", false);
    for (char16_t ch : {u'i', u'W', u'm', u'.'}) EXPECT_LE(InkColumns(*font.Get(), ch).first, 4) << char(ch);
}

TEST(FontBuilder, EnglishLettersFillTheirStepsEvenly) {
    if (!std::filesystem::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    const std::string text = "I promised I would wait for you at the old road. Things like this Mmm, Wow!";
    // Fitted by their advances, the gaps follow the letters' own side room;
    // fitted by their ink, every pair of letters stands as far apart as any
    // other, just clear of each other.
    struct Case {
        double inkFill;
        int narrowest, spread;  // the least gap, and how much wider the widest may be
    };
    for (const Case& c : {Case{0.0, 0, 6}, Case{0.94, 0, 3}}) {
        FontBuildResult result;
        IFaceHolder<FontData> font = Build(text, true, &result, c.inkFill);
        EXPECT_GT(result.pixelSize, 20);
        EXPECT_LT(result.pixelSize, 40);
        // The gap between two letters of a word, as the message window steps them.
        int narrowest = 99, widest = -99;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            const char16_t a = char16_t(text[i]), b = char16_t(text[i + 1]);
            if (!std::isalpha(text[i]) || !std::isalpha(text[i + 1])) continue;
            const int gap =
                FILMOBJ::EnglishLetterStep(a) + InkColumns(*font.Get(), b).first - InkColumns(*font.Get(), a).second - 1;
            narrowest = std::min(narrowest, gap);
            widest = std::max(widest, gap);
        }
        EXPECT_GE(narrowest, c.narrowest) << "letters never run into each other, ink fill " << c.inkFill;
        EXPECT_LE(widest - narrowest, c.spread)
            << "from " << narrowest << " to " << widest << " pixels between letters, ink fill " << c.inkFill;
    }
}

TEST(FontBuilder, MissingCharactersFailWhenAllAreRequiredAndWideFormsComeFromNarrowOnes) {
    if (!std::filesystem::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    FontBuildOptions options;
    options.fontPath = kFont;
    options.requireAll = true;
    // The full-width percent sign and the ideographic space are not in the font:
    // the one is drawn from "%", the other is a blank.
    ASSERT_TRUE(ParseCharacterRanges("0x25,0xFF05,0x3000", &options.characters));
    FontBuildResult result;
    std::string error;
    ASSERT_TRUE(BuildFontData(options, &result, &error)) << error;
    EXPECT_EQ(result.glyphs, 3u);
    IFaceHolder<FontData> font;
    font.Attach(FontData::Create());
    ASSERT_TRUE(font->LoadBytes(result.file));
    font->SetSize(48, 48);
    const auto narrow = InkColumns(*font.Get(), u'%'), wide = InkColumns(*font.Get(), u'％');
    EXPECT_EQ(wide.second - wide.first, narrow.second - narrow.first);
    EXPECT_GT(wide.first, narrow.first) << "centred in a wider box";
    EXPECT_TRUE(font->DecodeGlyph(u'\u3000'));
    EXPECT_EQ(InkColumns(*font.Get(), u'\u3000').first, -1);

    options.characters.push_back(u'あ');
    EXPECT_FALSE(BuildFontData(options, &result, &error));
    EXPECT_NE(error.find("U+3042"), std::string::npos) << error;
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
