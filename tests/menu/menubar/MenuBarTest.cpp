// The in-game menu bar driven tick by tick: pictures and click map, the fade,
// the items and their enable rules, hover highlight and music, rewind, the
// opacity scale, list-mode cancel, drawing and device loss.

#include <algorithm>

#include "tests/menu/menubar/BarEngine.h"

namespace menutest {
namespace {

using FILM::kMenuBarRects;

// Items are the first 25 elements' places.
std::vector<FILM::BarRect> BarItems() { return {kMenuBarRects, kMenuBarRects + 25}; }

// Gives the centre of element `item`'s rectangle, in the same pixels that BarMap::HitTest works
// in. For item 13, x and y are divided by 800 and 600. Every map gets the first 25 rectangles from
// BarItems. HitTest returns the first rectangle that contains the point, so this centre reads as
// region item + 1 unless an earlier rectangle also covers it.
Point OnItem(int item) {
    const FILM::BarRect& r = kMenuBarRects[item];
    return BarPoint(r.x + r.w / 2, r.y + r.h / 2);
}
// y 10 is above the 80-pixel line, so HitTest gives 0 instead of -1. The fade test shows the bar
// reporting HoverItem -1 here.
const Point kOnStrip = BarPoint(460, 10);  // on the map, on no item
// y 300 is past the strip, so HitTest returns -1; the bar reports this as HoverItem -2.
const Point kBelow = BarPoint(400, 300);   // outside the map

// SetUp does not call Start, unlike FeelGaugeTest. Each test can therefore set the display shape,
// missing files or play state before it starts the bar itself.
class BarTest : public MenuBarTest {
protected:
    // mapItems has to be filled before Start, because CreateObject copies it into each BarMap when
    // the map is made. The config lives on the library's static Menus object, so every test sets
    // it again: super skip on, auto drawing off.
    void SetUp() override {
        engine.mapItems = BarItems();
        MENU::Menus().config.superSkip = 1;
        MENU::Menus().config.autoDraw = 0;
    }
    // These indexes depend on the order in which the bar creates its sprites, which CreateObject
    // records. The bar's own sprite is the last one created.
    ColourSprite* BarSprite() { return engine.sprites.back(); }
    ColourSprite* ReplayLabel() { return engine.sprites[3]; }
    ColourSprite* Knob() { return engine.sprites[5]; }
    ColourSprite* Highlight() { return engine.sprites[0]; }
    ColourSprite* SpeedIndicator() { return engine.sprites[6]; }
};

// Only a display with both of the first two shape flags set changes the click map, and then the
// third flag picks between the two wide maps. The two pictures are the same in every case.
TEST_F(BarTest, StartLoadsPicturesAndTheClickMapOfTheShape) {
    struct Case {
        int display, full, mini;
        const char16_t* map;
    };
    const Case cases[] = {{0, 0, 0, u"System/MenuBar/MenuBar.cmap"},
                          {1, 0, 1, u"System/MenuBar/MenuBar.cmap"},
                          {0, 1, 0, u"System/MenuBar/MenuBar.cmap"},
                          {1, 1, 1, u"System/MenuBar/MenuBar_Wide_Note.cmap"},
                          {1, 1, 0, u"System/MenuBar/MenuBar_Wide_Full.cmap"}};
    for (const Case& c : cases) {
        engine.SetDisplayShape(c.display, c.full, c.mini);
        // Clearing here means only the files read by this case's Start are compared.
        engine.opened.clear();
        Start();
        EXPECT_TRUE(bar.IsLoaded());
        EXPECT_EQ(0, bar.Visible());
        EXPECT_EQ((std::vector<std::u16string>{u"System/MenuBar/MenuBar.png", u"System/MenuBar/MenuBar_Chip.png",
                                               c.map}),
                  engine.opened);
        // This Release drops the one reference Start took on the static bar, so the next case
        // starts unloaded.
        bar.Release();
        EXPECT_FALSE(bar.IsLoaded());
    }
}

// With the wide full shape, the hover picture's place and width are the base values times 1.28.
// For item 13, x is 1.28 × 666.5 = 853.12 and the width is 1.28 × 62 = 79.36.
TEST_F(BarTest, ElementsAreScaledInWideFullScreen) {
    engine.SetDisplayShape(1, 1, 1);
    Start();
    Tick(OnItem(13));
    const auto frame = Drawn();
    const SpriteState* h = FindSource(frame, 187, 29);  // hover picture of item 13
    ASSERT_NE(nullptr, h);
    EXPECT_NEAR(1.28f * 666.5f, h->x, 0.01f);
    EXPECT_NEAR(1.28f * 62, h->w, 0.01f);
}

TEST_F(BarTest, FadesInOnTheMapAndOutOffIt) {
    Start();
    // The first tick on the map makes the bar visible at alpha 0, and the fade-in counts from this
    // tick's time.
    Tick(kOnStrip);
    EXPECT_EQ(1, bar.Visible());
    EXPECT_EQ(0, FILM::MenuBar::FadeAlpha());
    EXPECT_EQ(-1, bar.HoverItem());
    clock.AdvanceMs(150);
    // The fade-in takes about 300 ms. At 150 ms alpha is 127, which shows up as the top byte of
    // the sprite's colour, 0x7F over white.
    Tick(kOnStrip);
    EXPECT_EQ(127, FILM::MenuBar::FadeAlpha());
    EXPECT_EQ(0x7FFFFFFFu, BarSprite()->colour);
    clock.AdvanceMs(150);
    Tick(kOnStrip);
    EXPECT_EQ(255, FILM::MenuBar::FadeAlpha());
    EXPECT_EQ(0xFFFFFFFFu, BarSprite()->colour);
    // No highlight on the strip between items.
    EXPECT_EQ(nullptr, FindSource(Drawn(), 1, 67));

    // The fade-out counts from this tick, before the clock moves. It is slower than the fade-in:
    // 128 after 500 ms and 0 after 1000 ms.
    Tick(kBelow);
    EXPECT_EQ(-2, bar.HoverItem());
    clock.AdvanceMs(500);
    Tick(kBelow);
    EXPECT_EQ(128, FILM::MenuBar::FadeAlpha());
    EXPECT_EQ(1, bar.Visible());
    clock.AdvanceMs(500);
    Tick(kBelow);
    EXPECT_EQ(0, FILM::MenuBar::FadeAlpha());
    EXPECT_EQ(0x00FFFFFFu, BarSprite()->colour);
    // Visible stays 1 for the tick that reaches alpha 0. Only this next tick hides the bar, and
    // after that nothing is drawn.
    Tick(kBelow);
    EXPECT_EQ(0, bar.Visible());
    EXPECT_TRUE(Drawn().empty());
}

// One click per row, made with the given play state. An empty calls list means the item is
// disabled.
struct ItemCase {
    const char* what;
    int item;
    int listMode, skipBlocked, replayMode, superSkip;
    std::vector<std::string> calls;  // empty: disabled, no click sound
};

TEST_F(BarTest, ClicksActOnlyOnEnabledItems) {
    const ItemCase cases[] = {
        {"pause", 1, 0, 0, 0, 1, {"TogglePause"}},
        {"skip ahead", 3, 1, 1, 1, 0, {"ChangeScript 2"}},
        {"super skip", 4, 0, 0, 0, 1, {"SetSuperSkip 1", "ChangeScript 5"}},
        {"super skip switched off", 4, 0, 0, 0, 0, {}},
        {"super skip in list mode", 4, 1, 0, 0, 1, {}},
        {"super skip while blocked", 4, 0, 1, 0, 1, {}},
        {"speed 1x", 5, 0, 0, 0, 1, {"SetSpeed 0"}},
        {"speed 12x", 8, 0, 0, 0, 1, {"SetSpeed 3"}},
        {"speed while blocked", 7, 0, 1, 0, 1, {}},
        {"save", 10, 0, 0, 0, 1, {"OpenMenu 4"}},
        {"load", 11, 0, 0, 0, 1, {"OpenMenu 5"}},
        {"back log", 12, 0, 0, 0, 1, {"OpenMenu 3"}},
        {"save in list mode", 10, 1, 0, 0, 1, {}},
        {"back log in list mode", 12, 1, 0, 0, 1, {}},
        {"settings", 13, 1, 0, 0, 1, {"OpenMenu 2"}},
        {"title", 14, 1, 0, 0, 1, {"OpenReturnDialog 1"}},
        {"opacity outside replay", 20, 0, 0, 0, 1, {}},
    };
    // Each case hovers first and then clears the records, so only the click's own effects are
    // compared. An enabled click records its calls and sound 2; a disabled one records neither.
    for (const ItemCase& c : cases) {
        engine.listMode = c.listMode;
        engine.skipBlocked = c.skipBlocked;
        engine.replayMode = c.replayMode;
        // The super skip setting is set before Start, like the engine state above it.
        MENU::Menus().config.superSkip = c.superSkip;
        Start();
        Tick(OnItem(c.item));
        engine.calls.clear();
        engine.sounds.clear();
        Tick(OnItem(c.item), true);
        EXPECT_EQ(c.calls, engine.calls) << c.what;
        EXPECT_EQ(c.calls.empty() ? std::vector<int>{} : std::vector<int>{2}, engine.sounds) << c.what;
        bar.Release();
    }
}

TEST_F(BarTest, HoverShowsTheItemsPictureAndCaption) {
    Start();
    Tick(OnItem(7));
    auto frame = Drawn();
    EXPECT_NE(nullptr, FindSource(frame, 273, 1));  // hover picture of item 7
    EXPECT_NE(nullptr, FindSource(frame, 1, 246));  // caption of the speeds
    // A disabled item shows nothing.
    engine.listMode = 1;
    // List mode disables save (item 10), as in the click cases, so neither its hover picture nor
    // its caption is drawn.
    Tick(OnItem(10));
    frame = Drawn();
    EXPECT_EQ(nullptr, FindSource(frame, 1, 29));
    EXPECT_EQ(nullptr, FindSource(frame, 141, 246));
    // Auto and pause take the picture of their state.
    engine.autoMode = 1;
    Tick(OnItem(0));
    EXPECT_NE(nullptr, FindSource(Drawn(), 108, 67));
    Tick(OnItem(1));
    EXPECT_NE(nullptr, FindSource(Drawn(), 311, 29));
}

TEST_F(BarTest, HoverMusicCyclesThroughFortyOneNames) {
    engine.musicBox = 1;
    Start();
    engine.listMode = 1;
    // Moving between items 2 and 3 enters a new enabled item on each pass, so each pass plays the
    // next name, and passing over the disabled item 10 plays nothing. Over 43 passes the names run
    // 01 to 41 and then start again, so index 41 is 01 again.
    for (int i = 0; i < 43; ++i) {
        Tick(OnItem(i % 2 ? 3 : 2));
        Tick(OnItem(10));  // disabled: no music
    }
    ASSERT_EQ(43u, engine.music.size());
    EXPECT_EQ(u"BGM/MR_BGM/mrbgm04_01", engine.music[0]);
    EXPECT_EQ(u"BGM/MR_BGM/mrbgm04_41", engine.music[40]);
    EXPECT_EQ(u"BGM/MR_BGM/mrbgm04_01", engine.music[41]);

    // The music box setting is taken at this Start; with it off, hovering plays nothing.
    bar.Release();
    engine.musicBox = 0;
    engine.music.clear();
    Start();
    Tick(OnItem(2));
    EXPECT_TRUE(engine.music.empty());
}

TEST_F(BarTest, SpeedIndicatorMovesOnlyForFasterSpeeds) {
    Start();
    Tick(OnItem(6));
    // After the click on item 6, the speed-changed flag is already back to 0, and the indicator
    // sits at x 272.5.
    Tick(OnItem(6), true);
    EXPECT_EQ(0, bar.SpeedChanged());
    const auto frame = Drawn();
    const SpriteState* indicator = FindSource(frame, 231, 1);
    ASSERT_NE(nullptr, indicator);
    EXPECT_NEAR(272.5f, indicator->x, 0.01f);
    // 1x: no indicator at all.
    Tick(OnItem(5), true);
    EXPECT_EQ(nullptr, FindSource(Drawn(), 231, 1));
    // A speed change that cannot be shown yet waits.
    engine.skipBlocked = 1;
    bar.SetSpeedChanged(1);
    Tick(kOnStrip);
    EXPECT_EQ(1, bar.SpeedChanged());
}

TEST_F(BarTest, OpacityStepsSetTheReplayLabelAndKnob) {
    engine.replayMode = 1;
    Start();
    // In replay mode the label starts opaque as soon as the bar starts.
    EXPECT_EQ(0xFFFFFFFFu, ReplayLabel()->colour);
    struct Case {
        int item;
        GfxColor colour;
        float knobX;
    };
    // The knob moves 12 pixels per item from 676 at item 15: 688 at 16, 760 at 22 and 784 at 24,
    // each drawn half a pixel to the left. The rows are out of order, so the last click, item 22,
    // sets the step that is checked.
    for (const Case& c : {Case{15, 0x00FFFFFFu, 676}, Case{16, 0x32FFFFFFu, 688}, Case{24, 0xFAFFFFFFu, 784},
                          Case{22, 0xC8FFFFFFu, 760}}) {
        Tick(OnItem(c.item));
        Tick(OnItem(c.item), true);
        EXPECT_EQ(c.colour, ReplayLabel()->colour) << c.item;
        EXPECT_NEAR(c.knobX - 0.5f, Knob()->state.x, 0.01f) << c.item;
    }
    EXPECT_EQ(8, bar.OpacityStep());
}

TEST_F(BarTest, NothingHappensWhileAChoiceIsPending) {
    Start();
    // While a choice is pending, a tick with a click on an item does nothing, leaves the bar
    // hidden and keeps HoverItem at -1.
    engine.selectPending = 1;
    Tick(OnItem(3), true);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(0, bar.Visible());
    EXPECT_EQ(-1, bar.HoverItem());
}

TEST_F(BarTest, RewindRestartsThenGoesBackAScene) {
    Start();
    // The first rewind restarts the script and arms. A second rewind while armed goes back a scene
    // and disarms. A tick with now 72 keeps the arm, while a tick with now 73 clears it, so a
    // later rewind only restarts.
    bar.Rewind();
    EXPECT_EQ((std::vector<std::string>{"SetSkipMode 0", "ChangeScript 1"}), engine.calls);
    EXPECT_EQ(1, bar.RewindArmed());
    Tick(kBelow, false, 72);
    EXPECT_EQ(1, bar.RewindArmed());
    engine.calls.clear();
    bar.Rewind();
    EXPECT_EQ((std::vector<std::string>{"SetSkipMode 0", "ChangeScript 2", "RequestBackSelect 0"}), engine.calls);
    EXPECT_EQ(0, bar.RewindArmed());

    bar.Rewind();
    Tick(kBelow, false, 73);
    EXPECT_EQ(0, bar.RewindArmed());
    engine.calls.clear();
    bar.Rewind();
    EXPECT_EQ((std::vector<std::string>{"SetSkipMode 0", "ChangeScript 1"}), engine.calls);

    // In list or replay mode a rewind only restarts the script.
    bar.SetRewindArmed(0);
    engine.listMode = 1;
    bar.Rewind();
    EXPECT_EQ(0, bar.RewindArmed());
}

TEST_F(BarTest, CancelEndsAListPlayback) {
    Start();
    // Cancel input does nothing outside list mode. In list mode, one tick clears the start request
    // and opens menu request 8.
    engine.cancelNow = 1;
    Tick(kBelow);
    EXPECT_TRUE(engine.calls.empty());
    engine.listMode = 1;
    Tick(kBelow);
    EXPECT_EQ((std::vector<std::string>{"SetStartRequest -1", "OpenMenu 8"}), engine.calls);
}

TEST_F(BarTest, AutoModeCommandMovesTheHighlightOntoItsButton) {
    Start();
    // No tick has run, yet the command alone moves the highlight onto the auto button's auto-on
    // picture, without a caption. A second toggle moves it back to the off picture.
    bar.ToggleAutoMode();
    EXPECT_EQ(std::vector<std::string>{"ToggleAutoMode"}, engine.calls);
    auto frame = Drawn();
    EXPECT_NE(nullptr, FindSource(frame, 108, 67));   // highlight, auto on
    EXPECT_EQ(nullptr, FindSource(frame, 285, 224));  // no caption
    bar.ToggleAutoMode();
    EXPECT_NE(nullptr, FindSource(Drawn(), 1, 67));
}

TEST_F(BarTest, PauseButtonFollowsThePauseState) {
    Start();
    Tick(OnItem(1));
    Tick(OnItem(1), true);
    EXPECT_EQ(1, engine.paused);
    // The engine is paused: the button is updated by the next running tick.
    const auto frame = Drawn();
    EXPECT_NE(nullptr, FindSource(frame, 1, 127));  // paused button
    EXPECT_NE(nullptr, FindSource(frame, 1, 1));    // hover picture while paused
}

// Frames last 500 ms at speed index 1. At 1200 ms the animation is on frame 2. After 6500 ms more,
// 7700 / 500 = 15 and 15 mod 13 = 2, so the cycle is 13 frames. Frame 0 is hidden with the bar
// until auto drawing is switched on.
TEST_F(BarTest, AutoAnimationRunsWithTheSpeedAndFadesUnlessAutoDraw) {
    engine.autoMode = 1;
    engine.autoModeStart = TimeGetTime();
    engine.speedIndex = 1;  // 500 ms a frame
    Start();
    EXPECT_EQ(nullptr, FindSource(Drawn(), 215, 67));  // frame 0, hidden with the bar
    MENU::Menus().config.autoDraw = 1;
    clock.AdvanceMs(1200);
    EXPECT_NE(nullptr, FindSource(Drawn(), 429, 67));  // frame 2
    clock.AdvanceMs(13 * 500);
    EXPECT_NE(nullptr, FindSource(Drawn(), 429, 67));  // frame 2 again after 13 frames
}

TEST_F(BarTest, ChoiceWindowLeavesOnlyIndicatorLabelAndAnimation) {
    engine.replayMode = 1;
    engine.speedIndex = 2;
    Start();
    Tick(OnItem(4));
    engine.selectShowing = 1;
    // With the choice window up, only two sprites are drawn, and the replay label is one of them.
    const auto frame = Drawn();
    EXPECT_EQ(2u, frame.size());
    EXPECT_NE(nullptr, FindSource(frame, 414, 21));  // replay label
    engine.selectShowing = 0;
    // With skipping blocked, the speed and super skip items show their unavailable pictures, and
    // the opacity scale and knob are dropped.
    engine.skipBlocked = 1;
    const auto blocked = Drawn();
    EXPECT_NE(nullptr, FindSource(blocked, 43, 290));    // speeds unavailable
    EXPECT_NE(nullptr, FindSource(blocked, 1, 290));     // super skip unavailable
    EXPECT_EQ(nullptr, FindSource(blocked, 414, 1));     // no scale
    EXPECT_EQ(nullptr, FindSource(blocked, 1, 379));     // no knob
}

TEST_F(BarTest, DeviceResetRecreatesTexturesWithoutReadingPictures) {
    Start();
    Tick(OnItem(2));
    // After the device is lost the bar is unloaded and draws nothing. A reset then reads only the
    // click map again, not the pictures, and starts the fade from 0.
    EXPECT_EQ(1, bar.OnLostDevice());
    EXPECT_FALSE(bar.IsLoaded());
    EXPECT_TRUE(Drawn().empty());
    engine.opened.clear();
    EXPECT_EQ(1, bar.OnResetDevice(&device));
    EXPECT_TRUE(bar.IsLoaded());
    EXPECT_EQ(std::vector<std::u16string>{u"System/MenuBar/MenuBar.cmap"}, engine.opened);
    EXPECT_EQ(0, FILM::MenuBar::FadeAlpha());
}

TEST_F(BarTest, BarWithoutTexturesStaysIdleUntilAResetSucceeds) {
    engine.textureCreateOk = false;
    Start();
    EXPECT_FALSE(bar.IsLoaded());
    // A failed texture creation logs a single line, with the class name after the separator. Until
    // a reset succeeds, clicks do nothing and nothing is drawn.
    EXPECT_EQ(std::vector<std::u16string>{u"%s : テクスチャの確保に失敗しました。\n|MenuBar"}, engine.logged);
    Tick(OnItem(3), true);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(Drawn().empty());
    engine.textureCreateOk = true;
    bar.OnResetDevice(&device);
    EXPECT_TRUE(bar.IsLoaded());
    // After the reset, a hover tick has to come before the click, as in the click cases.
    Tick(OnItem(3));
    Tick(OnItem(3), true);
    EXPECT_EQ(std::vector<std::string>{"ChangeScript 2"}, engine.calls);
}

TEST_F(BarTest, MissingClickMapKeepsTheBarHidden) {
    engine.missingFiles.insert(u"System/MenuBar/MenuBar.cmap");
    Start();
    // With no click map, even item 3 reads as a place off the map (-2). The bar stays hidden, and
    // the click does nothing.
    Tick(OnItem(3), true);
    EXPECT_EQ(-2, bar.HoverItem());
    EXPECT_EQ(0, bar.Visible());
    EXPECT_TRUE(engine.calls.empty());
}

}  // namespace
}  // namespace menutest
