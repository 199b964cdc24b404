// Full-screen sheets and the movie view: their fades and shape animations on the
// millisecond clock, the pixels they leave on the software display, the chapter
// title's frame fades, and a generated movie played to its end.

#include <gtest/gtest.h>

#include "GameEngine/film/screens/BaseSheet.h"
#include "GameEngine/film/screens/CommentPanel.h"
#include "GameEngine/film/screens/FadeSprite.h"
#include "GameEngine/film/screens/MovieView.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/media/movie/MovieEnvironment.h"
#include "tests/film/screens/ScreenTestSupport.h"
#include "tests/platform/video/MovieFixture.h"

using namespace screentest;

TEST(FadeColourTest, AlphaAndVisibilityOverTheFade) {
    struct Case {
        bool out;
        uint32_t elapsed, ms;
        bool white;
        uint32_t colour;
        bool visible, done;
    } cases[] = {
        {true, 0, 0, true, 0xFFFFFFFF, true, true},      // a zero-length fade out is complete at once
        {false, 0, 0, false, 0x00000000, false, true},   // and a zero-length fade in hides the sprite
        {false, 500, 1000, false, 0x80000000, true, false},  // 255 - 127
        {true, 500, 1000, true, 0x7FFFFFFF, true, false},
        {true, 1000, 1000, false, 0xFF000000, true, true},
        {false, 1200, 1000, true, 0x00FFFFFF, false, true},
    };
    // Alpha is elapsed × 255 / ms in whole numbers: 500 of 1000 gives 127, which is 0x7F for a
    // fade out and 255 − 127 = 128 (0x80) for a fade in. white picks the RGB, elapsed ≥ ms is
    // done, and a finished fade in is invisible while a finished fade out stays shown.
    for (const Case& c : cases) {
        bool visible = false, done = false;
        EXPECT_EQ(FILM::FadeColour(c.out, c.elapsed, c.ms, c.white, &visible, &done), c.colour)
            << c.elapsed << "/" << c.ms;
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(done, c.done);
    }
}

class SheetTest : public ScreenWorld {};

TEST_F(SheetTest, FadesByFramesAndTimeWithZeroDurations) {
    MENU::BaseSheet sheet;
    // Both fades answer 0 while no picture is loaded.
    EXPECT_EQ(sheet.FadeByFrames(1, 0, 0), 0) << "not loaded";
    EXPECT_EQ(sheet.FadeByTime(1, 0), 0);
    WriteFile("System/base.png", FlatPng(16, 16, 0xFF00FF00));
    ASSERT_EQ(sheet.Load(u"System/base.png"), 1);

    // Zero frames finish at once, ending opaque for the first argument 1 and transparent for 0.
    EXPECT_EQ(sheet.FadeByFrames(1, 0, 0), 1);
    EXPECT_EQ(sheet.GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(sheet.FadeByFrames(0, 5, 0), 1);
    EXPECT_EQ(sheet.GetColour(), 0x00FFFFFFu);
    EXPECT_EQ(sheet.FadeByFrames(1, 12, 24), 0);
    // Frame 12 of 24 is not done, and its alpha is 12 × 255 / 24 = 127.
    EXPECT_EQ(sheet.GetColour() >> 24, 127u);

    // The first timed call starts the clock.
    EXPECT_EQ(sheet.FadeByTime(0, 1000), 0);  // starts now
    clock.AdvanceMs(250);
    EXPECT_EQ(sheet.FadeByTime(0, 1000), 0);
    // At 250 ms of 1000, 250 × 255 / 1000 = 63, so the falling alpha is 192.
    EXPECT_EQ(sheet.GetColour() >> 24, 255u - 63u);
    clock.AdvanceMs(750);
    EXPECT_EQ(sheet.FadeByTime(0, 1000), 1);
    EXPECT_EQ(sheet.GetColour(), 0x00FFFFFFu);
    // Zero durations, including Reveal and Wipe, report done on their first call.
    EXPECT_EQ(sheet.FadeByTime(1, 0), 1) << "zero ms is done at the first call";
    EXPECT_EQ(sheet.Reveal(0), 1);
    EXPECT_EQ(sheet.Wipe(0, 0), 1);
}

TEST_F(SheetTest, RevealAndWipeGeometry) {
    WriteFile("System/base.png", FlatPng(16, 16, 0xFF00FF00));
    MENU::BaseSheet sheet;
    ASSERT_EQ(sheet.Load(u"System/base.png"), 1);
    const float full = sheet.GetFullHeight();
    // The test pins the sheet's full height at 451.
    EXPECT_FLOAT_EQ(full, 451.0f);

    EXPECT_EQ(sheet.Reveal(500), 0);
    clock.AdvanceMs(250);
    EXPECT_EQ(sheet.Reveal(500), 0);
    EXPECT_FLOAT_EQ(sheet.GetDrawnHeight(), full / 2);
    // A reveal grows from the top: half the height at half the time, with no scroll offset.
    EXPECT_FLOAT_EQ(sheet.GetScrollOffset(), 0.0f);
    clock.AdvanceMs(250);
    EXPECT_EQ(sheet.Reveal(500), 1);
    EXPECT_FLOAT_EQ(sheet.GetDrawnHeight(), full);

    // From the bottom the picture grows upward...
    EXPECT_EQ(sheet.Wipe(500, 1), 0);
    clock.AdvanceMs(125);
    EXPECT_EQ(sheet.Wipe(500, 1), 0);
    EXPECT_FLOAT_EQ(sheet.GetDrawnHeight(), full / 4);
    // After 125 ms of 500 the drawn height is a quarter, and the offset puts it against the bottom
    // edge (3/4 down).
    EXPECT_FLOAT_EQ(sheet.GetScrollOffset(), full * 3 / 4);
    clock.AdvanceMs(375);
    EXPECT_EQ(sheet.Wipe(500, 1), 1);
    EXPECT_FLOAT_EQ(sheet.GetDrawnHeight(), full);
    EXPECT_FLOAT_EQ(sheet.GetScrollOffset(), 0.0f);
    // ...and the other way it shrinks to nothing at the bottom edge.
    EXPECT_EQ(sheet.Wipe(500, 0), 0);
    clock.AdvanceMs(500);
    EXPECT_EQ(sheet.Wipe(500, 0), 1);
    EXPECT_FLOAT_EQ(sheet.GetDrawnHeight(), 0.0f);
    // Wiping the other way ends with nothing drawn and the offset at the full height.
    EXPECT_FLOAT_EQ(sheet.GetScrollOffset(), full);
}

TEST_F(SheetTest, ShownAndFadedOnTheScreen) {
    WriteFile("System/base.png", FlatPng(32, 32, 0xFFFF0000));
    MENU::BaseSheet sheet;
    ASSERT_EQ(sheet.Load(u"System/base.png"), 1);
    // Registering makes RenderFrame draw the sheet.
    DX9GraphicBase::RegisterModule(&sheet, 0);

    DX9GraphicBase::RenderFrame();
    EXPECT_EQ(PixelAt(400, 300), 0xFF0000u) << "opaque after loading";
    EXPECT_EQ(PixelAt(400, 40), 0x000000u) << "above the picture area (4:3: from line 75)";
    EXPECT_EQ(PixelAt(400, 560), 0x000000u) << "below it";

    sheet.FadeByTime(1, 1000);
    clock.AdvanceMs(500);
    sheet.FadeByTime(1, 1000);
    DX9GraphicBase::RenderFrame();
    const uint32_t red = PixelAt(400, 300) >> 16;
    // 500 ms of a 1000 ms fade gives alpha 127 over black; the tolerance of 2 allows for blending
    // rounding.
    EXPECT_NEAR(int(red), 127, 2) << "half faded in over black";

    sheet.SetVisible(0);
    DX9GraphicBase::RenderFrame();
    EXPECT_EQ(PixelAt(400, 300), 0u);
    DX9GraphicBase::UnregisterModule(&sheet);
    EXPECT_EQ(sheet.Unload(), 1);
    // A second Unload answers 0 because nothing is loaded.
    EXPECT_EQ(sheet.Unload(), 0);
}

TEST_F(SheetTest, MissingPictureLogsAndDrawsNothing) {
    // Collects the log lines written while it lives, so the failed load's error can be checked.
    objtest::CapturedLines lines;
    MENU::BaseSheet sheet;
    EXPECT_EQ(sheet.Load(u"System/none.png"), 0);
    EXPECT_FALSE(sheet.IsLoaded());
    DX9GraphicBase::RegisterModule(&sheet, 0);
    DX9GraphicBase::RenderFrame();
    DX9GraphicBase::UnregisterModule(&sheet);
    EXPECT_EQ(PixelAt(400, 300), 0u);
    auto errors = lines.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(u"Unable to open file System/none.png"), std::u16string::npos);
}

TEST_F(SheetTest, ChapterTitleFadesInOnTheScriptClock) {
    WriteFile("System/telop01.png", FlatPng(16, 16, 0xFFFFFFFF));
    auto& screens = FILM::ScreenServices::Instance();
    FILM::ScreenServices::Host host;
    host.setting = [](const char16_t* key) {
        // The pattern's %02d yields 01 in this world.
        return std::u16string(key) == u"[TelopFile]" ? u"System/telop%02d.png" : u"";
    };
    host.settingInt = [](const char16_t* key, int) {
        std::u16string k = key;
        // [InStart] is not answered, so it is 0; the fade in ends at 24 and the fade out runs from
        // 100 to 124.
        return k == u"[InEnd]" ? 24 : k == u"[FeedTime]" ? 24 : k == u"[OutStart]" ? 100 : k == u"[OutEnd]" ? 124 : 0;
    };
    screens.SetHost(host);
    screens.ShowTelop();
    ASSERT_TRUE(screens.IsTelopShown());
    auto& telop = screens.GetTelopSheet();
    EXPECT_EQ(telop.GetFileName(), u"System/telop01.png");
    screens.UpdateTelopFades(0);
    EXPECT_EQ(telop.IsVisible(), 0) << "frame 0 is not after [InStart]";
    screens.UpdateTelopFades(12);
    EXPECT_EQ(telop.IsVisible(), 1);
    // Frame 12 is half of the 24-frame fade in: 12 × 255 / 24 = 127.
    EXPECT_EQ(telop.GetColour() >> 24, 127u);
    screens.UpdateTelopFades(124);
    EXPECT_EQ(telop.IsVisible(), 0) << "faded out at the end";
    screens.HideTelop();
    EXPECT_FALSE(screens.IsTelopShown());
    // The services are a singleton, so the host is cleared for other tests.
    screens.SetHost({});
}

TEST_F(SheetTest, MovieViewPlaysAGeneratedMovieToItsEnd) {
    std::string why;
    moviefixture::MovieRecipe recipe;
    recipe.frames = 48;  // two seconds
    recipe.width = 800;  // the picture area of the view
    recipe.height = 450;
    // On failure the bytes are empty and why says what went wrong.
    auto bytes = moviefixture::WriteMovie(recipe, &why);
    ASSERT_FALSE(bytes.empty()) << why;
    WriteFile("Movie/logo.wmv", bytes);
    MovieEnvironment env;
    // Movie files are opened through the stream file layer, which is where the loose file written
    // above is found.
    env.openStreamFile = [](const std::u16string& path, uint32_t ahead) { return OpenStreamFile(path.c_str(), ahead); };
    SetMovieEnvironment(env);

    MENU::MovieView view;
    EXPECT_EQ(view.Load(u"Movie/missing.wmv", 0), 0);
    ASSERT_EQ(view.Load(u"Movie/logo.wmv", 0), 1);
    DX9GraphicBase::RegisterModule(&view, 0);
    EXPECT_EQ(view.IsAtEnd(47), 0);
    // With 48 frames, 47 is not yet the end and 48 is.
    EXPECT_EQ(view.IsAtEnd(48), 1);
    view.SetTime(30);
    // Renders until the view reports a decoded frame, with a limit of 200 so a failing decoder
    // cannot hang the test.
    for (int i = 0; i < 200 && !view.IsFrameShown(); ++i) DX9GraphicBase::RenderFrame();
    EXPECT_EQ(view.IsFrameShown(), 1);
    // The frame's bottom half is the movie's strong red, stretched over the area.
    EXPECT_GT(PixelAt(400, 500) >> 16, 200u);
    EXPECT_EQ(PixelAt(400, 40), 0u) << "nothing above the picture area";
    DX9GraphicBase::UnregisterModule(&view);
    EXPECT_EQ(view.Unload(), 1);
    // The environment is reset so later tests do not reach this test's opener.
    SetMovieEnvironment(MovieEnvironment{});
}

TEST_F(SheetTest, CommentPanelShowsThePromptAndTheEndOfTheText) {
    FILM::CommentPanel panel;
    std::u16string drawn;
    panel.SetGlyphSize(24, 24);
    // The drawer records each character it is asked for and paints a 24 × 24 blue cell at the
    // given place in the 32-bit bits, with pitch in bytes.
    panel.SetGlyphDrawer([&drawn](void* bits, int x, int y, int pitch, char16_t ch) {
        drawn.push_back(ch);
        // A glyph is a solid blue cell here.
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < 24; ++col)
                static_cast<uint32_t*>(bits)[(y + row) * (pitch / 4) + x + col] = 0xFF0000FF;
    });
    const std::u16string text(40, u'x');  // longer than the line: its end shows
    ASSERT_TRUE(panel.Update(u"P", text));
    // A line holds the panel width less one glyph, divided by the glyph width; the prompt plus
    // that many x's is all that is drawn of the 40.
    const size_t perLine = (FILM::CommentPanel::kWidth - 24) / 24;
    std::u16string expected = u"P";
    expected.append(std::min(perLine, text.size()), u'x');
    EXPECT_EQ(drawn, expected);
    DX9GraphicBase::RegisterModule(&panel, FILM::CommentPanel::kDrawKey);
    DX9GraphicBase::RenderFrame();
    float x = 0, y = 0;
    panel.GetPlacement(&x, &y);
    // The corner pixel shows the frame colour, the first glyph's cell shows blue, and a point near
    // the right edge shows the background.
    EXPECT_EQ(PixelAt(int(x) + 1, int(y) + 1), FILM::CommentPanel::kFrame & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(int(x) + 12 + 5, int(y) + 12 + 5), 0x0000FFu) << "the prompt's glyph";
    EXPECT_EQ(PixelAt(int(x) + FILM::CommentPanel::kWidth - 6, int(y) + 6), FILM::CommentPanel::kBackground & 0xFFFFFFu);
    DX9GraphicBase::UnregisterModule(&panel);
    panel.Discard();
}
