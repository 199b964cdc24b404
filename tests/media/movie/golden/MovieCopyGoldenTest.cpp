// A decoded frame lands upright in textures and, through a YUV surface and the
// device's stretch, in render textures, with the colours the movie was made of.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GameEngine/media/graphics/DX9RenderTexture.h"
#include "GameEngine/media/graphics/DX9Surface.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/movie/LoaderHarness.h"
#include "tests/platform/video/MovieFixture.h"

namespace {

// The fixture movie's frame size in pixels; the reader test expects the same 32-pixel width.
constexpr uint32_t kW = 32, kH = 32;
constexpr int kShownFrame = 3;  // on show at engine frame 3

// Maps device formats to the engine's pixel-format ids for creating targets. Any format not
// listed, X8R8G8B8 included, maps to X8R8G8B8.
int32_t PixelFormatId(GfxFormat f) {
    switch (f) {
        case kGfxFmtA8R8G8B8: return kPixelFormatA8R8G8B8;
        case kGfxFmtR5G6B5: return kPixelFormatR5G6B5;
        case kGfxFmtYUY2: return kPixelFormatYUY2;
        case kGfxFmtUYVY: return kPixelFormatUYVY;
        default: return kPixelFormatX8R8G8B8;
    }
}

uint32_t BytesPerPixel(GfxFormat f) { return (f == kGfxFmtX8R8G8B8 || f == kGfxFmtA8R8G8B8) ? 4 : 2; }

// Creates an engine graphic object and runs its Create with the given arguments, recording a test
// failure if Create returns false. The holder is returned either way.
template <class T, class... Args>
IFaceHolder<T> Make(Args... args) {
    IFaceHolder<T> p;
    p.Attach(new T());
    p->AddRef();
    EXPECT_TRUE(p->Create(args...));
    return p;
}

// The device surface behind a texture or render texture.
IFaceHolder<IGfxSurface> LevelOf(IGfxTexture* texture) {
    // Takes over the reference that GetD3DTexture added and releases it on return. A null texture
    // gives an empty holder.
    IFaceHolder<IGfxTexture> held;
    held.Attach(texture);
    IFaceHolder<IGfxSurface> level;
    if (held) held->GetSurfaceLevel(0, level.Address());
    return level;
}

struct Rgb {
    int r, g, b;
};

// Reads a pixel of a 32-bit or 5-6-5 surface (render targets through a copy).
class Readback {
public:
    // Render targets are first copied with GetRenderTargetData into a system-memory surface of the
    // same size and format; other surfaces are locked read-only as they are. The whole pitch times
    // height is copied out, so the surface is unlocked before At reads anything.
    Readback(IGfxDevice* device, IGfxSurface* surface) {
        surface->GetDesc(&m_desc);
        IFaceHolder<IGfxSurface> copy;
        if (m_desc.usage & kGfxUsageRenderTarget) {
            device->CreateOffscreenPlainSurface(m_desc.width, m_desc.height, m_desc.format, kGfxPoolSystemMem,
                                                copy.Address());
            EXPECT_EQ(kGfxOk, device->GetRenderTargetData(surface, copy.Get()));
            surface = copy.Get();
        }
        GfxLockedRect lr;
        EXPECT_EQ(kGfxOk, surface->LockRect(&lr, nullptr, kGfxLockReadOnly));
        m_pitch = uint32_t(lr.pitch);
        m_bytes.assign(static_cast<uint8_t*>(lr.bits), static_cast<uint8_t*>(lr.bits) + m_pitch * m_desc.height);
        surface->UnlockRect();
    }
    Rgb At(uint32_t x, uint32_t y) const {
        const uint8_t* p = m_bytes.data() + y * m_pitch + x * BytesPerPixel(m_desc.format);
        // A 32-bit pixel is stored blue, green, red in memory, so red is byte 2.
        if (BytesPerPixel(m_desc.format) == 4) return Rgb{p[2], p[1], p[0]};
        unsigned v = p[0] | (p[1] << 8);
        // Widens the 5-6-5 fields to 0..255. Pure red, 0xF800, gives r = 31 * 255 / 31 = 255 with
        // g and b at 0.
        return Rgb{int((v >> 11) & 31) * 255 / 31, int((v >> 5) & 63) * 255 / 63, int(v & 31) * 255 / 31};
    }

private:
    GfxSurfaceDesc m_desc;
    uint32_t m_pitch = 0;
    std::vector<uint8_t> m_bytes;
};

void ExpectGrey(const Rgb& c, int level) {
    // The expected channel for grey luma level L is lround(1.164 * (L - 16)). For example, level
    // 128 gives lround(1.164 * 112) = 130, and each channel may differ from that by up to 9.
    const int want = int(std::lround(1.164 * (level - 16)));
    EXPECT_NEAR(want, c.r, 9);
    EXPECT_NEAR(want, c.g, 9);
    EXPECT_NEAR(want, c.b, 9);
}

void ExpectRed(const Rgb& c) {
    // Loose bounds, so a strongly red pixel passes in every target format checked here.
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 45);
    EXPECT_LT(c.b, 45);
}

struct CopyCase {
    const char* name;
    GfxFormat movieFormat;  // the device format the loader decodes for
    bool throughSurface;
    uint32_t extraRows;  // 2: the engine's movie targets (height + 2)
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class MovieCopyTest : public GraphicBaseTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    // The movie is installed before the graphics start, so every loader made in a test can open
    // it. device is the one the started engine graphics use.
    void SetUp() override {
        world.Add(u"movie.wmv", moviefixture::WriteMovie(moviefixture::MovieRecipe{}));
        ASSERT_TRUE(Start());
        device = DX9GraphicBase::GetDevice();
        ASSERT_TRUE(device);
    }

    // A loader with frame kShownFrame current.
    std::unique_ptr<ObservedLoader> LoaderOnFrame(GfxFormat format) {
        // SetLoop(1) plays the movie once. Waiting for the first idle means the queue is full
        // before SelectFrame, so frame kShownFrame is there and its time matches the fixture's.
        auto loader = std::make_unique<ObservedLoader>(u"movie.wmv", format);
        loader->SetLoop(1);
        int before = loader->Idles();
        EXPECT_TRUE(loader->Start(false));
        EXPECT_GT(loader->GetDuration(), 0);
        EXPECT_TRUE(loader->WaitIdle(before));
        EXPECT_TRUE(loader->SelectFrame(kShownFrame));
        EXPECT_EQ(FixtureFrameTime(kShownFrame), loader->CurrentFrameTime());
        return loader;
    }

    MovieWorld world;
    IGfxDevice* device = nullptr;
};

}  // namespace

TEST_P(MovieCopyTest, FrameIsUprightWithItsColours) {
    const CopyCase c = GetParam();
    auto loader = LoaderOnFrame(c.movieFormat);
    // Targets are kH + extraRows tall. With 2 spare rows the frame is expected on rows 1..kH, with
    // rows 0 and kH + 1 repeating its edges.
    const uint32_t rows = kH + c.extraRows;
    IFaceHolder<IGfxSurface> result;
    if (c.throughSurface) {
        // On the YUV path the loader decodes into a surface of the movie's format and then fills a
        // render texture from it. The other path decodes straight into a texture of that format.
        auto yuv = Make<DX9Surface>(int32_t(kW), int32_t(rows), PixelFormatId(c.movieFormat), 1);
        auto target = Make<DX9RenderTexture>(int32_t(kW), int32_t(rows), 1);
        ASSERT_TRUE(loader->UpdateRenderTexture(target.Get(), yuv.Get()));
        result.Attach(target->GetD3DSurface());
    } else {
        auto texture = Make<DX9Texture>(int32_t(kW), int32_t(rows), PixelFormatId(c.movieFormat), 1);
        ASSERT_TRUE(loader->UpdateTexture(texture.Get()));
        result = LevelOf(texture->GetD3DTexture());
    }
    ASSERT_TRUE(result);
    Readback pixels(device, result.Get());
    // With two spare rows the frame starts one row down. The checks sit on both edge columns and
    // on rows just inside each half of the frame, expecting grey in the top half and red in the
    // bottom half. Rows kH / 2 - 1 and kH / 2 + 1 are checked; row kH / 2 itself is skipped.
    const uint32_t top = c.extraRows == 2 ? 1 : 0;
    const int level = moviefixture::FrameLevel(kShownFrame);
    for (uint32_t x : {0u, kW - 1}) {
        SCOPED_TRACE(x);
        ExpectGrey(pixels.At(x, top), level);
        ExpectGrey(pixels.At(x, top + kH / 2 - 1), level);
        ExpectRed(pixels.At(x, top + kH / 2 + 1));
        ExpectRed(pixels.At(x, top + kH - 1));
        // Only targets with two spare rows have rows 0 and kH + 1 to check.
        if (top == 1) {
            ExpectGrey(pixels.At(x, 0), level);  // the spare rows repeat the edges
            ExpectRed(pixels.At(x, kH + 1));
        }
    }
}

// The last argument names each instance after its case, so a test reads, for example,
// Targets/MovieCopyTest.FrameIsUprightWithItsColours/Yuy2Surface.
INSTANTIATE_TEST_SUITE_P(
    Targets, MovieCopyTest,
    ::testing::Values(CopyCase{"Rgb32Texture", kGfxFmtX8R8G8B8, false, 2},
                      CopyCase{"Rgb32TextureOfMovieHeight", kGfxFmtX8R8G8B8, false, 0},
                      CopyCase{"AlphaDisplayTexture", kGfxFmtA8R8G8B8, false, 2},
                      CopyCase{"Rgb565Texture", kGfxFmtR5G6B5, false, 2},
                      CopyCase{"Yuy2Surface", kGfxFmtYUY2, true, 2},
                      CopyCase{"UyvySurface", kGfxFmtUYVY, true, 2},
                      CopyCase{"Yuy2SurfaceOfMovieHeight", kGfxFmtYUY2, true, 0}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(MovieCopyTest, SmallerTargetsGetWhatFits) {
    auto loader = LoaderOnFrame(kGfxFmtX8R8G8B8);
    // A 16x8 texture is smaller than the 32x32 frame on both sides. It gets only the top-left
    // part, which lies in the grey top half, so both corners checked read grey.
    auto small = Make<DX9Texture>(16, 8, kPixelFormatX8R8G8B8, 1);
    ASSERT_TRUE(loader->UpdateTexture(small.Get()));
    Readback pixels(device, LevelOf(small->GetD3DTexture()).Get());
    ExpectGrey(pixels.At(0, 0), moviefixture::FrameLevel(kShownFrame));
    ExpectGrey(pixels.At(15, 7), moviefixture::FrameLevel(kShownFrame));

    // The YUV path stretches only what both sides hold.
    auto yuv = Make<DX9Surface>(20, 40, kPixelFormatYUY2, 1);
    // The YUV surface is 20x40 and the render texture 16x20. The checks expect grey at row 1 and
    // red at the render texture's last corner, (15, 19).
    auto target = Make<DX9RenderTexture>(16, 20, 1);
    auto yuvLoader = LoaderOnFrame(kGfxFmtYUY2);
    ASSERT_TRUE(yuvLoader->UpdateRenderTexture(target.Get(), yuv.Get()));
    IFaceHolder<IGfxSurface> out;
    out.Attach(target->GetD3DSurface());
    Readback rt(device, out.Get());
    ExpectGrey(rt.At(0, 1), moviefixture::FrameLevel(kShownFrame));
    ExpectRed(rt.At(15, 19));
}

TEST_F(MovieCopyTest, NothingToCopyWithoutTargetsOrBeforeAFrame) {
    auto loader = std::make_unique<ObservedLoader>(u"movie.wmv", kGfxFmtX8R8G8B8);
    // Before Start, UpdateTexture answers false.
    EXPECT_FALSE(loader->UpdateTexture(nullptr));  // not started
    loader->SetLoop(1);
    loader->Start(false);
    // Called only to wait; its result is not checked.
    loader->GetDuration();
    auto texture = Make<DX9Texture>(int32_t(kW), int32_t(kH + 2), kPixelFormatX8R8G8B8, 1);
    // A started loader with no selected frame has nothing to copy, even into a valid texture.
    EXPECT_FALSE(loader->UpdateTexture(texture.Get())) << "no frame selected yet";
    EXPECT_TRUE(loader->SelectFrame(0));
    // With a frame selected, null targets still answer false, and only the real texture succeeds.
    EXPECT_FALSE(loader->UpdateTexture(nullptr));
    EXPECT_FALSE(loader->UpdateRenderTexture(nullptr, nullptr));
    EXPECT_TRUE(loader->UpdateTexture(texture.Get()));
}
