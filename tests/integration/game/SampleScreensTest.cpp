// The sample game's screens as a player reads them, on the frames the program
// draws: the letters of a word stay together on the back log and in the save
// rows, whose English letter steps are wider than the message window's, a
// question popup's panel hides the screen below it, and a paused game goes on
// drawing its screen and menu bar.
//
// The frames looked at are written as PNG files into the program's folder,
// which is kept after a failure or with MERIDALUNE_KEEP_PLAY set.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/ProgramRun.h"
#include "tests/tools/samplegame/SampleGameFolder.h"
#include "tools/samplegame/SceneText.h"
#include "tools/samplegame/StoryData.h"

namespace integration {
namespace {

namespace fs = std::filesystem;

// The frame: 800 x 600, the 800 x 450 content area from y = 75.
constexpr int kContentY = 75;

// Where the widest gap between two letters of a word may reach, in screen
// pixels: the gap that still reads as one word at the size these screens show
// their letters (a common lowercase letter is about 9 pixels wide there).
constexpr int kWidestLetterGap = 6;

bool IsInk(uint32_t rgb) {
    // The glyphs are light grey on dark screens.
    return ((rgb >> 16) & 0xFF) >= 0x90 && ((rgb >> 8) & 0xFF) >= 0x90 && (rgb & 0xFF) >= 0x90;
}

// The rows of a frame region that hold ink, grouped into bands of text lines.
struct Band {
    int top, bottom;  // inclusive
};

std::vector<Band> TextBands(const FrameStore& frame, int x0, int x1, int y0, int y1) {
    std::vector<Band> bands;
    for (int y = y0; y <= y1; ++y) {
        bool ink = false;
        for (int x = x0; x <= x1 && !ink; ++x) ink = IsInk(frame.Pixel(x, y));
        if (!ink) continue;
        if (!bands.empty() && bands.back().bottom >= y - 2)
            bands.back().bottom = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

// The longest run of columns without ink in [x0, x1] over the band's rows.
int LongestEmptyRun(const FrameStore& frame, const Band& band, int x0, int x1) {
    int longest = 0, run = 0;
    for (int x = x0; x <= x1; ++x) {
        bool ink = false;
        for (int y = band.top; y <= band.bottom && !ink; ++y) ink = IsInk(frame.Pixel(x, y));
        run = ink ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A text drawn glyph by glyph from a pen: where each character's pen stands
// (atlas pixels from the line's start) once the line is laid out.
struct LaidLine {
    std::u16string text;
    std::vector<int> pens;
};

LaidLine Lay(const std::u16string& text, int (*advance)(char16_t)) {
    LaidLine line{text, {}};
    int pen = 0;
    for (char16_t c : text) {
        line.pens.push_back(pen);
        pen += advance(c);
    }
    return line;
}

// The widest gap between two neighbouring letters of a word of the line,
// drawn on the band, an atlas x mapping to screen x = origin + x * scale. The
// font centres a letter's ink in the message window's step of that letter,
// so the gap lies between the two letters' middles.
struct Gap {
    int pixels = 0;
    std::string pair;
};

Gap WidestLetterGap(const FrameStore& frame, const Band& band, const LaidLine& line, double origin, double scale) {
    Gap widest;
    for (size_t i = 0; i + 1 < line.text.size(); ++i) {
        const char16_t a = line.text[i], b = line.text[i + 1];
        if (!IsLetterOrDigit(a) || !IsLetterOrDigit(b)) continue;
        const double middleA = line.pens[i] + FILMOBJ::EnglishLetterStep(a) / 2.0;
        const double middleB = line.pens[i + 1] + FILMOBJ::EnglishLetterStep(b) / 2.0;
        const int gap = LongestEmptyRun(frame, band, int(origin + middleA * scale), int(origin + middleB * scale));
        if (gap > widest.pixels) widest = {gap, WideToUtf8(std::u16string{a, b})};
    }
    return widest;
}

// The back log's English rows: 23 texels a character and the letter's adjustment.
int BackLogAdvance(char16_t c) { return 23 + FILMOBJ::LetterKerning(c, true); }

// The save rows' English captions.
int CaptionAdvance(char16_t c) {
    if (c >= 0x80) return 45;
    if (c == u'I' || c == u'i' || c == u'j' || c == u'l') return 17;
    if (c == u'M' || c == u'Q' || c == u'W') return 35;
    if (c == u'm' || c == u'w') return 32;
    if (c >= u'A' && c <= u'Z') return 28;
    return 24;
}

// The back log's English line breaking: a word that would reach the 48th
// place begins the next line, the space before it ending the previous one.
std::vector<std::u16string> BackLogLines(const std::u16string& text) {
    constexpr size_t kCharsPerLine = 48;
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i - 1] == u' ') {
            const size_t end = text.find(u' ', i);
            const size_t word = (end == std::u16string::npos ? text.size() : end) - i;
            if (lines.back().size() + word >= kCharsPerLine) lines.emplace_back();
        }
        lines.back() += text[i];
    }
    return lines;
}

// The first line of the sample's first scene, as its script gives it.
samplegame::SpokenLine FirstLineOfTheSample() {
    for (const samplegame::SceneInfo& scene : samplegame::CollectScenes())
        if (scene.path == samplegame::FirstScript()) return samplegame::SceneLine(scene.story, scene.number, 0);
    ADD_FAILURE() << "no first scene";
    return {};
}

class SampleScreensTest : public ::testing::Test {
protected:
    // The program plays in a folder of its own, over the packs of the sample
    // written once for the test program.
    void SetUp() override {
        ASSERT_FALSE(sampletest::GameFolder().empty()) << "the sample game could not be written: " << sampletest::Error();
        static int count = 0;
        folder = (fs::temp_directory_path() / ("meridalune-sample-" + std::to_string(getpid()) + "-" +
                                               std::to_string(++count)))
                     .string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(sampletest::GameFolder()) / "Packs", fs::path(folder) / "Packs");
        std::string error;
        ASSERT_TRUE(run.Start(folder, RunOptions(), &error)) << error;
    }
    void TearDown() override {
        run.Finish();
        if (folder.empty()) return;
        if (HasFailure() || std::getenv("MERIDALUNE_KEEP_PLAY")) {
            std::fprintf(stderr, "the program's folder is kept: %s\n", folder.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Keeps the frame for the eye, in the folder kept after a failure.
    void Keep(const std::string& name) { run.Frames().WritePng((fs::path(folder) / (name + ".png")).string()); }
    // Lets the screen settle: a few frames drawn after it took input.
    bool Settle() { return run.RunFor(500); }

    bool NewGame() {
        if (!run.RunUntil([&] { return run.Mode() == 2 && run.Menu() != nullptr; })) return false;
        run.Key(wnd::VK_RIGHT);
        run.Step();
        run.Key(wnd::VK_RETURN);
        return run.RunUntil([&] { return run.Mode() == 1 && run.Engine().GetTicksDone() > 0; });
    }

    std::string folder;
    ProgramRun run;
};

TEST_F(SampleScreensTest, QuestionPanelsHideTheTitleBelowThem) {
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 2 && run.Menu() != nullptr; }));
    ASSERT_TRUE(Settle());
    run.Key('Q', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.Popup() != nullptr; }));
    ASSERT_TRUE(Settle());
    Keep("quit-over-title");
    // The quit question's panel (440 x 250 from y = 150) lies over the game's
    // name on the title; the strip of the panel above its question is bare, so
    // every pixel there shows the panel's own colour.
    const uint32_t panel = run.Pixel(200, kContentY + 156);
    int differing = 0;
    for (int y = kContentY + 156; y < kContentY + 186; ++y)
        for (int x = 186; x < 614; ++x)
            if (run.Pixel(x, y) != panel) ++differing;
    EXPECT_EQ(differing, 0) << "the title shows through the panel (colour " << std::hex << panel << ")";
}

TEST_F(SampleScreensTest, BackLogAndSaveRowsKeepTheLettersOfAWordTogether) {
    ASSERT_TRUE(NewGame());
    FILM::FILMEngine& engine = run.Engine();
    // The first message is in the back log; open it at once, so that it is
    // the only entry.
    ASSERT_TRUE(run.RunUntil([&] { return engine.GetBackLogCount() >= 1; }));
    char16_t name[64] = {}, text[512] = {};
    ASSERT_TRUE(engine.GetBackLogText(0, name, 64, text, 512));
    // The sample's first line is spoken: its speaker's name comes with it,
    // after the space the script puts before it for a margin.
    const samplegame::SpokenLine first = FirstLineOfTheSample();
    ASSERT_FALSE(first.speaker.empty()) << "the checks below need a spoken first line";
    EXPECT_EQ(WideToUtf8(name), " " + first.speaker);
    EXPECT_EQ(WideToUtf8(text), first.text);
    run.Key('B', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); }));
    ASSERT_TRUE(Settle());
    Keep("back-log");

    // The name from x = 0 of the text atlas, the text lines from x = 110; the
    // atlas's 1280 columns are shown over the 800 of the screen.
    std::vector<LaidLine> lines;
    std::vector<double> starts;
    lines.push_back(Lay(name, BackLogAdvance)), starts.push_back(0);
    for (const std::u16string& l : BackLogLines(text)) lines.push_back(Lay(l, BackLogAdvance)), starts.push_back(110);
    const std::vector<Band> bands = TextBands(run.Frames(), 0, 740, kContentY + 60, kContentY + 440);
    ASSERT_EQ(bands.size(), lines.size()) << "one band of text per line of \"" << WideToUtf8(text) << "\"";
    constexpr double kBackLogScale = 801.0 / 1280.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Gap gap = WidestLetterGap(run.Frames(), bands[i], lines[i], -0.5 + starts[i] * kBackLogScale,
                                        kBackLogScale);
        EXPECT_LE(gap.pixels, kWidestLetterGap)
            << "back log line \"" << WideToUtf8(lines[i].text) << "\", between \"" << gap.pair << "\"";
    }
    // The name keeps clear of the screen's left edge.
    EXPECT_EQ(LongestEmptyRun(run.Frames(), bands[0], 0, 8), 9) << "the name starts at the edge";

    // Saved into the first row, whose date caption is drawn from x = 6 at
    // 252 screen pixels for 548 atlas columns.
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(run.RunUntil([&] { return engine.GetState() == FILM::kStateRunning && engine.GetPauseCount() == 0; }));
    run.Key('S', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); }));
    ASSERT_TRUE(Settle());
    run.Key(wnd::VK_DOWN);
    run.Step();
    run.Key(wnd::VK_RETURN);
    char16_t date[256] = {}, chapter[256] = {}, comment[256] = {};
    ASSERT_TRUE(run.RunUntil([&] { return engine.GetSaveInfo(0, date, 256, chapter, 256, comment, 256) == 1; }));
    run.Key(wnd::VK_DOWN);  // the highlight, with its light frame, off the row
    ASSERT_TRUE(Settle());
    Keep("save-rows");
    const std::vector<Band> row = TextBands(run.Frames(), 0, 250, kContentY + 96, kContentY + 127);
    ASSERT_EQ(row.size(), 1u) << "the date of the first row";
    const Gap gap = WidestLetterGap(run.Frames(), row[0], Lay(date, CaptionAdvance), 6.0, 252.0 / 548.0);
    EXPECT_LE(gap.pixels, kWidestLetterGap) << "save row \"" << WideToUtf8(date) << "\", between \"" << gap.pair << "\"";
}

// The mean brightness (0 to 255) of a region of the frame.
int MeanBrightness(const FrameStore& frame, int x0, int y0, int width, int height) {
    int64_t sum = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return int(sum / (3 * int64_t(width) * height));
}

// A game the player paused goes on drawing by itself, about 20 frames a
// second, with nothing sent to it: the screen and the menu bar, which fades in
// under the pointer on real time. A click on the bar's pause button, seen by
// such a pass, ends the pause; the pause key ends it at once, not after the
// pass's wait. From the pause on the clock stands still and the program gets
// nothing but the input given here.
TEST_F(SampleScreensTest, APausedGameDrawsOnByItselfUntilAClickOrAKeyEndsThePause) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kRealTimeMs = 5000;  // for what takes real time, generous
    ASSERT_TRUE(NewGame());
    FILM::FILMEngine& engine = run.Engine();
    run.MoveTo(400, 300);  // off the menu bar, which hides
    ASSERT_TRUE(run.RunFor(1500)) << "past the opening fade";
    run.Key(wnd::VK_SPACE);
    ASSERT_TRUE(run.Pump());
    ASSERT_TRUE(run.Await([&] { return engine.IsPaused() != 0; }, kRealTimeMs));

    // The paused pass draws after a wait of 50 ms: ten frames take at least
    // nine such waits.
    const uint64_t first = run.Frames().Count();
    const auto start = Clock::now();
    ASSERT_TRUE(run.Await([&] { return run.Frames().Count() >= first + 10; }, kRealTimeMs))
        << run.Frames().Count() - first << " frames drawn while paused";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(9 * 50)) << "frames come faster than 20 a second";

    // The bar's buttons on the right (save to title): dark once it has faded
    // out (over a second of real time), bright once it has faded in.
    auto bar = [&] { return MeanBrightness(run.Frames(), 475, 26, 317, 27); };
    EXPECT_TRUE(run.Await([&] { return bar() < 10; }, kRealTimeMs)) << "the menu bar hides, brightness " << bar();
    run.MoveTo(460, 40);  // on the bar, between two buttons
    ASSERT_TRUE(run.Pump());
    EXPECT_TRUE(run.Await([&] { return bar() > 60; }, kRealTimeMs)) << "the menu bar shows, brightness " << bar();

    run.MoveTo(38, 39);  // its pause button
    run.Click();
    ASSERT_TRUE(run.Pump());
    EXPECT_TRUE(run.Await([&] { return engine.IsPaused() == 0; }, kRealTimeMs)) << "the click ends the pause";

    // The pause key, pressed again as soon as the engine took the last one:
    // one that ends a pause comes while the paused pass has just begun its
    // wait, and is taken at once all the same.
    std::vector<int64_t> takenAfterUs;
    for (int i = 0; i < 18; ++i) {
        const bool paused = engine.IsPaused() != 0;
        const uint64_t handled = engine.GetMessagesHandled();
        run.Key(wnd::VK_SPACE);
        ASSERT_TRUE(run.Pump());
        const auto sent = Clock::now();
        ASSERT_TRUE(run.Await([&] { return engine.GetMessagesHandled() > handled; }, kRealTimeMs));
        if (paused)
            takenAfterUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count());
        ASSERT_NE(engine.IsPaused() != 0, paused) << "key " << i;
    }
    std::string all;
    for (int64_t us : takenAfterUs) {
        all += ' ';
        all += std::to_string(us);
    }
    const auto middle = takenAfterUs.begin() + std::ptrdiff_t(takenAfterUs.size() / 2);
    std::nth_element(takenAfterUs.begin(), middle, takenAfterUs.end());
    // (A wait that a key does not end lets it wait 50 ms and more.)
    EXPECT_LT(*middle, 25000) << "microseconds from the key to the engine, paused:" << all;
}

}  // namespace
}  // namespace integration
