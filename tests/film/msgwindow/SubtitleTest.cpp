// The message window through the real software device on a memory target:
// text in its cells, ruby, hiding, choices by halves and by click map, the
// stacked English choices, fade-out and flash, and device loss.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "GameEngine/film/msgwindow/Subtitle.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "MessageWindowTestSupport.h"
#include "common/PanelryExports.h"
#include "platform/gfx/SoftwareGfx.h"
#include "tests/media/graphics/GraphicBaseFixture.h"

namespace {

using FILMOBJ::Subtitle;
using msgtest::GreyOf;

// |a - b| <= tolerance in every colour channel (alpha is not compared).
bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int s = 0; s < 24; s += 8) {
        const int d = int(a >> s & 255) - int(b >> s & 255);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}

uint32_t Grey(uint8_t g) { return 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g; }

// The glyph grey of ch tinted by a vertex colour.
uint32_t Tinted(char16_t ch, uint32_t colour) {
    const uint32_t g = GreyOf(ch);
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= ((colour >> s & 255) * g / 255) << s;
    return out;
}

bool IsBlack(uint32_t p) { return (p & 0xFFFFFFu) == 0; }

class SubtitleTest : public GraphicBaseTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    void TearDown() override {
        Close();
        SetDrawMessage(1);
        GraphicBaseTest::TearDown();
    }

    // Makes and starts the window as the engine thread does.
    Subtitle& Open() {
        window = std::make_unique<Subtitle>(engine, [this] { return options; });
        window->AddRef();
        DX9GraphicBase::RegisterModule(window.get(), 8500);
        return *window;
    }
    void Close() {
        if (!window) return;
        DX9GraphicBase::UnregisterModule(window.get());
        window->Release();
        window.reset();
    }
    void Frame() { ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1); }
    void Frame(uint32_t clock) {
        window->SetClock(clock);
        Frame();
    }
    void Message(std::initializer_list<std::u16string_view> lines) {
        window->BeginPage();
        for (auto line : lines) window->RenderLine(line, u"", 0);
        window->SetVisible(1);
    }
    int Lit() const {
        int n = 0;
        for (uint32_t p : target.Pixels()) n += !IsBlack(p);
        return n;
    }
    // Screen x of texel column `texel` of a text line that starts at x0.
    static int TextX(float x0, float texel, float scale = 0.75f) { return int(x0 + texel * scale); }

    msgtest::TestEngine engine;
    FILMOBJ::SubtitleOptions options;
    std::unique_ptr<Subtitle> window;
};

TEST_F(SubtitleTest, GlyphsOfALineLandInTheirCellsOfThePageAndOnScreen) {
    Open();
    window->BeginPage();
    EXPECT_TRUE(window->AddLine(u"ABCDE", u"", 0));
    EXPECT_EQ(window->LineWidth(0), 5 * 36 + 12);

    // The page holds the glyphs exactly as the font draws them at 36-texel steps.
    std::vector<uint32_t> expected(2048 * 48, 0);
    for (int i = 0; i < 5; ++i)
        engine.font->DrawGlyph(FILM::GlyphTarget{expected.data(), 2048 * 4, 2048, 48}, i * 36, 0, char16_t(u'A' + i));
    IFBuffer* page = window->TextPage();
    ASSERT_NE(page, nullptr);
    for (int y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(page->GetBits()) + y * page->GetPitch(), &expected[size_t(y) * 2048],
                              2048 * 4),
                  0)
            << "row " << y;

    window->SetVisible(1);
    Frame();
    // 4:3 window: the only line's top is at 450 - 40 x 0.75 + 74.5 = 494.5, centred.
    const float x0 = (800.0f - 192 * 0.75f) / 2 - 0.5f;
    const int inkY = int(494.5f + (24 - 3) * 31.5f / 48);
    for (int i = 0; i < 5; ++i) {
        const char16_t ch = char16_t(u'A' + i);
        EXPECT_TRUE(Near(target.PixelAt(TextX(x0, i * 36 + 18.0f), inkY), Grey(GreyOf(ch)))) << "cell " << i;
        // The blank columns between two glyphs stay dark.
        EXPECT_TRUE(IsBlack(target.PixelAt(TextX(x0, i * 36 + 35.5f), inkY))) << "gap after cell " << i;
    }
    EXPECT_TRUE(IsBlack(target.PixelAt(TextX(x0, 18), 490)));
    EXPECT_TRUE(IsBlack(target.PixelAt(TextX(x0, 18), 530)));
    EXPECT_TRUE(IsBlack(target.PixelAt(int(x0) - 2, inkY)));
}

TEST_F(SubtitleTest, LinesStackUpwardsAndLeftArrangementAlignsThem) {
    Open();
    Message({u"AB", u"ABCDE"});
    Frame();
    const int lowY = int(494.5f + 14), highY = int(494.5f - 39 * 0.75f + 14);
    const float shortX = (800 - 84 * 0.75f) / 2 - 0.5f, longX = (800 - 192 * 0.75f) / 2 - 0.5f;
    // The second line is the lower one; the first sits 39 x 0.75 above it.
    EXPECT_TRUE(Near(target.PixelAt(TextX(longX, 18), lowY), Grey(GreyOf(u'A'))));
    EXPECT_TRUE(Near(target.PixelAt(TextX(longX, 36 * 4 + 18), lowY), Grey(GreyOf(u'E'))));
    EXPECT_TRUE(Near(target.PixelAt(TextX(shortX, 18), highY), Grey(GreyOf(u'A'))));
    EXPECT_TRUE(IsBlack(target.PixelAt(TextX(longX, 18), highY)));

    Close();
    options.leftArrangement = true;
    Open();
    Message({u"AB", u"ABCDE"});
    Frame();
    // Both lines start where the widest centred line starts.
    EXPECT_TRUE(Near(target.PixelAt(TextX(longX, 18), highY), Grey(GreyOf(u'A'))));
    EXPECT_TRUE(Near(target.PixelAt(TextX(longX, 36 + 18), highY), Grey(GreyOf(u'B'))));
    EXPECT_TRUE(IsBlack(target.PixelAt(TextX(shortX, 36 + 18), highY)));
}

TEST_F(SubtitleTest, EnglishAdvanceFollowsTheLetterKerning) {
    struct Case {
        char16_t c;
        int kerning;
    } cases[] = {{u'i', -7}, {u'j', -7}, {u'l', -7}, {u'm', 8}, {u'w', 8}, {u'a', 0},  {u'1', 0},
                 {u' ', 0},  {u'M', 11}, {u'W', 11}, {u'Q', 11}, {u'I', -7}, {u'A', 4}, {u'Z', 4}};
    engine.english = 1;
    Open();
    for (const Case& c : cases) EXPECT_EQ(window->LetterKerning(c.c), c.kerning) << char(c.c);
    EXPECT_EQ(FILMOBJ::LetterKerning(u'W', false), 0) << "Japanese text has no kerning";

    window->BeginPage();
    window->RenderLine(u"Will", u"", 0);
    EXPECT_EQ(window->LineWidth(0), (16 + 11) + 3 * (16 - 7) + 12);
    // The W glyph is drawn at 0, the i at 27, the l's at 36 and 45.
    IFBuffer* page = window->TextPage();
    auto px = [&](int x, int y) { return static_cast<uint32_t*>(page->GetBits())[y * page->GetPitch() / 4 + x]; };
    EXPECT_EQ(px(45 + msgtest::kInkRight - 1, 20) & 0xFFFFFFu, uint32_t(GreyOf(u'l')) * 0x010101u);
    EXPECT_EQ(px(45 + msgtest::kInkRight, 20), 0u);
}

TEST_F(SubtitleTest, RubyLinesSitAboveTheirTextAndPushTheLinesAbove) {
    engine.agate = 1;
    Open();
    EXPECT_EQ(window->TextHeight(), 512);
    window->BeginPage();
    window->RenderLine(u"AB", u"", 0);
    // A space in Japanese ruby steps back half an advance first.
    window->RenderLine(u"CD", u"a b", 1);
    window->SetVisible(1);
    EXPECT_EQ(window->HasRuby(0), 0);
    EXPECT_EQ(window->HasRuby(1), 1);
    EXPECT_EQ(window->RubyWidth(1), 90);
    IFBuffer* page = window->TextPage();
    auto px = [&](int x, int y) { return static_cast<uint32_t*>(page->GetBits())[y * page->GetPitch() / 4 + x]; };
    EXPECT_EQ(px(54 + 10, 48 + 192 + 20) & 0xFFFFFFu, uint32_t(GreyOf(u'b')) * 0x010101u);
    EXPECT_EQ(px(36 + 10, 48 + 192 + 20), 0u) << "the space steps back over the a";

    Frame();
    const float x0 = (800 - 84 * 0.75f) / 2 - 0.5f;
    // The ruby line: 21 x 0.75 above the text line, 18 x 0.75 high, 829.5 x 0.75 wide for 1200 texels.
    const float rubyTop = 494.5f - 21 * 0.75f, rubyScale = 829.5f * 0.75f / 1200;
    const int rubyY = int(rubyTop + 21 * 18 * 0.75f / 48);
    EXPECT_TRUE(Near(target.PixelAt(int(x0 + (54 + 18) * rubyScale), rubyY), Grey(GreyOf(u'b'))));
    EXPECT_TRUE(Near(target.PixelAt(TextX(x0, 18), int(494.5f + 14)), Grey(GreyOf(u'C'))));
    // The first line moved up by the further 21 x 0.75: its ink now spans 451.5 to 474.8.
    const float firstTop = rubyTop - 39 * 0.75f;
    EXPECT_FLOAT_EQ(firstTop, 449.5f);
    EXPECT_TRUE(Near(target.PixelAt(TextX(x0, 18), 460), Grey(GreyOf(u'A'))));
    EXPECT_TRUE(Near(target.PixelAt(TextX(x0, 18), 472), Grey(GreyOf(u'A'))));
}

TEST_F(SubtitleTest, HiddenOrSwitchedOffPageDrawsNothing) {
    Open();
    Message({u"ABC"});
    Frame();
    EXPECT_GT(Lit(), 100);

    window->SetVisible(0);
    Frame();
    EXPECT_EQ(Lit(), 0);

    window->SetVisible(1);
    SetDrawMessage(0);  // the player's "show text" setting
    Frame();
    EXPECT_EQ(Lit(), 0);
    SetDrawMessage(1);

    window->BeginPage();  // a new page starts hidden and empty
    EXPECT_EQ(window->IsVisible(), 0);
    EXPECT_EQ(window->LineCount(), 0);
    Frame();
    EXPECT_EQ(Lit(), 0);
    window->SetVisible(1);
    Frame();
    EXPECT_EQ(Lit(), 0);
}

TEST_F(SubtitleTest, PageRefusesLinesItHasNoRoomFor) {
    Open();
    window->BeginPage();
    EXPECT_FALSE(window->AddLine(u"", u"", 0));
    EXPECT_FALSE(window->AddLine(std::u16string_view(u"\0AB", 3), u"", 0)) << "text ends at a NUL";
    // Without ruby the page is 256 texels high: five rows of 48.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(window->AddLine(u"A", u"", 0)) << i;
    EXPECT_FALSE(window->AddLine(u"A", u"", 0));
    EXPECT_EQ(window->LineCount(), 5);

    Close();
    engine.agate = 1;
    Open();
    window->BeginPage();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(window->AddLine(u"A", u"ab", 1)) << i;
    EXPECT_FALSE(window->AddLine(u"A", u"", 0)) << "an eleventh line";

    // A line longer than the page is cut at its edge (and draws nothing outside it).
    window->BeginPage();
    EXPECT_TRUE(window->AddLine(std::u16string(70, u'あ'), std::u16string(70, u'a'), 1));
    EXPECT_EQ(window->LineWidth(0), 2048);
    IFBuffer* page = window->TextPage();
    auto px = [&](int x, int y) { return static_cast<uint32_t*>(page->GetBits())[y * page->GetPitch() / 4 + x]; };
    // The glyph at 56 x 36 = 2016 crosses the edge: its part on the page is drawn.
    EXPECT_EQ(px(2047, 20) & 0xFFFFFFu, uint32_t(GreyOf(u'あ')) * 0x010101u);
    // A ruby line that starts with a space starts half an advance left of the page.
    window->BeginPage();
    EXPECT_TRUE(window->AddLine(u"A", u" ab", 1));
    EXPECT_EQ(window->RubyWidth(0), 90);
    EXPECT_EQ(px(18 + 10, 192 + 20) & 0xFFFFFFu, uint32_t(GreyOf(u'a')) * 0x010101u);
    window->BeginPage();
    EXPECT_TRUE(window->AddLine(std::u16string(70, u'あ'), std::u16string(70, u'a'), 1));
    window->SetVisible(1);
    Frame();
    EXPECT_GT(Lit(), 1000);
}

// Two Japanese choices side by side in the 4:3 window.
class ChoiceTest : public SubtitleTest {
protected:
    void Arm(std::u16string_view first = u"AB", std::u16string_view second = u"CD") {
        window->ClearSelectPage();
        window->SetSelectMapsTwo(first, second);
        window->ShowSelect();
    }
};

TEST_F(ChoiceTest, HalvesOfTheWindowPickByMouse) {
    Open();
    engine.MoveTo(0.25f, 0.5f);
    Arm();
    EXPECT_EQ(window->SelectMode(), 2);
    EXPECT_EQ(window->Hovered(), 0);
    EXPECT_EQ(window->ChoiceColour(0), Subtitle::kHighlightColour);
    EXPECT_EQ(window->ChoiceColour(1), Subtitle::kNormalColour);

    // Resting on a choice picks nothing.
    EXPECT_EQ(window->PollSelect(), -2);
    engine.MoveTo(0.75f, 0.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 1);
    EXPECT_EQ(window->ChoiceColour(1), Subtitle::kHighlightColour);
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), 1);

    // Outside the picture area nothing is hovered and a click picks nothing.
    engine.MoveTo(0.5f, 1.25f);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), -1);
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), -2);
    engine.Press(1);
    EXPECT_EQ(window->PollSelect(), -1) << "a right click cancels";

    struct Case {
        float x, y;
        int mode, hit;
    } cases[] = {{0.0f, 0.0f, 2, 0},  {0.499f, 0.99f, 2, 0}, {0.5f, 0.5f, 2, 1},  {0.999f, 0.5f, 2, 1},
                 {1.0f, 0.5f, 2, -1}, {-0.1f, 0.5f, 2, -1},  {0.5f, -0.1f, 2, -1}, {0.9f, 0.5f, 1, 0},
                 {0.1f, 0.5f, 1, 0},  {0.5f, 1.0f, 1, -1}};
    for (const Case& c : cases) {
        if (c.mode == 1)
            window->SetSelectMapsOne(u"AB");
        else
            window->SetSelectMapsTwo(u"AB", u"CD");
        const float p[2] = {c.x, c.y};
        EXPECT_EQ(window->HitTest(p), c.hit) << c.x << "," << c.y << " of " << c.mode;
    }
}

TEST_F(ChoiceTest, KeysMoveTheHoverAndDecide) {
    Open();
    engine.MoveTo(0.25f, 0.5f);
    Arm();
    engine.Press(4);  // left on choice 0 wraps to choice 1
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 1);
    EXPECT_EQ(window->ChoiceColour(1), Subtitle::kHighlightColour);
    engine.Press(5);  // right on the last wraps to the first
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 0);
    engine.Press(5);
    EXPECT_EQ(window->PollSelect(), -2);
    // A click counts only on the hovered choice: the cursor rests on 0, the keys chose 1.
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), -2);
    engine.Press(6);
    EXPECT_EQ(window->PollSelect(), 1);
    engine.Press(7);
    EXPECT_EQ(window->PollSelect(), -1);

    // With nothing hovered, decide does nothing and the right key starts at the first.
    engine.MoveTo(0.5f, 1.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    engine.Press(6);
    EXPECT_EQ(window->PollSelect(), -2);
    engine.Press(5);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 0);

    // In the play list only a choice read before lights up (none was read here).
    ASSERT_EQ(GetSelectRead(2), 0);
    engine.scriptListMode = true;
    engine.MoveTo(0.75f, 0.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 1);
    EXPECT_EQ(window->ChoiceColour(1), Subtitle::kNormalColour);
    engine.scriptListMode = false;
    engine.autoMode = true;
    Arm();
    EXPECT_EQ(window->Hovered(), 1);
    EXPECT_EQ(window->ChoiceColour(1), Subtitle::kNormalColour);
}

TEST_F(ChoiceTest, ChoicesDrawInTheirHalvesWithTheHighlight) {
    Open();
    engine.MoveTo(0.25f, 0.5f);
    Arm(u"AB", u"CDE");
    Frame();
    // Centred on 266.7 x 0.75 and 800 x 0.75, offset by half their advances;
    // 512 texels of the page fill 400 pixels, 48 rows fill 36.
    const float k = 400.0f / 512;
    const float left = 266.7f * 0.75f - 36 * 0.75f, right = 800.0f * 0.75f - 54 * 0.75f;
    const int inkY = int(568 * 0.75f + 74.5f + 24 + 24 * 0.75f);
    EXPECT_TRUE(Near(target.PixelAt(int(left + 18 * k), inkY), Tinted(u'A', Subtitle::kHighlightColour)));
    EXPECT_TRUE(Near(target.PixelAt(int(left + 54 * k), inkY), Tinted(u'B', Subtitle::kHighlightColour)));
    EXPECT_TRUE(Near(target.PixelAt(int(right + 18 * k), inkY), Tinted(u'C', Subtitle::kNormalColour)));
    EXPECT_TRUE(Near(target.PixelAt(int(right + 90 * k), inkY), Tinted(u'E', Subtitle::kNormalColour)));
    EXPECT_TRUE(IsBlack(target.PixelAt(int(left + 18 * k), inkY - 20)));

    // Twelve Japanese characters stay on one row.
    Arm(u"あいうえおあいうえおあい", u"C");
    EXPECT_EQ(window->ChoiceLineCount(0), 1);
}

TEST_F(ChoiceTest, ChosenFlashOutlastsTheFadeOfTheOther) {
    Open();
    engine.MoveTo(0.75f, 0.5f);
    Arm(u"AB", u"CD");
    Frame(100);
    engine.Press(0);
    ASSERT_EQ(window->PollSelect(), 1);
    window->FlashChosen(1);
    window->FadeOutSelect();
    const float k = 400.0f / 512;
    const int inkY = int(568 * 0.75f + 74.5f + 24 + 24 * 0.75f);
    const int leftX = int(266.7f * 0.75f - 27 + 18 * k), rightX = int(600.0f - 27 + 18 * k);

    Frame(112);
    EXPECT_EQ(window->ChoiceState(0), Subtitle::kChoiceFading);
    EXPECT_EQ(window->ChoiceState(1), Subtitle::kChoiceFlash);
    // Half way through the fade: alpha 255 - 12 x 255 / 24 = 128 over black.
    EXPECT_TRUE(Near(target.PixelAt(leftX, inkY), Tinted(u'A', 0x787878u), 4));  // 0xF0 x 128 / 255 = 0x78
    EXPECT_TRUE(Near(target.PixelAt(rightX, inkY), Tinted(u'C', Subtitle::kHighlightColour)));

    Frame(124);  // the fade has ended; the flash goes on
    EXPECT_FALSE(window->ChoiceShown(0));
    EXPECT_TRUE(window->ChoiceShown(1));
    EXPECT_EQ(window->SelectMode(), 2);
    EXPECT_TRUE(IsBlack(target.PixelAt(leftX, inkY)));
    EXPECT_TRUE(Near(target.PixelAt(rightX, inkY), Tinted(u'C', Subtitle::kHighlightColour)));
    Frame(136);
    EXPECT_FALSE(IsBlack(target.PixelAt(rightX, inkY)));
    EXPECT_LT(target.PixelAt(rightX, inkY) >> 16 & 255, Tinted(u'C', Subtitle::kHighlightColour) >> 16 & 255);

    Frame(148);  // two seconds after the pick everything has ended
    EXPECT_EQ(window->SelectMode(), -1);
    EXPECT_EQ(Lit(), 0);
    const float p[2] = {0.75f, 0.5f};
    EXPECT_EQ(window->HitTest(p), -1);
    EXPECT_EQ(window->PollSelect(), -2);
    window->ClearSelect();
    EXPECT_EQ(window->SelectMode(), 0);
    window->ShowSelect();
    EXPECT_FALSE(window->Show()) << "nothing armed";

    // A cancel fades both out in one second.
    Arm();
    Frame(200);
    window->FadeOutSelect();
    Frame(223);
    EXPECT_EQ(window->SelectMode(), 2);
    Frame(224);
    EXPECT_EQ(window->SelectMode(), -1);
}

TEST_F(ChoiceTest, EnglishSelectTypeStacksTheChoicesTopAndBottom) {
    engine.english = 1;
    options.selectType = true;
    Open();
    engine.MoveTo(0.5f, 0.25f);
    Arm(u"Yes", u"No");
    EXPECT_EQ(window->Hovered(), 0);
    struct Case {
        float x, y;
        int hit;
    } cases[] = {{0.5f, 0.25f, 0}, {0.01f, 0.49f, 0}, {0.5f, 0.5f, 1},   {0.99f, 0.99f, 1},
                 {1.0f, 0.25f, -1}, {-0.1f, 0.75f, -1}, {0.5f, 1.0f, -1}, {0.5f, -0.01f, -1}};
    for (const Case& c : cases) {
        const float p[2] = {c.x, c.y};
        EXPECT_EQ(window->HitTest(p), c.hit) << c.x << "," << c.y;
    }
    Frame();
    // Centred on 400; 1024 texels fill 1066.8 x 0.75 pixels; the top choice at
    // 568 x 0.75 - 418.7 x 0.75 + 74.5 - 24 x 0.75, the bottom one 300.7 x 0.75 lower.
    const float k = 1066.8f * 0.75f / 1024;
    const float topY = (568 - 418.7f) * 0.75f + 74.5f - 18, bottomY = (568 - 118.0f) * 0.75f + 74.5f - 18;
    EXPECT_TRUE(Near(target.PixelAt(int(400 - 24 * 0.75f + 18 * k), int(topY + 18)),
                     Tinted(u'Y', Subtitle::kHighlightColour)));
    EXPECT_TRUE(Near(target.PixelAt(int(400 - 16 * 0.75f + 18 * k), int(bottomY + 18)),
                     Tinted(u'N', Subtitle::kNormalColour)));
    EXPECT_TRUE(IsBlack(target.PixelAt(int(400 - 24 * 0.75f + 18 * k), int(bottomY - 30))));

    engine.MoveTo(0.5f, 0.75f);
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), 1);

    // Stacked lines take 66 characters; two words that pass that wrap.
    Arm(std::u16string(40, u'a') + u" " + std::u16string(30, u'b'), u"No");
    EXPECT_EQ(window->ChoiceLineCount(0), 2);
    Arm(std::u16string(30, u'a') + u" " + std::u16string(30, u'b'), u"No");
    EXPECT_EQ(window->ChoiceLineCount(0), 1);
}

TEST_F(ChoiceTest, EnglishSideBySideChoicesWrapAtThirtyThreeAndStopAtThreeLines) {
    engine.english = 1;
    Open();
    engine.MoveTo(0.75f, 0.25f);
    Arm(u"Go to the station and wait there", u"Stay");
    EXPECT_EQ(window->Hovered(), 1) << "halves of the width without the setting";
    EXPECT_EQ(window->ChoiceLineCount(0), 1);
    Arm(u"Go to the station and wait there for her", u"Stay");
    EXPECT_EQ(window->ChoiceLineCount(0), 2);
    std::u16string many;
    for (int i = 0; i < 40; ++i) many += u"word ";
    Arm(many, std::u16string(500, u'x'));
    EXPECT_EQ(window->ChoiceLineCount(0), 3);
    EXPECT_EQ(window->ChoiceLineCount(1), 1);
    window->ClearSelectPage();
    window->SetSelectMapsOne(many);  // one choice takes 66 a line
    EXPECT_EQ(window->ChoiceLineCount(0), 3);
    Frame();
}

TEST_F(SubtitleTest, DeviceLossAndResetKeepTheWindowDrawing) {
    Open();
    Message({u"ABC"});
    Frame();
    const int lit = Lit();
    ASSERT_GT(lit, 100);

    // The module's own loss and reset.
    window->OnLostDevice();
    EXPECT_FALSE(window->TextTextureOk());
    EXPECT_FALSE(window->ChoiceTextureOk());
    Frame();
    EXPECT_EQ(Lit(), 0);
    window->OnResetDevice(DX9GraphicBase::GetDevice());
    EXPECT_TRUE(window->TextTextureOk());
    Frame();
    EXPECT_EQ(Lit(), lit);

    // A real loss of the device: a message set meanwhile shows after the reset.
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    GfxSimulateDeviceLoss(device, true);
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    ASSERT_TRUE(DX9GraphicBase::IsDeviceLost());
    Message({u"ABCDE"});
    GfxSimulateDeviceLoss(device, false);
    ASSERT_EQ(DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen()), 1);
    EXPECT_TRUE(window->TextTextureOk());
    EXPECT_TRUE(window->ChoiceTextureOk());
    Frame();
    const float x0 = (800 - 192 * 0.75f) / 2 - 0.5f;
    EXPECT_TRUE(Near(target.PixelAt(TextX(x0, 4 * 36 + 18), 508), Grey(GreyOf(u'E'))));
}

TEST_F(SubtitleTest, DisplayTypeSwitchMovesTheTextWithTheReset) {
    Open();
    Message({u"ABCDE"});
    const float x0 = (800 - 192 * 0.75f) / 2 - 0.5f;
    DX9GraphicBase::ToggleDisplayType();
    ASSERT_EQ(DX9GraphicBase::GetDisplayType(), 1);
    EXPECT_FLOAT_EQ(window->Layout().verticalOffset, -0.5f);
    EXPECT_FLOAT_EQ(window->Layout().bottomMargin, 48.0f);
    Frame();
    // Wide Japanese text keeps 48 x 0.75 free below it: the line's top is 450 - 88 x 0.75 - 0.5 = 383.5.
    EXPECT_TRUE(Near(target.PixelAt(TextX(x0, 18), int(383.5f + 14)), Grey(GreyOf(u'A'))));
    EXPECT_TRUE(IsBlack(target.PixelAt(TextX(x0, 18), int(383.5f + 40))));
}

TEST_F(SubtitleTest, ClickMapPicksInWideFullScreen) {
    msgtest::LooseFolder files;
    ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
    if (DX9GraphicBase::GetDisplayType() != 1) DX9GraphicBase::ToggleDisplayType();
    ASSERT_EQ(DX9GraphicBase::IsFullScreen(), 1);
    ASSERT_EQ(DX9GraphicBase::GetDisplayType(), 1);
    // Four columns across the screen: choice 1, choice 1, choice 2, and a region beyond the choices.
    files.Write("System/Select/Select_2_Full.cmap", msgtest::MakeClickMap(4, 1, {1, 1, 2, 3}));
    IFaceHolder<ClickableMap> sizer(new ClickableMap());
    sizer->SetScreenSize(4, 1);

    Open();
    EXPECT_EQ(window->Layout().width, 1280);
    EXPECT_FLOAT_EQ(window->Layout().scale, 1.2f);
    engine.MoveTo(0.1f, 0.5f);
    window->ClearSelectPage();
    window->SetSelectMapsTwo(u"AB", u"CD");
    ASSERT_TRUE(window->HasClickMap());
    window->ShowSelect();
    EXPECT_EQ(window->Hovered(), 0);
    // The map reads the engine's cursor, not the point given.
    const float elsewhere[2] = {0.6f, 0.5f};
    EXPECT_EQ(window->HitTest(elsewhere), 0);
    engine.MoveTo(0.6f, 0.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), 1);
    engine.MoveTo(0.9f, 0.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    EXPECT_EQ(window->Hovered(), -1) << "a region beyond the armed choices";
    engine.MoveTo(0.6f, 0.5f);
    EXPECT_EQ(window->PollSelect(), -2);
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), 1);
    Frame();
    EXPECT_GT(Lit(), 100);
    window->FadeOutSelect();
    EXPECT_FALSE(window->HasClickMap());

    // A map that is missing reports no choice anywhere, and is named once.
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        window->ClearSelectPage();
        window->SetSelectMapsOne(u"AB");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The click map System/Select/Select_1_Full.cmap is missing: the choices cannot be clicked.\n");
    ForgetReportedFiles();
    ASSERT_TRUE(window->HasClickMap());
    for (float x : {0.1f, 0.6f, 0.9f}) {
        engine.MoveTo(x, 0.5f);
        const float p[2] = {x, 0.5f};
        EXPECT_EQ(window->HitTest(p), -1);
    }
    sizer->SetScreenSize(800, 600);
}

TEST_F(SubtitleTest, StackedEnglishChoicesTakeTheirClickMapFromTheSystemPack) {
    msgtest::LooseFolder files;
    // Top half choice 1, bottom half choice 2.
    ASSERT_TRUE(files.WritePack(u"System", {{u"Select/Select_2_Full_H.cmap", msgtest::MakeClickMap(1, 2, {1, 2})}}));
    ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
    if (DX9GraphicBase::GetDisplayType() != 1) DX9GraphicBase::ToggleDisplayType();
    IFaceHolder<ClickableMap> sizer(new ClickableMap());
    sizer->SetScreenSize(1, 2);
    engine.english = 1;
    options.selectType = true;
    Open();
    engine.MoveTo(0.5f, 0.75f);
    window->ClearSelectPage();
    window->SetSelectMapsTwo(u"Yes", u"No");
    window->ShowSelect();
    EXPECT_EQ(window->Hovered(), 1);
    engine.MoveTo(0.5f, 0.25f);
    engine.Press(0);
    EXPECT_EQ(window->PollSelect(), 0);
    sizer->SetScreenSize(800, 600);
}

TEST(SubtitleLayout, DisplayModesGiveTheirSizesAndOffsets) {
    struct Case {
        bool full;
        int type;
        bool mini, english;
        int width, height;
        float scale, margin, offset;
    } cases[] = {
        {false, 0, false, false, 800, 450, 0.75f, 0, 74.5f},  {false, 1, false, false, 800, 450, 0.75f, 48, -0.5f},
        {false, 1, false, true, 800, 450, 0.75f, 0, -0.5f},   {true, 0, false, false, 800, 450, 0.75f, 0, 74.5f},
        {true, 1, false, false, 1280, 720, 1.2f, 48, -0.5f},  {true, 1, true, false, 1024, 576, 0.96f, 48, -0.5f},
        {true, 1, true, true, 1024, 576, 0.96f, 0, -0.5f},
    };
    for (const Case& c : cases) {
        const FILMOBJ::SubtitleLayout l = FILMOBJ::ComputeSubtitleLayout(c.full, c.type, c.mini, c.english);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_FLOAT_EQ(l.scale, c.scale);
        EXPECT_FLOAT_EQ(l.bottomMargin, c.margin);
        EXPECT_FLOAT_EQ(l.verticalOffset, c.offset);
    }
}

TEST(SubtitleWithoutDevice, TextureFailureIsLoggedAndNothingIsDrawn) {
    msgtest::TestEngine engine;
    engine.english = 1;
    Subtitle window(engine);
    window.AddRef();
    EXPECT_FALSE(window.TextTextureOk());
    EXPECT_FALSE(window.ChoiceTextureOk());
    ASSERT_EQ(engine.errors.size(), 2u);
    EXPECT_EQ(engine.errors[0], u"Subtitle : Unable to render textures.\n");
    // The pages still take text, and drawing without a device does nothing.
    window.BeginPage();
    EXPECT_TRUE(window.AddLine(u"Hello", u"", 0));
    EXPECT_EQ(window.Render(), 1);
    EXPECT_EQ(window.PreRender(), 1);
    window.Release();
}

}  // namespace
