// Textures, surfaces and render textures on the graphic base's device.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GameEngine/media/graphics/DX9RenderTexture.h"
#include "GameEngine/media/graphics/DX9Surface.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "GameEngine/media/graphics/PixelRegions.h"
#include "common/IFaceHolder.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/graphics/PictureFixtures.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

namespace {

class ResourceTest : public GraphicBaseTest {
protected:
    // Starts on a 1920 x 1080 desktop whose power-of-two and YUV texture flags each test picks.
    void StartWith(bool pow2, bool yuvTextures = true) {
        GfxDisplayConfig d = GfxDisplayConfig::ForDesktop(1920, 1080);
        d.pow2Only = pow2;
        d.yuvTextures = yuvTextures;
        ASSERT_TRUE(Start(GraphicsIni(), d));
    }
    // Reads one texel through a lock of the whole texture.
    static uint32_t TexelAt(ITexture* t, int x, int y) {
        void* bits;
        uint32_t rowBytes, rows, pitch;
        EXPECT_EQ(t->Lock(nullptr, &bits, &rowBytes, &rows, &pitch), 1);
        uint32_t p;
        // The offset is y rows of pitch bytes plus x texels of 4 bytes, so this reads 32-bit
        // texels only; memcpy avoids reading a uint32_t through a possibly unaligned byte pointer.
        std::memcpy(&p, static_cast<uint8_t*>(bits) + size_t(y) * pitch + size_t(x) * 4, 4);
        t->Unlock();
        return p;
    }
};

TEST_F(ResourceTest, RenderTextureSizesFollowPowerOfTwoCaps) {
    for (bool pow2 : {true, false}) {
        SCOPED_TRACE(pow2);
        StartWith(pow2);
        IFaceHolder<IRenderTexture> rt(new DX9RenderTexture());
        // Before Create there is no texture: width is -1 and any U coordinate is 0.
        EXPECT_EQ(rt->GetWidth(), -1);
        EXPECT_EQ(rt->GetU(800.0f), 0.0f);
        ASSERT_EQ(rt->Create(800, 600, 1), 1);
        // With power-of-two caps, 800 and 600 both round up to 1024, and GetU(800) gives 800 /
        // 1024 = 0.78125; without them the sizes stay and U is 1.
        EXPECT_EQ(rt->GetWidth(), pow2 ? 1024 : 800);
        EXPECT_EQ(rt->GetHeight(), pow2 ? 1024 : 600);
        EXPECT_FLOAT_EQ(rt->GetU(800.0f), pow2 ? 0.78125f : 1.0f);
        IFaceHolder<IRenderTexture> tiny(new DX9RenderTexture());
        ASSERT_EQ(tiny->Create(1, 1, 1), 1);
        // A 1 x 1 request becomes 2 wide under power-of-two caps.
        EXPECT_EQ(tiny->GetWidth(), pow2 ? 2 : 1);
        // Restore only re-creates an invalidated texture.
        EXPECT_EQ(rt->Restore(), 0);
        EXPECT_EQ(rt->Invalidate(), 1);
        EXPECT_EQ(rt->GetD3DTexture(), nullptr);
        EXPECT_EQ(rt->Restore(), 1);
        IGfxSurface* s = rt->GetD3DSurface();
        ASSERT_NE(s, nullptr);
        // The surface is handed out with a reference that the caller releases.
        s->Release();
    }
}

TEST_F(ResourceTest, YuvTextureWidthIsEvenAndLocksAlign) {
    StartWith(false);
    IFaceHolder<ITexture> t(new DX9Texture());
    // With 0 as the last argument the size and format are kept but no texture is made, so width
    // stays -1 and Restore has nothing to rebuild.
    ASSERT_EQ(t->Create(801, 600, kPixelFormatYUY2, 0), 1);
    EXPECT_EQ(t->GetWidth(), -1) << "not created yet";
    EXPECT_EQ(t->GetU(801.0f), 0.0f);
    ASSERT_EQ(t->Restore(), 0) << "an empty texture is not re-created";
    ASSERT_EQ(t->Create(801, 600, kPixelFormatYUY2, 1), 1);
    // YUY2 stores pixels in pairs, so an odd width of 801 rounds up to 802 and U for 801 becomes
    // 801 / 802.
    EXPECT_EQ(t->GetWidth(), 802);
    EXPECT_FLOAT_EQ(t->GetU(801.0f), 801.0f / 802.0f);

    GfxRect r{3, 0, 8, 2};
    void* bits;
    uint32_t rowBytes, rows, pitch;
    ASSERT_EQ(t->Lock(&r, &bits, &rowBytes, &rows, &pitch), 1);
    // Left 3 moves down to the even column 2, so the lock spans columns 2 to 8: 6 pixels of 2
    // bytes give 12 row bytes.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(rowBytes, 12u);
    EXPECT_EQ(rows, 2u);
    // A second lock is refused while the first is held, and a second unlock after it fails too.
    EXPECT_EQ(t->Lock(&r, &bits, &rowBytes, &rows, &pitch), 0) << "second lock";
    EXPECT_EQ(t->Unlock(), 1);
    EXPECT_EQ(t->Unlock(), 0);

    GfxRect past{790, 590, 5000, 5000};
    ASSERT_EQ(t->Lock(&past, &bits, &rowBytes, &rows, &pitch), 1);
    // Right and bottom are clipped to 802 and 600, leaving 600 - 590 = 10 rows.
    EXPECT_EQ(past.right, 802);
    EXPECT_EQ(rows, 10u);
    t->Unlock();
    // A region that clips to nothing cannot be locked.
    GfxRect outside{900, 0, 950, 10};
    // Column 900 lies past the 802-pixel width, so nothing remains after clipping.
    EXPECT_EQ(t->Lock(&outside, &bits, &rowBytes, &rows, &pitch), 0);
    EXPECT_EQ(t->Unlock(), 0);
}

TEST_F(ResourceTest, CreationLimitsAndFormats) {
    StartWith(false);
    // With the cap at 1024, a width of 1025 is one texel too wide.
    GetTextureCaps().maxWidth = 1024;
    IFaceHolder<ITexture> t(new DX9Texture());
    EXPECT_EQ(t->Create(1025, 16, kPixelFormatA8R8G8B8, 1), 0);
    EXPECT_EQ(t->GetD3DTexture(), nullptr);
    EXPECT_EQ(t->Create(16, 16, kPixelFormatA4R4G4B4, 1), 0);
    EXPECT_EQ(t->Create(0, 16, kPixelFormatA8R8G8B8, 1), 0);
    EXPECT_EQ(t->CreateFromFrameBuffer(nullptr, 1), 0);
    IFaceHolder<IFBuffer> empty(new FrameBuffer());
    EXPECT_EQ(t->CreateFromFrameBuffer(empty.Get(), 1), 0);
    // No creation above succeeded, so there is no source for Update to copy from.
    EXPECT_EQ(t->Update(nullptr), 0);
}

// A creation that fails on a live texture or surface leaves no Direct3D object:
// never the old storage under the new format (a refused YUY2 texture after an
// A8R8G8B8 one would lock 32-byte rows on 64-byte rows).
// A texture or surface without storage: nothing to hand out or lock, and no
// source kept to restore it from.
template <class Resource, class Native>
void ExpectNoStorage(Resource* r, Native* native) {
    // The caller fetches native through GetD3DTexture or GetD3DSurface before the check.
    EXPECT_EQ(native, nullptr);
    EXPECT_EQ(r->GetWidth(), -1);
    void* bits;
    uint32_t rowBytes, rows, pitch;
    EXPECT_EQ(r->Lock(nullptr, &bits, &rowBytes, &rows, &pitch), 0);
    EXPECT_EQ(r->Restore(), 0);
}

template <class Resource>
struct FailingCreation {
    const char* what;
    std::function<int32_t(Resource*)> create;
};

TEST_F(ResourceTest, AFailedCreationLeavesNoStorage) {
    StartWith(false);
    GetTextureCaps().maxWidth = 1024;
    IFaceHolder<IFBuffer> empty(new FrameBuffer());
    const FailingCreation<ITexture> textures[] = {
        {"too wide in another format", [](ITexture* t) { return t->Create(2000, 16, kPixelFormatYUY2, 1); }},
        {"too wide, not created now", [](ITexture* t) { return t->Create(2000, 16, kPixelFormatA8R8G8B8, 0); }},
        {"unknown format", [](ITexture* t) { return t->Create(16, 16, kPixelFormatA4R4G4B4, 1); }},
        {"no width", [](ITexture* t) { return t->Create(0, 16, kPixelFormatA8R8G8B8, 1); }},
        {"null frame buffer", [](ITexture* t) { return t->CreateFromFrameBuffer(nullptr, 1); }},
        {"empty frame buffer", [&](ITexture* t) { return t->CreateFromFrameBuffer(empty.Get(), 1); }},
    };
    for (const auto& c : textures) {
        SCOPED_TRACE(c.what);
        IFaceHolder<ITexture> t(new DX9Texture());
        // Each case starts from a live 16 x 16 texture, so the failed call must drop storage that
        // already exists.
        ASSERT_EQ(t->Create(16, 16, kPixelFormatA8R8G8B8, 1), 1);
        EXPECT_EQ(c.create(t.Get()), 0);
        ExpectNoStorage(t.Get(), t->GetD3DTexture());
    }
    const FailingCreation<ISurface> surfaces[] = {
        {"no width in another format", [](ISurface* s) { return s->Create(0, 16, kPixelFormatYUY2, 1); }},
        {"unknown format", [](ISurface* s) { return s->Create(16, 16, kPixelFormatA4R4G4B4, 1); }},
        {"null frame buffer", [](ISurface* s) { return s->CreateFromFrameBuffer(nullptr, 1); }},
        {"empty frame buffer", [&](ISurface* s) { return s->CreateFromFrameBuffer(empty.Get(), 1); }},
        {"null frame buffer attached", [](ISurface* s) { return s->AttachFrameBuffer(nullptr, nullptr); }},
    };
    for (const auto& c : surfaces) {
        SCOPED_TRACE(c.what);
        IFaceHolder<IFBuffer> fb(new FrameBuffer());
        ASSERT_EQ(fb->Create(16, 16, kPixelFormatA8R8G8B8), 1);
        IFaceHolder<ISurface> s(new DX9Surface());
        // Made with 0 as the last argument, so the surface keeps the frame buffer as its source;
        // the failed call must drop that source too, which ExpectNoStorage checks through Restore
        // returning 0.
        ASSERT_EQ(s->CreateFromFrameBuffer(fb.Get(), 0), 1);
        EXPECT_EQ(c.create(s.Get()), 0);
        ExpectNoStorage(s.Get(), s->GetD3DSurface());
    }
    // A render texture whose new size is refused, or that is not made at once,
    // keeps nothing of its old texture.
    for (int createNow : {1, 0}) {
        SCOPED_TRACE(createNow);
        IFaceHolder<IRenderTexture> rt(new DX9RenderTexture());
        ASSERT_EQ(rt->Create(16, 16, 1), 1);
        // With createNow 1, a width of 2000 is refused; with createNow 0, a size of 32 is accepted
        // but not built, so both leave no texture and width -1.
        EXPECT_EQ(rt->Create(createNow ? 2000 : 32, 16, createNow), createNow ? 0 : 1);
        EXPECT_EQ(rt->GetD3DTexture(), nullptr);
        EXPECT_EQ(rt->GetWidth(), -1);
    }
}

TEST_F(ResourceTest, UpdateClipsToTheSourceAndRestoreRefills) {
    StartWith(false);
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(640, 480, kPixelFormatA8R8G8B8), 1);
    auto fill = [&](uint32_t base) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint32_t v = base + uint32_t(y * 640 + x);
                // Each value is base plus the texel's row-major index, with rows stepped at 2560
                // bytes, 640 texels of 4 bytes.
                std::memcpy(static_cast<uint8_t*>(fb->GetBits()) + size_t(y) * 2560 + size_t(x) * 4, &v, 4);
            }
    };
    fill(0);
    IFaceHolder<ITexture> t(new DX9Texture());
    ASSERT_EQ(t->CreateFromFrameBuffer(fb.Get(), 1), 1);
    EXPECT_EQ(TexelAt(t.Get(), 639, 479), uint32_t(479 * 640 + 639));
    fill(1000000);
    GfxRect r{-5, -5, 10000, 10000};
    // Update clips the rectangle to the 640 x 480 source and writes the result back: left and top
    // rise to 0, right and bottom fall to 639 and 479.
    ASSERT_EQ(t->Update(&r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 639);
    EXPECT_EQ(r.bottom, 479);
    EXPECT_EQ(TexelAt(t.Get(), 0, 0), 1000000u);
    EXPECT_EQ(TexelAt(t.Get(), 639, 479), uint32_t(1000000 + 479 * 640 + 639));

    fill(2000000);
    // The third fill is never copied with Update; Restore rebuilds from the frame buffer's current
    // contents, so texel (5, 5) reads 2000000 + 3205.
    EXPECT_EQ(t->Invalidate(), 1);
    EXPECT_EQ(t->GetWidth(), -1);
    ASSERT_EQ(t->Restore(), 1);
    EXPECT_EQ(TexelAt(t.Get(), 5, 5), uint32_t(2000000 + 5 * 640 + 5));
}

TEST_F(ResourceTest, BottomUpPictureIsUprightInTheTexture) {
    StartWith(false);
    IFaceHolder<IFile> file(new MemoryFile(MakeBmp(2, 2, {1, 2, 3, 4})));  // bottom row (1, 2) first
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->LoadBMP(file.Get()), 1);
    IFaceHolder<ITexture> t(new DX9Texture());
    ASSERT_EQ(t->CreateFromFrameBuffer(fb.Get(), 1), 1);
    // The file stores the bottom row (1, 2) first, so an upright texture has 3 at top-left (0, 0)
    // and 2 at bottom-right (1, 1).
    EXPECT_EQ(TexelAt(t.Get(), 0, 0), 3u);
    EXPECT_EQ(TexelAt(t.Get(), 1, 1), 2u);
}

TEST_F(ResourceTest, SurfaceFallsBackToPowerOfTwoSizes) {
    StartWith(true);  // this device takes YUV surfaces only in power-of-two sizes
    IFaceHolder<ISurface> s(new DX9Surface());
    ASSERT_EQ(s->Create(801, 601, kPixelFormatYUY2, 1), 1);
    // 801 x 601 rounds up to the next power of two, 1024, on both sides.
    EXPECT_EQ(s->GetWidth(), 1024);
    EXPECT_EQ(s->GetHeight(), 1024);
    EXPECT_EQ(s->Restore(), 0) << "no source";
    // From a frame buffer: the surface keeps it and refills after invalidation.
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(4, 2, kPixelFormatYUY2), 1);
    // Both rows are filled with 0x51, including the padding up to the pitch.
    std::memset(fb->GetBits(), 0x51, size_t(fb->GetPitch()) * 2);
    IFaceHolder<ISurface> s2(new DX9Surface());
    ASSERT_EQ(s2->CreateFromFrameBuffer(fb.Get(), 0), 1);
    EXPECT_EQ(s2->Restore(), 0) << "already there";
    s2->Invalidate();
    ASSERT_EQ(s2->Restore(), 1);
    void* bits;
    uint32_t rowBytes, rows, pitch;
    ASSERT_EQ(s2->Lock(nullptr, &bits, &rowBytes, &rows, &pitch), 1);
    // Byte 7 is the last byte of the first row of 4 two-byte pixels, so it shows that Restore
    // copied the frame buffer back in.
    EXPECT_EQ(static_cast<uint8_t*>(bits)[7], 0x51);
    s2->Unlock();
}

TEST_F(ResourceTest, CopyRegionRefusesSourcesItCannotReadWhole) {
    // A surface of 4-byte pixels attached to a 2-byte frame buffer must not read
    // past the buffer's rows.
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(8, 2, kPixelFormatYUY2), 1);
    CopyRegion copy;
    // The frame buffer's rows hold 8 two-byte pixels, 16 bytes, but 8 pixels of A8R8G8B8 would
    // need 32, so that format is refused.
    EXPECT_FALSE(CalcCopyRegion(nullptr, fb.Get(), kGfxFmtA8R8G8B8, &copy));
    EXPECT_TRUE(CalcCopyRegion(nullptr, fb.Get(), kGfxFmtYUY2, &copy));
    EXPECT_EQ(copy.rowBytes, 16u);
    GfxRect r{3, 0, 4, 1};
    EXPECT_TRUE(CalcCopyRegion(&r, fb.Get(), kGfxFmtYUY2, &copy));
    // The region is widened at both ends, left 3 to 2 and right 4 to 5.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 5);
}

}  // namespace
