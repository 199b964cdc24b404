// Movie objects: frames of the layer's clock drawn through the device, play once
// or loop, pause, seek, end, device loss, missing files; device-format ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GameEngine/film/objects/Movie.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "GameEngine/film/objects/PixelFormatId.h"
#include "ObjectTestSupport.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/movie/LoaderHarness.h"
#include "tests/platform/video/MovieFixture.h"

namespace {

using FILMOBJ::Movie;

constexpr int kSize = 32;
constexpr int kFrames = 12;  // half a second at 24 a second

// The fixture frame on show at layer frame e of a movie that started at 0. The
// fixture has the clock's 24 frames a second, so it is frame e of its pass
// (the last once a play-once movie has ended), though the file, which keeps
// whole milliseconds, puts some frames a little after their clock frame.
int ExpectedIndex(uint32_t e, bool loop) {
    return static_cast<int>(loop ? e % kFrames : std::min<uint32_t>(e, kFrames - 1));
}

// A movie whose loader tells when its thread has gone idle.
class ObservedMovie final : public Movie {
public:
    using Movie::Movie;
    ObservedLoader* loader = nullptr;

protected:
    std::unique_ptr<wmvLoader> NewLoader(const std::u16string& path, uint32_t format) override {
        auto l = std::make_unique<ObservedLoader>(path, format);
        loader = l.get();
        return l;
    }
};

class MovieObjectTest : public GraphicBaseTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start());
        moviefixture::MovieRecipe recipe;
        recipe.width = recipe.height = kSize;
        recipe.frames = 12;
        std::string error;
        auto bytes = moviefixture::WriteMovie(recipe, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        world.Add(u"Movie00/op.wmv", bytes);
        table = std::make_unique<FILM::ObjectTable>();
        DX9GraphicBase::RegisterModule(table->GetDrawList(), 0);
    }
    void TearDown() override {
        DX9GraphicBase::UnregisterModule(table->GetDrawList());
        table.reset();
        GraphicBaseTest::TearDown();
    }

    // A movie as "[PlayMovie]" makes one: sized first, then loaded.
    ObservedMovie* Play(const char16_t* name, uint32_t start, uint32_t end, int loop) {
        auto* m = new ObservedMovie(start, 1.0f, end);
        m->AddRef();
        m->SetSize(kSize, kSize);
        m->SetSourceRect(0, 1, kSize, kSize + 1);
        m->SetLoop(loop);
        m->SetPriority(1000);
        loaded = m->LoadFile(name);
        m->SetOrigin(-0.5f, -0.5f, 1.0f);
        table->Add(u"BGS1", m);
        m->Release();
        movie = m;
        // Let the loader open and fill its queue first.
        if (loaded && m->loader) {
            m->loader->GetDuration();
            if (!m->loader->IsOpenFailed()) {
                EXPECT_TRUE(m->loader->WaitIdle(0));
            }
        }
        return m;
    }
    // One frame of the layer; a movie that selected a frame is then given time to
    // answer the clock and fill its queue again.
    void Frame(uint32_t f) {
        const bool selects = movie && movie->loader && !movie->IsPausedFlag() && movie->IsActive(f) &&
                             !movie->loader->IsOpenFailed() && movie->IsLoaded();
        const int before = selects ? movie->loader->Idles() : 0;
        table->SetUserValue(f);
        table->AnimateAll(f);
        table->RemoveFinished(f, 1);
        if (table->Count() == 0) movie = nullptr;
        table->BuildDrawList(f);
        ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
        if (selects && movie) {
            EXPECT_TRUE(movie->loader->WaitIdle(before)) << f;
        }
    }
    int FrameShown(uint32_t f) {
        Frame(f);
        return ShownIndex();
    }
    // The fixture frame shown: its index from the grey of the top half.
    int ShownIndex() {
        const uint32_t px = target.PixelAt(kSize / 2, kSize / 4);
        const int r = int(px >> 16 & 255);
        return moviefixture::IndexFromLevel(16 + r * 219 / 255);
    }
    bool BottomIsRed() {
        const uint32_t px = target.PixelAt(kSize / 2, kSize * 3 / 4);
        return (px >> 16 & 255) > 200 && (px >> 8 & 255) < 60;
    }

    objtest::ScopedServices services;
    MovieWorld world;
    std::unique_ptr<FILM::ObjectTable> table;
    bool loaded = false;
    ObservedMovie* movie = nullptr;
};

TEST_F(MovieObjectTest, PlaysOnceInTimeWithTheLayersClockAndKeepsTheLastFrame) {
    objtest::CapturedLines lines;
    Movie* m = Play(u"Movie00/op", 10, 40, 0);
    ASSERT_TRUE(loaded);
    m->Seek(20);  // before it plays: nothing
    Frame(5);
    EXPECT_FALSE(m->IsPlaying());
    EXPECT_EQ(target.PixelAt(kSize / 2, kSize / 4), 0xFF000000u);
    for (uint32_t f = 10; f <= 30; ++f) {
        EXPECT_EQ(FrameShown(f), ExpectedIndex(f - 10, false)) << f;
        EXPECT_TRUE(m->IsFrameReady());
        EXPECT_TRUE(BottomIsRed()) << "upright, rows 1 to height";
    }
    EXPECT_EQ(ShownIndex(), 11) << "played once: the last frame stays";
    Frame(40);
    EXPECT_EQ(table->Count(), 0u);
    const auto traces = lines.Traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), u"40:Erase_Movie"), 1);
}

TEST_F(MovieObjectTest, LoopsUntilItsEndPausesOnItsFrameAndSeeks) {
    ObservedMovie* m = Play(u"Movie00/op", 0, 100, 1);
    for (uint32_t f = 0; f <= 15; ++f) EXPECT_EQ(FrameShown(f), ExpectedIndex(f, true)) << f;
    const int held = ShownIndex();
    EXPECT_EQ(held, 3) << "the second pass";

    ASSERT_TRUE(table->Pause(16));
    EXPECT_TRUE(m->IsPausedFlag());
    Frame(16);
    Frame(17);
    EXPECT_EQ(ShownIndex(), held) << "paused: the last frame stays on screen";
    ASSERT_TRUE(table->Resume(18));
    EXPECT_FALSE(m->Resume(18)) << "not paused any more";
    for (uint32_t f = 18; f <= 20; ++f) EXPECT_EQ(FrameShown(f), ExpectedIndex(f, true)) << f;

    // The layer's clock jumps ahead: the movie follows it.
    const int before = m->loader->Idles();
    m->Seek(53);
    ASSERT_TRUE(m->loader->WaitIdle(before));
    EXPECT_EQ(FrameShown(53), ExpectedIndex(53, true));
}

TEST_F(MovieObjectTest, DeviceLossDropsTheFrameAndTheResetUploadsItAgain) {
    Movie* m = Play(u"Movie00/op", 0, 100, 0);
    ASSERT_EQ(FrameShown(4), ExpectedIndex(4, false));
    ASSERT_TRUE(m->IsFrameReady());
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    GfxSimulateDeviceLoss(device, true);
    DX9GraphicBase::RenderFrame();
    ASSERT_TRUE(DX9GraphicBase::IsDeviceLost());
    GfxSimulateDeviceLoss(device, false);
    ASSERT_EQ(DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen()), 1);
    EXPECT_TRUE(m->IsFrameReady()) << "the reset uploads the current frame again";
    ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_EQ(ShownIndex(), ExpectedIndex(4, false));
    EXPECT_EQ(FrameShown(6), ExpectedIndex(6, false));
}

TEST_F(MovieObjectTest, AMovieThatDoesNotOpenIsActiveInItsWindowButDrawsNothing) {
    Movie* m = Play(u"Movie00/none", 0, 10, 0);
    Frame(1);
    Frame(2);
    EXPECT_FALSE(m->IsLoaded());
    EXPECT_TRUE(m->IsActive(3));
    EXPECT_FALSE(m->IsActive(11));
    EXPECT_EQ(target.PixelAt(kSize / 2, kSize / 4), 0xFF000000u);

    objtest::CapturedLines lines;
    services.engine.english = true;
    IFaceHolder<Movie> outside(new Movie(0, 1.0f, 10));
    EXPECT_FALSE(outside->LoadFile(u"../op"));
    EXPECT_FALSE(outside->LoadFile(nullptr));
    EXPECT_EQ(lines.Errors(), (std::vector<std::u16string>{u"The file name ../op.wmv is refused: a name in the "
                                                           u"game's data may not start at the root or contain \"..\"."}));
}

TEST(PixelFormatId, DeviceFormatsToIds) {
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtA8R8G8B8), 0x208888u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtX8R8G8B8), 0x200888u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtR5G6B5), 0x100565u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtYUY2), 0x1000001u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtUYVY), 0x1000000u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtA4R4G4B4), 0u);
    EXPECT_EQ(PixelFormatIdFromD3D(kGfxFmtUnknown), 0u);
}

}  // namespace
