// The object base: initial state, time window, animations and their arithmetic.

#include <gtest/gtest.h>

#include "GameEngine/film/objects/ObjectBase.h"
#include "GameEngine/film/objects/TickRate.h"
#include "ObjectTestSupport.h"
#include "common/IFaceHolder.h"

namespace {

using FILM::objectBase;

// Records what the zoom animation hands to the zoom operations.
class ZoomProbe final : public objectBase {
public:
    using objectBase::objectBase;
    void SetZoom(float z) override {
        zooms.push_back(z);
        m_zoom = z;
        SetSize(m_width * 2, m_height * 2);  // changes the size, as a zooming object would
    }
    void SetZoomCenter(float w, float h) override { centers.push_back({w, h}); }
    std::vector<float> zooms;
    std::vector<std::pair<float, float>> centers;
};

IFaceHolder<objectBase> NewObject(uint32_t start = 0, uint32_t end = 1000, float speed = 1.0f) {
    return IFaceHolder<objectBase>(new objectBase(start, speed, end));
}

TEST(ObjectBase, StartsOpaqueWhiteWithoutAnimationAndKeepsTheQuadARectangle) {
    auto o = NewObject();
    EXPECT_EQ(o->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(o->GetPriority(), 0);
    EXPECT_EQ(o->GetBlendMode(), 0);
    EXPECT_EQ(o->GetAnimationMode(), FILM::kAnimNone);

    o->SetSize(100, 50);
    o->SetPosition(10, 20);
    const float expected[4][2] = {{10, 20}, {110, 20}, {10, 70}, {110, 70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o->GetCorner(i).x, expected[i][0]) << i;
        EXPECT_EQ(o->GetCorner(i).y, expected[i][1]) << i;
    }
    // Resizing keeps the top-left corner; the origin and scale apply when drawing.
    o->SetSize(30, 40);
    o->SetOrigin(-0.5f, 100, 2);
    float t[4][2];
    o->GetTransformedCorners(t);
    EXPECT_FLOAT_EQ(t[0][0], 19.5f);
    EXPECT_FLOAT_EQ(t[0][1], 140);
    EXPECT_FLOAT_EQ(t[3][0], 79.5f);
    EXPECT_FLOAT_EQ(t[3][1], 220);

    // Each colour channel is masked to 8 bits; alpha is not.
    o->SetColorARGB(255, 300, 0, 0);
    EXPECT_EQ(o->GetColor(), 0xFF2C0000u);
}

TEST(ObjectBase, ActiveFromTheStartFrameEvenAfterTheEndWhichOnlyFinishes) {
    auto o = NewObject(10, 20);
    EXPECT_FALSE(o->IsActive(9));
    EXPECT_FALSE(o->IsStarted());
    EXPECT_TRUE(o->IsActive(10));
    EXPECT_TRUE(o->IsStarted());
    EXPECT_TRUE(o->IsActive(500));
    EXPECT_FALSE(o->IsFinished(19));
    EXPECT_TRUE(o->IsFinished(20));
    EXPECT_TRUE(o->IsFinished(0)) << "the finished flag never clears";

    auto early = NewObject(10, 20);
    early->Finish();
    EXPECT_TRUE(early->IsFinished(0));
}

TEST(ObjectBase, AlphaRampValuesAndReverseKeepTheColourChannels) {
    const struct {
        uint32_t frame;
        int reverse;
        uint32_t alpha;
    } cases[] = {{99, 0, 0x12},  {100, 0, 0}, {112, 0, 127}, {124, 0, 255}, {200, 0, 255},
                 {100, 1, 255}, {112, 1, 128}, {124, 1, 0},  {130, 1, 0}};
    for (const auto& c : cases) {
        auto o = NewObject();
        o->SetColor(0x12345678);
        o->FadeAlpha(100, 124, c.reverse);
        o->Animate(c.frame);
        EXPECT_EQ(o->GetColor(), c.alpha << 24 | 0x345678u) << c.frame << " reverse " << c.reverse;
    }
    // A step past the end (skipped frames) sets the final value and ends the ramp.
    auto o = NewObject();
    o->FadeAlpha(100, 124, 0);
    o->Animate(112);
    EXPECT_EQ(o->GetAnimationMode(), FILM::kAnimAlpha);
    o->Animate(140);
    EXPECT_EQ(o->GetColor() >> 24, 255u);
    EXPECT_EQ(o->GetAnimationMode(), FILM::kAnimNone);
    o->SetColor(0x00FFFFFF);
    o->Animate(141);
    EXPECT_EQ(o->GetColor(), 0x00FFFFFFu) << "an ended ramp changes nothing";

    // A ramp without length applies its final value at once.
    auto instant = NewObject();
    instant->FadeAlpha(50, 50, 1);
    instant->Animate(50);
    EXPECT_EQ(instant->GetColor() >> 24, 0u);
    EXPECT_EQ(instant->GetAnimationMode(), FILM::kAnimNone);
}

TEST(ObjectBase, MoveStepsFollowTheSpeedAndStopShortOfAnExactLanding) {
    auto o = NewObject(0, 1000, 2.0f);
    o->SetSize(10, 10);
    o->SetPosition(0, 0);
    o->MoveTo(10, 20, 40, -20);  // step = delta x speed / 10 = (8, -4)
    o->Animate(9);
    EXPECT_EQ(o->GetCorner(0).x, 0);
    for (uint32_t t = 10; t <= 14; ++t) o->Animate(t);
    // Four steps land at (32, -16); the fifth would land exactly on (40, -20) and is not taken.
    EXPECT_FLOAT_EQ(o->GetCorner(0).x, 32);
    EXPECT_FLOAT_EQ(o->GetCorner(0).y, -16);
    EXPECT_FLOAT_EQ(o->GetCorner(3).x, 42);
    EXPECT_FLOAT_EQ(o->GetCorner(3).y, -6);
    for (uint32_t t = 15; t <= 20; ++t) o->Animate(t);
    EXPECT_FLOAT_EQ(o->GetCorner(0).x, 32);
    EXPECT_EQ(o->GetAnimationMode(), FILM::kAnimNone);

    // While the engine is paused the move holds.
    objtest::ScopedServices services;
    auto p = NewObject();
    p->SetSize(10, 10);
    p->MoveTo(0, 10, 100, 0);
    services.engine.paused = true;
    p->Animate(1);
    EXPECT_EQ(p->GetCorner(0).x, 0);
    services.engine.paused = false;
    p->Animate(2);
    EXPECT_FLOAT_EQ(p->GetCorner(0).x, 10);

    // A move without length jumps to its target.
    auto q = NewObject();
    q->SetSize(10, 10);
    q->MoveTo(5, 5, 70, 80);
    q->Animate(5);
    EXPECT_EQ(q->GetCorner(0).x, 70);
    EXPECT_EQ(q->GetCorner(0).y, 80);
}

TEST(ObjectBase, ZoomRampInterpolatesFromTheCurrentZoomWithTheSizeReadFirst) {
    IFaceHolder<ZoomProbe> o(new ZoomProbe(0, 1.0f, 1000));
    o->SetSize(8, 4);
    o->ZoomTo(10, 14, 2.0f);
    o->Animate(10);  // z = 0 + 2 x 0/4
    o->Animate(12);  // z = 0 + 2 x 2/4
    o->Animate(14);  // z = 1 + (2 - 1) x 4/4
    EXPECT_EQ(o->zooms, (std::vector<float>{0.0f, 1.0f, 2.0f}));
    ASSERT_EQ(o->centers.size(), 3u);
    EXPECT_EQ(o->centers[0], (std::pair<float, float>{8, 4}));
    EXPECT_EQ(o->centers[1], (std::pair<float, float>{16, 8})) << "the size before this step's SetZoom";
    EXPECT_EQ(o->GetAnimationMode(), FILM::kAnimNone);
    // Scheduling another animation replaces the running one.
    o->ZoomTo(20, 30, 5.0f);
    o->FadeAlpha(20, 30, 0);
    o->Animate(25);
    EXPECT_EQ(o->zooms.size(), 3u);
    EXPECT_EQ(o->GetColor() >> 24, 127u);
}

TEST(TickRate, MediaTimeOfScriptFrames) {
    FILM::InitTickRate();
    EXPECT_EQ(FILM::GetTickRate(), 24u);
    EXPECT_EQ(FILM::FramesToMediaTime(0), 0);
    EXPECT_EQ(FILM::FramesToMediaTime(1), 416667);
    EXPECT_EQ(FILM::FramesToMediaTime(24), 10000000);
    EXPECT_EQ(FILM::FramesToMediaTime(2), 833333);
}

}  // namespace
