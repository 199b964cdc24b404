// The menu bar's feeling gauge: where its three parts sit for a balance, the
// slide after a change of feelings with its sound, the hold and the end of
// the note, and when it is drawn.

#include "tests/menu/menubar/BarEngine.h"

namespace menutest {
namespace {

class FeelGaugeTest : public MenuBarTest {
protected:
    void SetUp() override { Start(); }
    void Feelings(int f001, int f002) {
        engine.gameInts[u"001"] = f001;
        engine.gameInts[u"002"] = f002;
    }
    // One drawn frame's gauge step.
    void Step() { bar.PreRender(); }
    ColourSprite* Part(int i) { return engine.sprites[19 + size_t(i)]; }
};

TEST_F(FeelGaugeTest, RestingGaugeShowsTheBalanceOrTheLeadingBar) {
    struct Case {
        int f001, f002;
        int part;            // the one part that is on
        float x, w;          // its screen rectangle
        float srcX;          // its chip corner
    };
    const Case cases[] = {
        {50, 50, 2, 187.5f, 418, 188},              // even: the window in the middle of the strip
        {83, 0, 2, 187.5f, 418, 188 + 207.5f},      // 83 points: still the balance
        {0, 83, 2, 187.5f, 418, 188 - 207.5f},
        {84, 0, 1, 603 - 418.5f - 0.5f, 419.5f, 1},  // 84 points: the "001" bar
        {0, 84, 0, 187.5f, 419.5f, 1 + 485 - 418.5f},
        {111, 0, 1, 117.5f, 486, 1},                // full length: x 118 to 603
        {0, 150, 0, 187.5f, 486, 1},                // full length: x 188 to 673
    };
    for (const Case& c : cases) {
        Feelings(c.f001, c.f002);
        engine.feelingChanged = 1;
        bar.SetFeelGauge(&engine);
        EXPECT_EQ(0, engine.feelingChanged);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(i == c.part, bar.GaugePartOn(i)) << c.f001 << "/" << c.f002;
        const SpriteState& s = Part(c.part)->state;
        EXPECT_NEAR(c.x, s.x, 0.01f) << c.f001 << "/" << c.f002;
        EXPECT_NEAR(c.w, s.w, 0.01f) << c.f001 << "/" << c.f002;
        EXPECT_NEAR(c.srcX, s.u, 0.01f) << c.f001 << "/" << c.f002;
    }
}

TEST_F(FeelGaugeTest, UnchangedNoteClearsItselfWithoutSoundOrSlide) {
    Feelings(30, 20);
    bar.SetFeelGauge(&engine);
    const float lead = bar.Lead001();
    engine.feelingChanged = 1;
    int frames = 0;
    while (engine.feelingChanged && frames < 10) {
        Step();
        ++frames;
    }
    EXPECT_LE(frames, 4);
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(lead, bar.Lead001());
}

TEST_F(FeelGaugeTest, SlideHoldAndEnd) {
    Feelings(10, 0);
    bar.SetFeelGauge(&engine);
    Feelings(30, 0);
    engine.feelingChanged = 1;
    Step();  // reads the targets
    Step();  // starts the slide
    EXPECT_EQ(std::vector<int>{3}, engine.sounds);
    EXPECT_EQ(2, bar.GaugeState());
    clock.AdvanceMs(750);
    Step();
    EXPECT_FLOAT_EQ(50.0f, bar.Lead001());
    clock.AdvanceMs(750);
    Step();
    EXPECT_FLOAT_EQ(75.0f, bar.Lead001());
    EXPECT_EQ(3, bar.GaugeState());
    clock.AdvanceMs(1999);
    Step();
    EXPECT_EQ(3, bar.GaugeState());
    clock.AdvanceMs(1);
    Step();
    Step();
    EXPECT_EQ(0, engine.feelingChanged);
    EXPECT_EQ(0, bar.GaugeState());
    // The next note starts from the new rest values: nothing changed.
    engine.feelingChanged = 1;
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(0, engine.feelingChanged);
    EXPECT_EQ(std::vector<int>{3}, engine.sounds);
}

TEST_F(FeelGaugeTest, SoundFollowsFeelingOneWhenBothChanged) {
    struct Case {
        int to001, to002, sound;
    };
    for (const Case& c : {Case{40, 60, 4}, Case{60, 40, 3}, Case{50, 70, 3}, Case{50, 30, 4}}) {
        Feelings(50, 50);
        bar.SetFeelGauge(&engine);
        engine.sounds.clear();
        Feelings(c.to001, c.to002);
        engine.feelingChanged = 1;
        Step();
        Step();
        EXPECT_EQ(std::vector<int>{c.sound}, engine.sounds) << c.to001 << "/" << c.to002;
    }
}

TEST_F(FeelGaugeTest, SetFeelGaugeDuringASlideJumpsToTheCurrentValues) {
    Feelings(0, 0);
    bar.SetFeelGauge(&engine);
    Feelings(100, 0);
    engine.feelingChanged = 1;
    Step();
    Step();
    clock.AdvanceMs(300);
    Step();
    bar.SetFeelGauge(&engine);
    EXPECT_EQ(0, bar.GaugeState());
    EXPECT_EQ(0, engine.feelingChanged);
    EXPECT_FLOAT_EQ(250.0f, bar.Lead001());
    EXPECT_TRUE(bar.GaugePartOn(1));
}

TEST_F(FeelGaugeTest, GaugeShowsDuringANoteEvenWhileTheBarIsHidden) {
    Feelings(20, 10);
    bar.SetFeelGauge(&engine);
    EXPECT_EQ(0, bar.Visible());
    EXPECT_EQ(nullptr, FindSource(Drawn(), 1, 346));  // no frame while hidden and at rest
    engine.feelingChanged = 1;
    Step();
    EXPECT_EQ(0xFFFFFFFFu, engine.sprites[18]->colour);  // the frame is made opaque
    EXPECT_NE(nullptr, FindSource(Drawn(), 1, 346));
    // The bar's fade leaves the gauge alone while the note is set.
    const int sets = engine.sprites[18]->colourSets;
    Tick(BarPoint(460, 10));
    EXPECT_EQ(sets, engine.sprites[18]->colourSets);
    // Not while the choice window shows.
    engine.selectShowing = 1;
    EXPECT_EQ(nullptr, FindSource(Drawn(), 1, 346));
}

}  // namespace
}  // namespace menutest
