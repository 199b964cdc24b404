#include "tools/samplegame/ScenePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"
#include "tools/samplegame/SceneText.h"
#include "tools/samplegame/Scripts.h"
#include "tools/samplegame/TextPainter.h"

namespace samplegame {

namespace {

struct Palette {
    uint32_t skyTop, skyBottom, sea, land, light;
};

// Each story has its own hour and weather; the pictures of a story move
// through it a little.
Palette PaletteOf(int story, int k) {
    static const Palette kStories[6] = {
        {0xFF0B1330u, 0xFF34507Cu, 0xFF122544u, 0xFF0A0E18u, 0xFFF0EAC8u},  // moonlit harbour
        {0xFF3A2A5Cu, 0xFFE0906Au, 0xFF3A3F66u, 0xFF1C1424u, 0xFFFFE0A0u},  // dusk road
        {0xFF081028u, 0xFF1E3358u, 0xFF0C1A30u, 0xFF06080Eu, 0xFFFFF4C0u},  // lighthouse night
        {0xFF1A1038u, 0xFF6A3A6Au, 0xFF201A40u, 0xFF120A18u, 0xFFFFB050u},  // festival
        {0xFF20262Cu, 0xFF56606Au, 0xFF23303Au, 0xFF101418u, 0xFFD0E0F0u},  // storm
        {0xFF6FA8DCu, 0xFFF4D8B0u, 0xFF3A78A8u, 0xFF2A3A2Au, 0xFFFFFFF0u},  // morning tide
    };
    Palette p = kStories[(story - 1 + 6) % 6];
    const int shade = (k % 4) * 14;
    p.skyTop = Mix(p.skyTop, 0xFF000000u, shade);
    p.skyBottom = Mix(p.skyBottom, 0xFF000000u, shade / 2);
    return p;
}

// The choice lines of the message window lie across the picture at rows 185
// to 285 of 450 (one to three lines, centred on row 225). The pictures keep
// that band calm, open water below the horizon: the land stays above the
// horizon, the figures stand lower, and the glints on the water keep below it.
constexpr int kHorizonPercent = 40;
bool InChoiceBand(int y, int h) { return y >= h * 185 / 450 && y <= h * 285 / 450; }

// The speaking figure's head: centre and radius, in the picture's pixels.
void HeadOf(int k, int w, int h, int* cx, int* cy, int* r) {
    *cx = w * (k % 2 == 0 ? 30 : 68) / 100;
    *r = std::max(2, h * 7 / 100);
    *cy = h * 72 / 100;
}

void DrawFigure(Canvas& c, int cx, int headY, int r, uint32_t body, uint32_t face, uint32_t hair) {
    const int h = c.Height();
    // Neck, shoulders and a coat that widens down to the edge of the picture.
    c.FillRect(cx - r / 3, headY + r / 2, r * 2 / 3, r, Mix(face, 0xFF000000u, 40));
    c.Ellipse(cx, headY + r * 2, r * 2, r, body);
    c.Triangle(cx - r * 2, headY + r * 2, cx + r * 2, headY + r * 2, cx + r * 3, h + r, body);
    c.Triangle(cx - r * 2, headY + r * 2, cx - r * 3, h + r, cx + r * 3, h + r, body);
    c.Disc(cx, headY, r, face);
    c.Ellipse(cx, headY - r * 3 / 4, r + r / 6, r / 2, hair);
    c.Disc(cx - r / 3, headY - r / 8, std::max(1, r / 9), 0xFF202030u);  // eyes
    c.Disc(cx + r / 3, headY - r / 8, std::max(1, r / 9), 0xFF202030u);
}

}  // namespace

Canvas DrawScene(int story, int k, int w, int h) {
    const Palette p = PaletteOf(story, k);
    Canvas c(w, h, 0xFF000000u);
    const int horizon = h * kHorizonPercent / 100;
    c.VerticalGradient(0, horizon, p.skyTop, p.skyBottom);
    // Stars at night, rain in the storm.
    for (int i = 0; i < 90; ++i) {
        const int x = (i * 389 + k * 97) % std::max(1, w), y = (i * 151 + k * 31) % std::max(1, horizon);
        if (story == 5)
            c.FillRect(x, y, 1, std::max(2, h / 40), 0x60D0E0F0u);
        else if (story != 6 && story != 2)
            c.Blend(x, y, 0xB0FFFFFFu);
    }
    // The moon or the sun.
    c.Disc(w * (20 + (k * 23 + story * 11) % 60) / 100, h * 15 / 100, std::max(2, h * 7 / 100), p.light);
    // The land on the horizon: a breakwater on one side, hills on the other;
    // the sea then covers everything below the horizon.
    const bool pierLeft = k % 2 == 1;
    c.FillRect(pierLeft ? 0 : w * 62 / 100, horizon - h / 22, w * 38 / 100, h / 22, p.land);
    c.Ellipse(pierLeft ? w * 85 / 100 : w * 12 / 100, horizon, w / 4, h / 8, p.land);
    c.VerticalGradient(horizon, h, p.sea, Mix(p.sea, 0xFF000000u, 120));
    // Glints on the water, none where the choices are written.
    for (int i = 0; i < 40; ++i) {
        const int x = (i * 211 + k * 57) % std::max(1, w), y = horizon + 3 + (i * 67) % std::max(1, h - horizon - 3);
        if (!InChoiceBand(y, h)) c.FillRect(x, y, std::max(2, w / 60), 1, Mix(p.light, 0x00000000u, 150));
    }
    if (story == 3 || k % 4 == 2) {
        const int lx = pierLeft ? w * 88 / 100 : w * 10 / 100, top = horizon - h * 28 / 100;
        c.FillRect(lx - w / 80, top, w / 40, horizon - top, 0xFFE8E4DCu);
        c.Disc(lx, top, std::max(2, w / 60), p.light);
        c.Triangle(lx, top, lx + (pierLeft ? -w / 2 : w / 2), top - h / 14, lx + (pierLeft ? -w / 2 : w / 2),
                   top + h / 14, 0x30FFF4C0u);
    }
    if (story == 4) {  // festival lanterns on a string
        for (int i = 0; i < 12; ++i) {
            const int x = w * (5 + i * 8) / 100, y = h * 8 / 100 + static_cast<int>(h / 30 * std::sin(i * 0.8));
            c.Disc(x, y, std::max(2, h / 60), i % 2 ? 0xFFFF9040u : 0xFFFF5060u);
        }
    }
    // The figures: the speaker, and in some pictures a second one.
    int cx, cy, r;
    HeadOf(k, w, h, &cx, &cy, &r);
    DrawFigure(c, cx, cy, r, 0xFF3A2C4Au + (static_cast<uint32_t>(story) << 4), 0xFFF0D2BAu, 0xFF3A2418u);
    if (k % 3 == 1) {
        const int ox = k % 2 == 0 ? w * 70 / 100 : w * 28 / 100;
        DrawFigure(c, ox, cy + r / 3, r * 9 / 10, 0xFF243A4Au, 0xFFE8C8AEu, 0xFF18140Eu);
    }
    // The mouth at rest; the mouth frames lie over it while a voice sounds.
    c.FillRect(cx - r / 4, cy + r / 2, std::max(1, r / 2), std::max(1, r / 12), 0xFF8A3A3Au);
    return c;
}

Canvas DrawMouth(int story, int k, int frame) {
    (void)story;
    constexpr int kW = 800, kH = 450;
    Canvas c(kW, kH, 0);
    int cx, cy, r;
    HeadOf(k, kW, kH, &cx, &cy, &r);
    // The mouth region covers the closed mouth too, so frames replace it cleanly.
    c.ClearRect(cx - r / 3, cy + r / 3, r * 2 / 3, r / 2, 0xFFF0D2BAu);
    const int open = frame * r / 8;
    c.Ellipse(cx, cy + r / 2 + open / 2, r / 4, std::max(1, r / 16 + open / 2), 0xFF6A2028u);
    return c;
}

Canvas DrawTitleBackground(int w, int h, double moonX, double moonY) {
    const int mx = static_cast<int>(w * moonX), my = static_cast<int>(h * moonY);
    Canvas c(w, h, 0xFF000000u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t r = 16 + uint32_t(y) * 40 / h, g = 24 + uint32_t(y) * 70 / h, b = 56 + uint32_t(y) * 110 / h;
            if (y > h * 2 / 3) {  // the sea
                r /= 2;
                g = g * 2 / 3;
                b = b * 3 / 4 + uint32_t((x + y * 3) % 37 < 2 ? 40 : 0);
            }
            const int dx = x - mx, dy = y - my, rr = h * 70 / 600;
            if (dx * dx + dy * dy < rr * rr) r = 236, g = 230, b = 200;  // the moon
            c.Put(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return c;
}

namespace {

// The caption of a title background after an ending: across the top, where
// neither the name of the game nor the title's row of buttons lies.
void CaptionBand(Canvas& c, const TextPainter& text, const std::string& caption, uint32_t argb) {
    c.FillRect(0, 14, 800, 46, 0x80000000u);
    text.DrawShadowed(c, 0, 14, 800, 46, caption, 24, argb);
}

}  // namespace

void AddScenePictures(GameFiles& files) {
    for (int story = 1; story <= kStories; ++story)
        for (int k = 0; k < kPicturesPerStory; ++k) {
            const std::string name = ScenePicture(story, k);
            files.AddAt(name + ".png", EncodePng(DrawScene(story, k, 800, 450), false));
            static const char* const kFrames[3] = {".A", ".B", ".C"};
            for (int f = 0; f < 3; ++f)
                files.AddAt(name + kVoiceKey + kFrames[f] + ".png", EncodePng(DrawMouth(story, k, f), true));
        }
}

void AddScreenPictures(GameFiles& files, const TextPainter& text, const std::vector<SceneInfo>& scenes) {
    auto add = [&](const std::string& virtualPath, const Canvas& c, bool alpha) {
        files.AddAt(virtualPath, EncodePng(c, alpha));
    };
    // The stand-in title picture of the whole screen, and the title background.
    add("System/Title.png", DrawTitleBackground(800, 600), false);
    // The moon keeps clear of the name of the game on the title screen.
    add(kTitleBackground, DrawTitleBackground(800, 450, 0.84, 0.22), false);
    // Behind popups and screen switches: the harbour, darkened.
    {
        Canvas c = DrawTitleBackground(800, 450);
        c.FillRect(0, 0, 800, 450, 0xB0000000u);
        add(kSystemBasePicture, c, false);
    }
    {
        Canvas c(800, 450, 0xFF060A14u);
        text.DrawShadowed(c, 0, 180, 800, 60, "Now loading...", 32, 0xFFE6EBFFu);
        c.FillRect(300, 260, 200, 4, 0xFF3A4A70u);
        c.FillRect(300, 260, 120, 4, 0xFFB8C6E8u);
        add(kLoadingPicture, c, false);
    }
    // Chapter titles: a band across the middle, clear elsewhere.
    for (int story = 0; story <= kStories; ++story) {
        Canvas c(800, 450, 0);
        for (int y = 150; y < 300; ++y) {
            const int edge = std::min(y - 150, 299 - y);
            c.FillRect(0, y, 800, 1, static_cast<uint32_t>(std::min(200, edge * 6)) << 24);
        }
        const int n = std::max(story, 1);
        text.DrawShadowed(c, 0, 165, 800, 50, "Story " + std::to_string(n), 26, 0xFFC8D4F0u);
        text.DrawShadowed(c, 0, 215, 800, 60, StoryTitle(n), 40, 0xFFF4F0E0u);
        char name[64];
        std::snprintf(name, sizeof name, kTelopPattern, story);
        add(name, c, true);
    }
    // The title backgrounds after each ending: the picture of the scene that
    // reached it, with its name.
    for (int n = 0; n < kEndings; ++n) {
        int story = 1 + n % kStories, k = n % kPicturesPerStory;
        for (const SceneInfo& s : scenes)
            if (s.ending == n) {
                story = s.story;
                k = ScenePictureIndex(s);
                break;
            }
        Canvas c = DrawScene(story, k, 800, 450);
        CaptionBand(c, text, "Ending " + std::to_string(n + 1) + " - " + StoryTitle(story), 0xFFF4F0E0u);
        add(EndingPicturePath(n), c, false);
    }
    {
        Canvas c = DrawScene(6, 0, 800, 450);
        c.FillRect(0, 0, 800, 450, 0x40FFF0C0u);
        CaptionBand(c, text, "Every ending reached - thank you for playing", 0xFFFFFFFFu);
        add(kAllClearPicture, c, false);
    }
}

}  // namespace samplegame
