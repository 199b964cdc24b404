// Full screen on a real X screen: the real program in its SDL window on a
// virtual X server of 1280 x 1024, a desktop without an 800 x 600 mode. The
// screen is read back from the server; the pointer and the keys are driven by
// xdotool as a player's mouse and keyboard would.
//
// First run, from a window: Alt+Enter fills the screen with the title, scaled
// and centred between black bars; a click on the scaled settings button opens
// the settings, whose window and full-screen switches go back to the 800 x 600
// window (1:1) and to full screen again. Second run: the stored full screen
// comes up filling the screen, and a title button takes its click. On a
// 1920 x 1080 screen, the wide shape's full screen fills the screen and the
// 4:3 one stands between black bars.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/gfx/PresentTarget.h"
#include "tests/frame/app/playthrough/Player.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

using namespace play;

namespace {

// The game's pictures fill a content area of 800 x 450: below 75 black rows in
// the 800 x 600 picture of the 4:3 shape, the whole 800 x 450 picture of the
// wide window, and the whole 1280 x 720 picture of the wide full screen (1.6
// times). The checks below look at the content area, in its own 800 x 450
// pixels, wherever and however large the screen shows it.
constexpr int kContentW = 800, kContentH = 450;

// Where a picture lies on the screen.
struct Place {
    int left, top, width, height;          // on the screen
    int pictureW, pictureH, contentTop;    // the picture, and its content's first row
    // The screen pixel at the centre of content pixel (x, y).
    int X(int x) const { return left + int((x + 0.5) * pictureW / kContentW * width / pictureW); }
    int Y(int y) const {
        return top + int((contentTop + (y + 0.5) * pictureW / kContentW) * height / pictureH);
    }
};

// A screen of 1280 x 1024, which has no 800 x 600 mode: the 800 x 600 window
// centred, and full screen 1.6 times across the whole width with 32 black rows
// above and below.
constexpr Place kWindowOn5by4{240, 212, 800, 600, 800, 600, 75};
constexpr Place kFullOn5by4{0, 32, 1280, 960, 800, 600, 75};
// A screen of 1920 x 1080: the windows centred; the wide full screen fills it
// (1280 x 720, 1.5 times); the 4:3 one is 1.8 times, with 240 black columns
// left and right.
constexpr Place kWindowOn16by9{560, 240, 800, 600, 800, 600, 75};
constexpr Place kWideWindowOn16by9{560, 315, 800, 450, 800, 450, 0};
constexpr Place kWideFullOn16by9{0, 0, 1920, 1080, 1280, 720, 0};
constexpr Place kFullOn16by9{240, 0, 1440, 1080, 800, 600, 75};

// The content area as the screen shows it at the place, one sample per content pixel.
probe::Frame ContentAt(const xtest::Screen& s, const Place& p) {
    probe::Frame f;
    f.width = kContentW, f.height = kContentH;
    f.pixels.resize(size_t(kContentW) * kContentH);
    for (int y = 0; y < kContentH; ++y)
        for (int x = 0; x < kContentW; ++x) f.pixels[size_t(y) * kContentW + size_t(x)] = s.At(p.X(x), p.Y(y));
    return f;
}

// Nothing but black around the picture: the rows above and below it, the
// columns beside it.
bool BlackAround(const xtest::Screen& s, const Place& p) {
    auto black = [&](int x, int y) { return (s.At(x, y) & 0xFFFFFF) == 0; };
    for (int x = 0; x < s.width; x += 7) {
        for (int y = 0; y < p.top; y += 3)
            if (!black(x, y)) return false;
        for (int y = p.top + p.height; y < s.height; y += 3)
            if (!black(x, y)) return false;
    }
    for (int y = p.top; y < p.top + p.height; y += 5) {
        for (int x = 0; x < p.left; x += 3)
            if (!black(x, y)) return false;
        for (int x = p.left + p.width; x < s.width; x += 3)
            if (!black(x, y)) return false;
    }
    return true;
}

// The title: the game's name, and the labels of its five buttons.
constexpr int kTitleRow = 372;
constexpr int kSettingsButtonX = 523;
bool Title(const probe::Frame& f) {
    if (BrightPixels(f, 220, 120, 360, 65, 170) < 1000) return false;
    for (int x : {112, 230, 348, 465, 582})
        if (BrightPixels(f, x + 10, kTitleRow - 10, 96, 22, 130) < 20) return false;
    return true;
}

// The settings' general page with the settings in force lit: the wide or the
// 4:3 item, the window or the full-screen item, and the "General" tab.
constexpr int kSwitchRow = 171;
constexpr int kWideItemX = 119, kFourThreeItemX = 292, kWindowItemX = 509, kFullScreenItemX = 681;
bool Lit(const probe::Frame& f, int x, int y) { return Mean(f, x - 60, y - 8, 120, 16).Amber(); }
std::function<bool(const probe::Frame&)> Settings(bool fullScreen, bool wide) {
    return [=](const probe::Frame& f) {
        return Lit(f, fullScreen ? kFullScreenItemX : kWindowItemX, kSwitchRow) &&
               !Lit(f, fullScreen ? kWindowItemX : kFullScreenItemX, kSwitchRow) &&
               Lit(f, wide ? kWideItemX : kFourThreeItemX, kSwitchRow) &&
               !Lit(f, wide ? kFourThreeItemX : kWideItemX, kSwitchRow) && Lit(f, 90, 67);
    };
}

using Clock = std::chrono::steady_clock;

// One run of the real program on the virtual display.
class ScreenRun {
public:
    ScreenRun(const GameFolder& folder, const xtest::VirtualDisplay& display, int run)
        : m_display(display), m_errors(folder.Root() / ("stderr-" + std::to_string(run) + ".txt")) {
        std::vector<std::string> env = display.ProgramEnvironment();
        env.push_back("MERIDALUNE_HEADLESS=0");
        m_pid = launch::Spawn(folder.Root(), env, m_errors);
    }
    ~ScreenRun() { launch::Kill(m_pid); }

    bool Started() const { return m_pid > 0; }
    std::string Stderr() const { return launch::ReadAll(m_errors); }

    // Waits until the screen shows the picture at the place, black around it,
    // passing the check for a moment; when it does not in time the screen is
    // kept as "fullscreen-<what>.png" in the test's folder.
    bool WaitFor(const std::string& what, const Place& place, const Check& check, int seconds = 90) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        bool holding = false;
        Clock::time_point since;
        xtest::Screen s;
        while (Clock::now() < end && !Ended()) {
            if (m_display.ReadScreen(&s) && BlackAround(s, place) && check(ContentAt(s, place))) {
                if (!holding) since = Clock::now();
                holding = true;
                if (Clock::now() - since >= std::chrono::milliseconds(150)) return true;
            } else {
                holding = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        KeepScreen(what);
        return false;
    }

    // The pointer rests on content pixel (x, y) at the place, then clicks
    // there; again until the screen shows `then` at `next`.
    bool ClickUntil(const std::string& what, const Place& place, int x, int y, const Place& next, const Check& then) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string sx = std::to_string(place.X(x)), sy = std::to_string(place.Y(y));
            const std::string sx1 = std::to_string(place.X(x + 1));
            xtest::XDo({"mousemove", "--sync", sx, sy});
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            xtest::XDo({"mousemove", "--sync", sx1, sy});
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            xtest::XDo({"click", "1"});
            if (WaitFor(what, next, then, 12)) return true;
        }
        return false;
    }

    // The program's end after a termination signal (the settings are saved on the way out).
    int Stop() {
        if (m_pid > 0) kill(m_pid, SIGTERM);
        const int code = launch::WaitExit(m_pid, 60);
        m_pid = -1;
        return code;
    }

private:
    bool Ended() {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
        return m_pid <= 0;
    }

    void KeepScreen(const std::string& what) const {
        xtest::Screen s;
        if (!m_display.ReadScreen(&s)) return;
        MemoryPresentTarget picture;
        picture.PresentFrame(s.pixels.data(), s.width, s.height, s.width * 4);
        picture.WritePng("fullscreen-" + what + ".png");
    }

    const xtest::VirtualDisplay& m_display;
    fs::path m_errors;
    pid_t m_pid = -1;
};

class FullScreen : public testing::Test {
protected:
    void SetUp() override {
        if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    }
    // The X server with a screen of that size, and a game folder of the test's own.
    void Open(int screenW, int screenH, const std::string& name) {
        ASSERT_TRUE(display.Start(screenW, screenH));
        folder = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(folder->Ready()) << folder->Error();
    }
    // A run of the program (the test's first, second, ...) once the screen
    // shows its title at the place.
    void StartAtTitle(int number, const Place& place, const std::string& what) {
        run = std::make_unique<ScreenRun>(*folder, display, number);
        ASSERT_TRUE(run->Started());
        ASSERT_TRUE(run->WaitFor(what, place, Title)) << run->Stderr();
    }

    xtest::VirtualDisplay display;
    std::unique_ptr<GameFolder> folder;
    std::unique_ptr<ScreenRun> run;
};

TEST_F(FullScreen, FillsTheScreenFromTheWindowAndAtStartAndTakesClicksWhereThePictureIs) {
    ASSERT_NO_FATAL_FAILURE(Open(1280, 1024, "fullscreen"));
    {
        ASSERT_NO_FATAL_FAILURE(StartAtTitle(1, kWindowOn5by4, "title in the window"));
        xtest::Screen s;
        ASSERT_TRUE(display.ReadScreen(&s));
        const std::vector<Colour> windowed = Fingerprint(ContentAt(s, kWindowOn5by4));

        // Alt+Enter: the same picture, 1.6 times as large, across the screen's width.
        ASSERT_TRUE(xtest::XDo({"key", "alt+Return"}));
        ASSERT_TRUE(run->WaitFor("title in full screen", kFullOn5by4, [&](const probe::Frame& f) {
            return Title(f) && Alike(Fingerprint(f), windowed);
        })) << run->Stderr();

        // A click on the scaled settings button lands on it.
        ASSERT_TRUE(run->ClickUntil("settings in full screen", kFullOn5by4, kSettingsButtonX, kTitleRow, kFullOn5by4,
                                    Settings(true, false)));
        // The settings' switches: back to the window, 1:1, and to full screen again.
        ASSERT_TRUE(run->ClickUntil("window from the settings", kFullOn5by4, kWindowItemX, kSwitchRow, kWindowOn5by4,
                                    Settings(false, false)));
        ASSERT_TRUE(run->ClickUntil("full screen from the settings", kWindowOn5by4, kFullScreenItemX, kSwitchRow,
                                    kFullOn5by4, Settings(true, false)));
        EXPECT_EQ(run->Stop(), 0) << run->Stderr();
    }
    {
        // The stored full screen fills the screen from the start.
        ASSERT_NO_FATAL_FAILURE(StartAtTitle(2, kFullOn5by4, "title at start in full screen"));
        ASSERT_TRUE(run->ClickUntil("settings after a full-screen start", kFullOn5by4, kSettingsButtonX, kTitleRow,
                                    kFullOn5by4, Settings(true, false)));
        EXPECT_EQ(run->Stop(), 0) << run->Stderr();
    }
}

// On a wide screen the wide shape has a full screen of its own, which fills
// the screen; the 4:3 one stands between bars left and right.
TEST_F(FullScreen, WideAnd4By3ShapesFillAWideScreenEachInItsOwnShape) {
    ASSERT_NO_FATAL_FAILURE(Open(1920, 1080, "fullscreen-wide"));
    ASSERT_NO_FATAL_FAILURE(StartAtTitle(1, kWindowOn16by9, "title in the window"));
    ASSERT_TRUE(run->ClickUntil("settings", kWindowOn16by9, kSettingsButtonX, kTitleRow, kWindowOn16by9,
                               Settings(false, false)));
    ASSERT_TRUE(run->ClickUntil("wide window", kWindowOn16by9, kWideItemX, kSwitchRow, kWideWindowOn16by9,
                               Settings(false, true)));
    ASSERT_TRUE(run->ClickUntil("wide full screen", kWideWindowOn16by9, kFullScreenItemX, kSwitchRow, kWideFullOn16by9,
                               Settings(true, true)));
    ASSERT_TRUE(run->ClickUntil("4:3 full screen", kWideFullOn16by9, kFourThreeItemX, kSwitchRow, kFullOn16by9,
                               Settings(true, false)));
    // Alt+Enter leaves full screen for the 800 x 600 window.
    ASSERT_TRUE(xtest::XDo({"key", "alt+Return"}));
    ASSERT_TRUE(run->WaitFor("window again", kWindowOn16by9, Settings(false, false))) << run->Stderr();
    EXPECT_EQ(run->Stop(), 0) << run->Stderr();
}

}  // namespace
