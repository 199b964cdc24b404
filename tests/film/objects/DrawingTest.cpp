// Script objects drawn through the real software device: pictures 1:1, blend
// modes, fades, priorities, time windows, full screen, and device loss.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GameEngine/film/objects/ImageChar.h"
#include "GameEngine/film/objects/Mono.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "ObjectTestSupport.h"
#include "tests/media/graphics/GraphicBaseFixture.h"

namespace {

using FILM::objectBase;
using FILMOBJ::ImageChar;
using FILMOBJ::Mono;

// What a pixel reads where nothing was drawn: the tests expect it outside every object and after
// an object leaves.
constexpr uint32_t kBlack = 0xFF000000u;

// An opaque colour that changes with both x and y, so a picture shifted by a row or column shows
// as mismatches; for example (1, 0) gives 0xFF070001.
uint32_t Pattern(int x, int y) {
    return 0xFF000000u | uint32_t(x * 7 & 255) << 16 | uint32_t(y * 3 & 255) << 8 | uint32_t((x + y) & 255);
}

// |a - b| <= 1 in every colour channel.
bool Near(uint32_t a, uint32_t b) {
    // Shifts 0, 8 and 16 only: alpha is not compared.
    for (int s = 0; s < 24; s += 8) {
        const int d = int(a >> s & 255) - int(b >> s & 255);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

// Applies f to each colour channel of a and b, clamps to 0..255 and forces alpha opaque; adding
// 0xC0 and 0xA0 gives 0x160, which clamps to 0xFF.
uint32_t Channelwise(uint32_t a, uint32_t b, int (*f)(int, int)) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= uint32_t(std::clamp(f(int(a >> s & 255), int(b >> s & 255)), 0, 255)) << s;
    return out;
}

class DrawTest : public GraphicBaseTest {
protected:
    // Starts the software device and registers the table's draw list as module 0, so RenderFrame
    // draws the table's objects.
    void SetUp() override {
        ASSERT_TRUE(Start());
        table = std::make_unique<FILM::ObjectTable>();
        DX9GraphicBase::RegisterModule(table->GetDrawList(), 0);
    }
    // Unregisters the draw list before the table that owns it is destroyed, then drops the
    // engine's render states before the device goes.
    void TearDown() override {
        DX9GraphicBase::UnregisterModule(table->GetDrawList());
        table.reset();
        FILM::ReleaseRenderStates();
        GraphicBaseTest::TearDown();
    }

    // Places the object as a layer does (1:1 at the screen's pixel centres) and adds it.
    template <class T>
    T* Add(T* object, const char16_t* name, int priority) {
        object->SetPriority(priority);
        object->SetOrigin(-0.5f, -0.5f, 1.0f);
        table->Add(name, object);
        return object;
    }
    Mono* AddMono(const char16_t* name, uint32_t color, int priority, uint32_t start = 0, uint32_t end = 1000,
                  float w = 800, float h = 450) {
        auto* m = new Mono(start, 1.0f, end);
        m->SetSize(w, h);
        m->SetColor(color);
        return Add(m, name, priority);
    }
    // One frame of the layer's pass, then drawn and presented.
    void Frame(uint32_t f) {
        // Objects whose end frame is f are removed before the draw list is built, so at its end
        // frame an object is already gone; RenderFrame returns 1 for a drawn and presented frame.
        table->SetUserValue(f);
        table->AnimateAll(f);
        table->RemoveFinished(f, 0);
        table->BuildDrawList(f);
        ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    }
    // Pixels of the picture area that differ from expected(x, y).
    template <class F>
    int Mismatches(F expected, int w = 800, int h = 450) {
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bad += target.PixelAt(x, y) != expected(x, y);
        return bad;
    }
    ImageChar* LoadPicture(const char16_t* name, uint32_t start = 0, uint32_t end = 1000) {
        // The extra reference keeps the picture alive through loading; after Release the table's
        // reference is the one left, so the returned pointer lasts as long as the table keeps the
        // object.
        auto* p = new ImageChar(start, 1.0f, end);
        p->AddRef();
        EXPECT_TRUE(p->LoadFile(name));
        EXPECT_TRUE(p->WaitLoaded(10000));
        // Every picture goes in as BGS0 at priority 1000.
        Add(p, u"BGS0", 1000);
        p->Release();
        return p;
    }

    objtest::ScopedServices services;
    objtest::LooseFiles files;
    std::unique_ptr<FILM::ObjectTable> table;
};

TEST_F(DrawTest, PictureDrawsItsMiddleRowsOneToOneAndSurvivesDeviceLoss) {
    // 452 rows: the picture shows as 450, with source row y + 1 at screen row y.
    files.Write("Event00/bg.png", objtest::MakePng(800, 452, Pattern));
    ImageChar* p = LoadPicture(u"Event00/bg");
    Frame(0);
    ASSERT_TRUE(p->IsTextureReady());
    EXPECT_EQ(p->GetWidth(), 800);
    EXPECT_EQ(p->GetHeight(), 450);
    // The spare rows above and below are not shown.
    EXPECT_EQ(Mismatches([](int x, int y) { return Pattern(x, y + 1); }), 0);
    // Row 450, below the picture area, stays black.
    EXPECT_EQ(target.PixelAt(0, 450), kBlack);

    // The state block is recorded first so that the loss has a recorded block to drop.
    FILM::RecordRenderStates();
    ASSERT_TRUE(FILM::HasRecordedRenderStates());
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    GfxSimulateDeviceLoss(device, true);
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    ASSERT_TRUE(DX9GraphicBase::IsDeviceLost());
    GfxSimulateDeviceLoss(device, false);
    // The engine drops its state block with the device and records it again after.
    FILM::ReleaseRenderStates();
    // Reset keeps the current window mode and must also make the picture's texture again.
    ASSERT_EQ(DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen()), 1);
    EXPECT_TRUE(p->IsTextureReady()) << "made again by the reset";
    FILM::RecordRenderStates();
    Frame(1);
    EXPECT_EQ(Mismatches([](int x, int y) { return Pattern(x, y + 1); }), 0);

    // Lost with the texture gone, the next frame makes it again.
    p->OnLostDevice();
    EXPECT_FALSE(p->IsTextureReady());
    Frame(2);
    EXPECT_TRUE(p->IsTextureReady());
    EXPECT_EQ(Mismatches([](int x, int y) { return Pattern(x, y + 1); }), 0);
}

TEST_F(DrawTest, PicturesShowOnlyInsideTheirWindowOnceDecoded) {
    objtest::CapturedLines lines;
    files.Write("bg.png", objtest::MakePng(800, 452, [](int, int) { return 0xFF3060C0u; }));
    // Shown from frame 10 up to but not including frame 20.
    ImageChar* p = LoadPicture(u"bg", 10, 20);
    Frame(9);
    EXPECT_EQ(target.PixelAt(400, 200), kBlack);
    Frame(10);
    EXPECT_EQ(target.PixelAt(400, 200), 0xFF3060C0u);
    Frame(19);
    EXPECT_EQ(target.PixelAt(400, 200), 0xFF3060C0u);
    Frame(20);
    EXPECT_EQ(target.PixelAt(400, 200), kBlack);
    // At frame 20 the picture has left the table, and the trace below shows it erased exactly
    // once.
    EXPECT_EQ(table->Count(), 0u);
    (void)p;
    const auto traces = lines.Traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), u"20:Erase_Chararctor"), 1);

    // A picture that does not exist is never drawn, and says so in the log.
    auto* missing = new ImageChar(0, 1.0f, 100);
    missing->AddRef();
    // A missing file is accepted here and fails only in loading, which also logs the first error
    // in Japanese.
    ASSERT_TRUE(missing->LoadFile(u"nothing"));
    EXPECT_FALSE(missing->WaitLoaded(10000));
    Add(missing, u"BGS1", 1000);
    missing->Release();
    Frame(30);
    EXPECT_FALSE(missing->IsActive(30));
    EXPECT_EQ(target.PixelAt(400, 200), kBlack);
    // English is switched on before the refused name so its error comes out in English.
    services.engine.english = true;
    auto* outside = new ImageChar(0, 1.0f, 100);
    outside->AddRef();
    ASSERT_TRUE(outside->LoadFile(u"../bg"));  // data names never leave the game folder
    EXPECT_FALSE(outside->WaitLoaded(10000));
    outside->Release();
    const auto errors = lines.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], u"ファイル「nothing.png」を開くことができません。");
    EXPECT_EQ(errors[1], u"The file name ../bg.png is refused: a name in the game's data may not start at the root "
                         u"or contain \"..\".");
    // A null name is refused outright by LoadFile.
    IFaceHolder<ImageChar> unnamed(new ImageChar(0, 1, 1));
    EXPECT_FALSE(unnamed->LoadFile(nullptr));
}

TEST_F(DrawTest, BlendModesOverABackground) {
    const uint32_t under = 0xFF2050A0u, over = 0xFFC0A080u;
    const struct {
        int mode;
        uint32_t expected;
    } cases[] = {
        {FILM::kBlendNormal, over},
        {FILM::kBlendMultiply, Channelwise(over, under, [](int s, int d) { return s * d / 255; })},
        {FILM::kBlendAdd, Channelwise(over, under, [](int s, int d) { return s + d; })},
        {FILM::kBlendAddRevSubtractAlpha, Channelwise(over, under, [](int s, int d) { return s + d; })},
    };
    // Both objects share the name Z, so only priority puts the 100 x 100 top square above the full
    // background.
    AddMono(u"Z", under, 1);
    Mono* top = AddMono(u"Z", over, 2, 0, 1000, 100, 100);
    for (const auto& c : cases) {
        top->SetBlendMode(c.mode);
        Frame(0);
        EXPECT_TRUE(Near(target.PixelAt(50, 50), c.expected))
            << "mode " << c.mode << std::hex << " got " << target.PixelAt(50, 50) << " want " << c.expected;
        // Outside the top square the background shows unchanged in every mode.
        EXPECT_EQ(target.PixelAt(150, 50), under);
    }
}

TEST_F(DrawTest, BlackFadeInOverAPictureFromOpaqueThroughHalfToClear) {
    files.Write("bg.png", objtest::MakePng(800, 452, Pattern));
    LoadPicture(u"bg");
    // "[BlackFade]" with "IN" from frame 0 to 24.
    auto* fade = new Mono(0, 1.0f, 24);
    fade->SetSize(800, 450);
    fade->SetSourceRect(0, 1, 800, 449);
    fade->SetColor(0xFF000000u);
    // Fades from opaque at frame 0 to clear at frame 24.
    fade->FadeAlpha(0, 24, 1);
    Add(fade, u"Z", 7500);

    Frame(0);
    EXPECT_EQ(Mismatches([](int, int) { return kBlack; }), 0);
    Frame(12);  // alpha 255 - 12 x 255 / 24 = 128
    EXPECT_EQ(fade->GetColor(), 0x80000000u);
    int off = 0;
    // Sampled every 7th row and 5th column; black at alpha 128 leaves each picture channel at
    // 127/255 of its value.
    for (int y = 0; y < 450; y += 7)
        for (int x = 0; x < 800; x += 5)
            off += !Near(target.PixelAt(x, y), Channelwise(Pattern(x, y + 1), 0, [](int s, int) { return s * 127 / 255; }));
    EXPECT_EQ(off, 0);
    Frame(23);
    // At frame 23 alpha is 255 - 23 x 255 / 24 = 255 - 244 = 11.
    EXPECT_EQ(fade->GetColor() >> 24, 255u - 23u * 255u / 24u);
    // At its end frame the fade leaves; the picture shows as it is.
    Frame(24);
    EXPECT_EQ(Mismatches([](int x, int y) { return Pattern(x, y + 1); }), 0);
}

TEST_F(DrawTest, PrioritiesAndNamesDecideWhatIsOnTop) {
    // BGS2 and BGS10 share priority 1000, so only their names settle which is drawn last.
    AddMono(u"BGS2", 0xFF0000FFu, 1000, 0, 1000, 300, 300);
    AddMono(u"BGS10", 0xFF00FF00u, 1000, 0, 1000, 200, 200);  // drawn before BGS2
    AddMono(u"Z", 0xFFFF0000u, 7500, 0, 1000, 100, 100);
    AddMono(u"A", 0xFFFFFFFFu, 0, 0, 1000, 400, 400);  // lowest priority, under all
    Frame(0);
    // Z at priority 7500 covers the other three in its 100 x 100 corner.
    EXPECT_EQ(target.PixelAt(50, 50), 0xFFFF0000u);
    EXPECT_EQ(target.PixelAt(150, 150), 0xFF0000FFu) << "BGS2 over BGS10 at equal priority";
    EXPECT_EQ(target.PixelAt(250, 250), 0xFF0000FFu);
    EXPECT_EQ(target.PixelAt(350, 350), 0xFFFFFFFFu);
    // Beyond all four squares the target stays black.
    EXPECT_EQ(target.PixelAt(450, 450), kBlack);
}

TEST_F(DrawTest, FadesDrawNothingUntilSizedAndCoverTheLetterboxInWideFullScreen) {
    // A fade without a size draws nothing, and LoadFile accepts any name for it.
    auto* unsized = new Mono(0, 1.0f, 100);
    unsized->SetColor(0xFFFFFFFFu);
    EXPECT_TRUE(unsized->LoadFile(u"anything"));
    Add(unsized, u"Z", 7500);
    Frame(0);
    EXPECT_EQ(target.PixelAt(10, 10), kBlack);
    unsized->SetSize(10, 10);
    Frame(1);
    EXPECT_EQ(target.PixelAt(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(target.PixelAt(10, 10), kBlack);

    // Full screen with display type 1; the same 10 x 10 fade is then expected to fill every pixel
    // of the screen, letterbox included.
    ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
    if (DX9GraphicBase::GetDisplayType() != 1) DX9GraphicBase::ToggleDisplayType();
    ASSERT_EQ(DX9GraphicBase::IsFullScreen(), 1);
    ASSERT_EQ(DX9GraphicBase::GetDisplayType(), 1);
    Frame(2);
    const int w = DX9GraphicBase::GetScreenWidth(), h = DX9GraphicBase::GetScreenHeight();
    // Keeps the check inside the target that PixelAt reads.
    ASSERT_LE(h, target.Height());
    EXPECT_EQ(Mismatches([](int, int) { return 0xFFFFFFFFu; }, w, h), 0);
}

}  // namespace
