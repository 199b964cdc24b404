// Full screen on a real X screen: the real program in its SDL window on a
// virtual X server of 1280 x 1024, a desktop without an 800 x 600 mode. The
// screen is read back from the server; the pointer and the keys are driven by
// xdotool as a player's mouse and keyboard would.
//
// First run, from a window: Alt+Enter fills the screen with the title, scaled
// and centred between black bars; a click on the scaled settings button opens
// the settings, whose window and full-screen switches go back to the 800 x 600
// window (1:1) and to full screen again. Second run: the stored full screen
// comes up filling the screen, and a title button takes its click.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/gfx/PresentTarget.h"
#include "tests/frame/app/playthrough/Player.h"
#include "tests/support/VirtualDisplay.h"

using namespace play;

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
constexpr int kPictureW = 800, kPictureH = 600;

// Where the 800 x 600 picture lies on the screen.
struct Place {
    int left, top, width, height;
    // The screen pixel at the centre of picture pixel (x, y).
    int X(int x) const { return left + (2 * x + 1) * width / (2 * kPictureW); }
    int Y(int y) const { return top + (2 * y + 1) * height / (2 * kPictureH); }
};
// The window, 1:1, centred on the screen.
constexpr Place kWindow{(kScreenW - kPictureW) / 2, (kScreenH - kPictureH) / 2, kPictureW, kPictureH};
// Full screen: 1.6 times, the screen's whole width, 32 black rows above and below.
constexpr Place kFullScreen{0, 32, 1280, 960};

// The picture as the screen shows it at the place, one sample per picture pixel.
probe::Frame PictureAt(const xtest::Screen& s, const Place& p) {
    probe::Frame f;
    f.width = kPictureW, f.height = kPictureH;
    f.pixels.resize(size_t(kPictureW) * kPictureH);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) f.pixels[size_t(y) * kPictureW + size_t(x)] = s.At(p.X(x), p.Y(y));
    return f;
}

// Nothing but black around the place: the rows above and below it, the
// columns beside it.
bool BlackAround(const xtest::Screen& s, const Place& p) {
    auto black = [&](int x, int y) { return (s.At(x, y) & 0xFFFFFF) == 0; };
    for (int x = 0; x < kScreenW; x += 7) {
        for (int y = 0; y < p.top; y += 3)
            if (!black(x, y)) return false;
        for (int y = p.top + p.height; y < kScreenH; y += 3)
            if (!black(x, y)) return false;
    }
    for (int y = p.top; y < p.top + p.height; y += 5) {
        for (int x = 0; x < p.left; x += 3)
            if (!black(x, y)) return false;
        for (int x = p.left + p.width; x < kScreenW; x += 3)
            if (!black(x, y)) return false;
    }
    return true;
}

// The title: the game's name, and the labels of its five buttons.
constexpr int kTitleRow = 447;
constexpr int kSettingsButtonX = 523;
bool Title(const probe::Frame& f) {
    if (BrightPixels(f, 220, 195, 360, 65, 170) < 1000) return false;
    for (int x : {112, 230, 348, 465, 582})
        if (BrightPixels(f, x + 10, kTitleRow - 10, 96, 22, 130) < 20) return false;
    return true;
}

// The settings' general page with the screen switch in force lit: the window
// item or the full-screen item, the 4:3 shape, and the "General" tab.
constexpr int kSwitchRow = 246, kWindowItemX = 509, kFullScreenItemX = 681, kFourThreeItemX = 292;
bool Lit(const probe::Frame& f, int x, int y) { return Mean(f, x - 60, y - 8, 120, 16).Amber(); }
std::function<bool(const probe::Frame&)> Settings(bool fullScreen) {
    return [fullScreen](const probe::Frame& f) {
        return Lit(f, fullScreen ? kFullScreenItemX : kWindowItemX, kSwitchRow) &&
               !Lit(f, fullScreen ? kWindowItemX : kFullScreenItemX, kSwitchRow) &&
               Lit(f, kFourThreeItemX, kSwitchRow) && Lit(f, 90, 142);
    };
}

using Clock = std::chrono::steady_clock;

// One run of the real program on the virtual display.
class ScreenRun {
public:
    ScreenRun(const GameFolder& folder, const xtest::VirtualDisplay& display, int run)
        : m_display(display), m_errors(folder.Root() / ("stderr-" + std::to_string(run) + ".txt")) {
        m_pid = launch::Spawn(folder.Root(), {"MERIDALUNE_HEADLESS=0", "DISPLAY=" + display.Name()}, m_errors);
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
            if (m_display.ReadScreen(&s) && BlackAround(s, place) && check(PictureAt(s, place))) {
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

    // The pointer rests on picture pixel (x, y) at the place, then clicks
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

TEST(FullScreen, FillsTheScreenFromTheWindowAndAtStartAndTakesClicksWhereThePictureIs) {
    if (!xtest::Available()) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup-deps.sh installs them for the tests)";
    xtest::VirtualDisplay display;
    ASSERT_TRUE(display.Start(kScreenW, kScreenH));
    GameFolder folder("fullscreen");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    {
        ScreenRun run(folder, display, 1);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("title in the window", kWindow, Title)) << run.Stderr();
        xtest::Screen s;
        ASSERT_TRUE(display.ReadScreen(&s));
        const std::vector<Colour> windowed = Fingerprint(PictureAt(s, kWindow));

        // Alt+Enter: the same picture, 1.6 times as large, across the screen's width.
        ASSERT_TRUE(xtest::XDo({"key", "alt+Return"}));
        ASSERT_TRUE(run.WaitFor("title in full screen", kFullScreen, [&](const probe::Frame& f) {
            return Title(f) && Alike(Fingerprint(f), windowed);
        })) << run.Stderr();

        // A click on the scaled settings button lands on it.
        ASSERT_TRUE(run.ClickUntil("settings in full screen", kFullScreen, kSettingsButtonX, kTitleRow, kFullScreen,
                                   Settings(true)));
        // The settings' switches: back to the window, 1:1, and to full screen again.
        ASSERT_TRUE(run.ClickUntil("window from the settings", kFullScreen, kWindowItemX, kSwitchRow, kWindow,
                                   Settings(false)));
        ASSERT_TRUE(run.ClickUntil("full screen from the settings", kWindow, kFullScreenItemX, kSwitchRow,
                                   kFullScreen, Settings(true)));
        EXPECT_EQ(run.Stop(), 0) << run.Stderr();
    }
    {
        // The stored full screen fills the screen from the start.
        ScreenRun run(folder, display, 2);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("title at start in full screen", kFullScreen, Title)) << run.Stderr();
        ASSERT_TRUE(run.ClickUntil("settings after a full-screen start", kFullScreen, kSettingsButtonX, kTitleRow,
                                   kFullScreen, Settings(true)));
        EXPECT_EQ(run.Stop(), 0) << run.Stderr();
    }
}

}  // namespace
