// The feeling gauge popup driven frame by frame on a hand-driven clock: the
// filling bars, the yes and no items, the keys, the countdown and the replay
// variant that only shows the bars.

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "platform/core/Clock.h"
#include "tests/menu/gallery/GalleryEngine.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

// Rectangles of the yes and no items, mapped in SetUp in that order; SelectedItem reports 0 for
// yes and 1 for no, as the key cases show, and the tests rest on or click their centres.
const MENU::ItemRect kYes{232, 274, 164, 35, 0, 0};
const MENU::ItemRect kNo{405, 274, 163, 35, 0, 0};
// A point near the corner that lies inside neither item, so resting there leaves no item selected
// and SelectedItem reads -1.
const Point kAway{0.02f, 0.02f};

class SaveFeelViewTest : public ScreenTest<GalleryEngine> {
protected:
    // The clock starts at a nonzero time and moves only when a test advances it; useClock is
    // declared after it, so it is built after the clock and destroyed before it.
    ManualClock clock{10'000'000};
    ScopedClockSource useClock{&clock};
    // The popup is the one shared instance from Menus(), so TearDown's Term is what keeps a popup
    // opened by one test from reaching the next.
    MENU::SaveFeelView& popup = MENU::Menus().saveFeel;

    void SetUp() override {
        MapItems(u"System/SaveLoad/Pop_Save_Feel.cmap", {kYes, kNo});
        // Game ints 001 and 002 feed the two bars; on a scale where 100 fills a bar, 50 is half of
        // one.
        engine.gameInts[u"001"] = 50;
        engine.gameInts[u"002"] = 150;
    }
    void TearDown() override { popup.Term(); }
    // Opens the popup and lets the bars fill.
    void OpenFilled() {
        // ASSERT inside a void helper only leaves the helper, so a failure here does not stop the
        // calling test by itself.
        ASSERT_EQ(1, popup.Init(&device, &engine));
        Drawn(popup);
        // 1500 ms is the whole fill time, so after these frames the gauge has stopped and the
        // items accept input.
        clock.AdvanceMs(1500);
        Drawn(popup);
        Drawn(popup);
        ASSERT_FALSE(popup.GaugeRunning());
    }
    // Finds the bar of 001 by its source corner (1, 56); it gives null when the bar is not drawn,
    // so callers assert on it before reading its width.
    const SpriteState* Bar001(const std::vector<SpriteState>& frame) {
        for (const SpriteState& s : frame)
            if (s.u == 1 && s.v == 56) return &s;
        return nullptr;
    }
};

TEST_F(SaveFeelViewTest, PicturesAndClickMapFollowModeAndShape) {
    struct Case {
        int replay, display, full, mini;
        const char16_t *base, *map;
    };
    // The replay flag picks the View base picture, and the display shape picks the click map:
    // plain, Wide, Wide_Note with full and mini set, Wide_Full with only full set; the chip sheet
    // is always opened second.
    const Case cases[] = {
        {0, 0, 0, 0, u"System/SaveLoad/Pop_Save_Feel.png", u"System/SaveLoad/Pop_Save_Feel.cmap"},
        {1, 1, 0, 0, u"System/SaveLoad/Pop_View_Feel.png", u"System/SaveLoad/Pop_Save_Feel_Wide.cmap"},
        {0, 1, 1, 1, u"System/SaveLoad/Pop_Save_Feel.png", u"System/SaveLoad/Pop_Save_Feel_Wide_Note.cmap"},
        {0, 1, 1, 0, u"System/SaveLoad/Pop_Save_Feel.png", u"System/SaveLoad/Pop_Save_Feel_Wide_Full.cmap"},
    };
    for (const Case& c : cases) {
        engine.replayMode = c.replay;
        engine.SetDisplayShape(c.display, c.full, c.mini);
        // Cleared for each case so that the expectation holds exactly the three files this Init
        // opens, in order.
        engine.opened.clear();
        ASSERT_EQ(1, popup.Init(&device, &engine));
        EXPECT_EQ((std::vector<std::u16string>{c.base, u"System/SaveLoad/Pop_Save_Feel_Chip.png", c.map}),
                  engine.opened);
        popup.Term();
    }
    engine.missingFiles.insert(u"System/SaveLoad/Pop_Save_Feel.png");
    engine.replayMode = 0;
    EXPECT_EQ(0, popup.Init(&device, &engine));
}

TEST_F(SaveFeelViewTest, BarsFillOverTheFirstSecondAndAHalf) {
    ASSERT_EQ(1, popup.Init(&device, &engine));
    // Before any frame these read 0.5 and 1.0, yet the first frame still draws the bar at zero
    // width.
    EXPECT_FLOAT_EQ(0.5f, popup.Fill001());
    EXPECT_FLOAT_EQ(1.0f, popup.Fill002());  // 150 is held to a full bar
    auto frame = Drawn(popup);
    ASSERT_NE(nullptr, Bar001(frame));
    EXPECT_FLOAT_EQ(0.0f, Bar001(frame)->w);
    clock.AdvanceMs(750);
    frame = Drawn(popup);
    // Both bars grow at the same rate over 1500 ms: at 750 ms 001 reads 0.5 × 0.5 = 0.25 and 002
    // reads 1.5 × 0.5 = 0.75, and at 1500 ms 002 would reach 1.5 but is held at 1.0.
    EXPECT_FLOAT_EQ(0.25f, popup.Fill001());
    EXPECT_FLOAT_EQ(0.75f, popup.Fill002());
    // A full bar is 605 wide, so a quarter is 151.25.
    EXPECT_NEAR(0.25f * 605, Bar001(frame)->w, 0.01f);
    clock.AdvanceMs(750);
    frame = Drawn(popup);
    EXPECT_NEAR(0.5f * 605, Bar001(frame)->w, 0.01f);
    EXPECT_FLOAT_EQ(1.0f, popup.Fill002());
}

TEST_F(SaveFeelViewTest, NothingIsChosenWhileTheBarsFill) {
    ASSERT_EQ(1, popup.Init(&device, &engine));
    Drawn(popup);
    // Input during the fill keeps the popup open (1) and raises neither sound nor request; the
    // source at (1, 1) is the highlight.
    EXPECT_EQ(1, ClickOn(popup, CentreOf(kYes)));
    EXPECT_EQ(1, Press(popup, &InputScript::decide));
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_TRUE(engine.menuRequests.empty());
    EXPECT_FALSE(DrawsSource(Drawn(popup), 1, 1));  // no highlight yet
}

TEST_F(SaveFeelViewTest, YesAsksForTheSaveScreenAndNoForNothing) {
    struct Case {
        MENU::ItemRect item;
        int request;
    };
    // Either item closes the popup (0) with sound 2; no records REQ_NONE, a request of its own,
    // rather than none at all.
    for (const Case& c : {Case{kYes, REQ_SAVE}, Case{kNo, REQ_NONE}}) {
        OpenFilled();
        engine.sounds.clear();
        engine.menuRequests.clear();
        EXPECT_EQ(0, ClickOn(popup, CentreOf(c.item)));
        EXPECT_EQ(std::vector<int>{2}, engine.sounds);
        EXPECT_EQ(std::vector<int>{c.request}, engine.menuRequests);
        popup.Term();
    }
}

TEST_F(SaveFeelViewTest, KeysWrapBetweenTheTwoItems) {
    struct Case {
        int InputScript::*key;
        int from, to;
    };
    // With nothing selected, left picks no and right picks yes; from a selected item, either key
    // moves to the other one.
    for (const Case& c : {Case{&InputScript::keyLeft, -1, 1}, Case{&InputScript::keyRight, -1, 0},
                          Case{&InputScript::keyLeft, 0, 1}, Case{&InputScript::keyLeft, 1, 0},
                          Case{&InputScript::keyRight, 0, 1}, Case{&InputScript::keyRight, 1, 0}}) {
        OpenFilled();
        // Resting first lets the mouse set the starting selection, so each key is measured from a
        // known item.
        Rest(popup, c.from == -1 ? kAway : CentreOf(c.from == 0 ? kYes : kNo));
        ASSERT_EQ(c.from, popup.SelectedItem());
        Press(popup, c.key);
        EXPECT_EQ(c.to, popup.SelectedItem());
        popup.Process();  // the resting cursor does not take it back
        EXPECT_EQ(c.to, popup.SelectedItem());
        popup.Term();
    }
}

TEST_F(SaveFeelViewTest, ClickOnTheOtherItemOnlyHandsBackToTheMouse) {
    OpenFilled();
    Rest(popup, CentreOf(kYes));
    Press(popup, &InputScript::keyRight);
    ASSERT_EQ(1, popup.SelectedItem());
    // After the key chose no, this click on yes only hands the selection back to the mouse: the
    // popup stays and nothing is requested, and the next tick selects yes under the cursor so that
    // decide confirms it.
    engine.ClickAt(CentreOf(kYes));
    EXPECT_EQ(1, popup.Process());
    EXPECT_TRUE(engine.menuRequests.empty());
    popup.Process();
    EXPECT_EQ(0, popup.SelectedItem());
    EXPECT_EQ(0, Press(popup, &InputScript::decide));
    EXPECT_EQ(std::vector<int>{REQ_SAVE}, engine.menuRequests);
}

TEST_F(SaveFeelViewTest, CountdownRunsFromThirtyAndClosesWithoutARequest) {
    ASSERT_EQ(1, popup.Init(&device, &engine));
    struct Digits {
        uint32_t atMs;
        int tens, units;
    };
    uint32_t now = 0;
    Drawn(popup);  // starts the countdown
    // The remaining seconds are rounded up: at 999 ms 29.001 s remain and 30 shows; at 20500 ms
    // 9.5 s remain and 10 shows.
    for (const Digits& d : {Digits{0, 3, 0}, Digits{999, 3, 0}, Digits{1000, 2, 9}, Digits{20500, 1, 0},
                            Digits{29999, 0, 1}, Digits{30000, 0, 0}}) {
        // Steps by the difference from the last checkpoint, so atMs counts from the frame that
        // started the countdown.
        clock.AdvanceMs(d.atMs - now);
        now = d.atMs;
        const auto frame = Drawn(popup);
        // Digit sources sit 60 apart from x 1, tens on row y 141 and units on row y 74.
        EXPECT_TRUE(DrawsSource(frame, 1.0f + 60 * d.tens, 141)) << d.atMs;
        EXPECT_TRUE(DrawsSource(frame, 1.0f + 60 * d.units, 74)) << d.atMs;
    }
    // One more frame after zero, and the popup then closes with no request.
    Drawn(popup);
    EXPECT_EQ(0, popup.Process());
    EXPECT_TRUE(engine.menuRequests.empty());
}

TEST_F(SaveFeelViewTest, ReplayShowsOnlyTheBarsAndClosesAfterHolding) {
    engine.replayMode = 1;
    ASSERT_EQ(1, popup.Init(&device, &engine));
    Rest(popup, CentreOf(kYes));
    auto frame = Drawn(popup);
    clock.AdvanceMs(1500);
    frame = Drawn(popup);
    EXPECT_FALSE(DrawsSource(frame, 1, 1));    // no highlight
    // 181 is 1 + 60 × 3, the tens digit 3 that a running countdown would draw at its start.
    EXPECT_FALSE(DrawsSource(frame, 181, 141));  // no digits
    EXPECT_EQ(1, popup.Process());
    // After the fill the replay popup holds for 1000 ms: 999 ms in it is still open, and one more
    // millisecond with two frames closes it.
    clock.AdvanceMs(999);
    Drawn(popup);
    EXPECT_EQ(1, popup.Process());
    clock.AdvanceMs(1);
    Drawn(popup);
    Drawn(popup);
    EXPECT_EQ(0, popup.Process());
    EXPECT_TRUE(engine.menuRequests.empty());
    EXPECT_TRUE(engine.sounds.empty());
}

TEST_F(SaveFeelViewTest, HostCloseRequestDoesNotCloseIt) {
    OpenFilled();
    // The popup refuses a close request from the host: it reads back 0 and the popup keeps
    // running.
    popup.SetCloseRequest(1);
    EXPECT_EQ(0, popup.GetCloseRequest());
    EXPECT_EQ(1, popup.Process());
}

}  // namespace
}  // namespace menutest
