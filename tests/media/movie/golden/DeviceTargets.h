/*
 * Wraps software-device textures and surfaces in the engine's ITexture, ISurface and
 * IRenderTexture interfaces, so the loader's copy code can lock them. Each wrapper creates its
 * device object in its constructor and keeps level 0 of it. Lock goes through LockSurface, which
 * clips the requested region and reports its byte width, row count and pitch; Unlock releases that
 * level. Device builds the software system and a windowed device that the wrappers are created
 * from. Methods the copy does not use answer 0 or -1.
 */
#pragma once
// Textures, surfaces and render textures of the software device with just what
// the movie loader uses of them (lock with a clipped region, unlock, the device
// objects), for the copy tests.

#include <algorithm>

#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/SoftwareGfx.h"

namespace devicetargets {

// Only the two 32-bit formats count as 4 bytes; every other format, YUV ones included, counts as
// 2.
inline uint32_t BytesPerPixel(GfxFormat f) { return (f == kGfxFmtX8R8G8B8 || f == kGfxFmtA8R8G8B8) ? 4 : 2; }
inline bool IsYuv(GfxFormat f) { return f == kGfxFmtYUY2 || f == kGfxFmtUYVY; }

// Region lock of a surface: YUV regions start and end on pixel pairs, regions are
// clipped to the surface.
inline int32_t LockSurface(IGfxSurface* s, GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows,
                           uint32_t* pitch) {
    GfxSurfaceDesc d;
    // Returns 0 for a null surface or a failed description, and leaves the outputs unset.
    if (!s || GfxFailed(s->GetDesc(&d))) return 0;
    GfxRect r{0, 0, int32_t(d.width), int32_t(d.height)};
    if (region) {
        r = *region;
        // Left is rounded down and right up to an even column, so a region of 3..5 becomes 2..6
        // and a pixel pair is never split.
        if (IsYuv(d.format)) r.left &= ~1, r.right = (r.right + 1) & ~1;
        // Clipping runs after the rounding, so a rounded right edge that goes past the width is
        // pulled back to it.
        r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
        r.right = std::min(r.right, int32_t(d.width)), r.bottom = std::min(r.bottom, int32_t(d.height));
    }
    GfxLockedRect lr;
    if (GfxFailed(s->LockRect(&lr, &r, kGfxLockDiscard))) return 0;
    *bits = lr.bits;
    *rowBytes = uint32_t(r.right - r.left) * BytesPerPixel(d.format);
    *rows = uint32_t(r.bottom - r.top);
    *pitch = uint32_t(lr.pitch);
    return 1;
}

// Lock and unlock over one device surface, for both textures and surfaces.
template <class I>
class SurfaceBacked : public InterfaceBase<I> {
public:
    int32_t Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch) override {
        return LockSurface(m_level.Get(), region, bits, rowBytes, rows, pitch);
    }
    // Fails when the constructor got no surface level.
    int32_t Unlock() override { return m_level && GfxSucceeded(m_level->UnlockRect()); }
    int32_t Invalidate() override { return 1; }
    int32_t Restore() override { return 0; }
    int32_t Update(GfxRect*) override { return 0; }
    int32_t Create(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t CreateFromFrameBuffer(IFBuffer*, int32_t) override { return 0; }
    int32_t GetWidth() override { return -1; }
    int32_t GetHeight() override { return -1; }
    IGfxSurface* Level() { return m_level.Get(); }

protected:
    IFaceHolder<IGfxSurface> m_level;
};

class Texture final : public SurfaceBacked<ITexture> {
public:
    Texture(IGfxDevice* device, uint32_t w, uint32_t h, GfxFormat f) {
        // If creation fails, m_tex and m_level stay empty, and Lock and Unlock then report
        // failure.
        device->CreateTexture(w, h, 1, kGfxUsageDynamic, f, kGfxPoolDefault, m_tex.Address());
        if (m_tex) m_tex->GetSurfaceLevel(0, m_level.Address());
    }
    float GetU(float) override { return 0; }
    float GetV(float) override { return 0; }
    // Adds a reference that the caller must release; an empty texture gives null without adding
    // one.
    IGfxTexture* GetD3DTexture() override {
        if (m_tex) m_tex->AddRef();
        return m_tex.Get();
    }

private:
    IFaceHolder<IGfxTexture> m_tex;
};

class Surface final : public SurfaceBacked<ISurface> {
public:
    Surface(IGfxDevice* device, uint32_t w, uint32_t h, GfxFormat f) {
        device->CreateOffscreenPlainSurface(w, h, f, kGfxPoolDefault, m_level.Address());
    }
    int32_t AttachFrameBuffer(IFBuffer*, GfxRect*) override { return 0; }
    IGfxSurface* GetD3DSurface() override {
        if (m_level) m_level->AddRef();
        return m_level.Get();
    }
};

class RenderTexture final : public InterfaceBase<IRenderTexture> {
public:
    RenderTexture(IGfxDevice* device, uint32_t w, uint32_t h) {
        // Always X8R8G8B8, whatever format the movie is decoded in.
        device->CreateTexture(w, h, 1, kGfxUsageRenderTarget, kGfxFmtX8R8G8B8, kGfxPoolDefault, m_tex.Address());
        if (m_tex) m_tex->GetSurfaceLevel(0, m_level.Address());
    }
    float GetU(float) override { return 0; }
    float GetV(float) override { return 0; }
    int32_t GetWidth() override { return -1; }
    int32_t GetHeight() override { return -1; }
    int32_t Create(int32_t, int32_t, int32_t) override { return 0; }
    int32_t Invalidate() override { return 1; }
    int32_t Restore() override { return 0; }
    IGfxTexture* GetD3DTexture() override {
        if (m_tex) m_tex->AddRef();
        return m_tex.Get();
    }
    IGfxSurface* GetD3DSurface() override {
        if (m_level) m_level->AddRef();
        return m_level.Get();
    }

private:
    IFaceHolder<IGfxTexture> m_tex;
    IFaceHolder<IGfxSurface> m_level;
};

// A windowed software device with a memory present target.
struct Device {
    // Declared first, so it exists before the constructor passes its address to the device and is
    // destroyed only after the device.
    MemoryPresentTarget target;
    IFaceHolder<IGfxSystem> system;
    IFaceHolder<IGfxDevice> device;

    Device() {
        // The 640x480 desktop is the display; the back buffer set up below is a separate 64x64.
        system.Attach(CreateSoftwareGfxSystem(GfxDisplayConfig::ForDesktop(640, 480)));
        GfxPresentParams params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        params.backBufferFormat = kGfxFmtX8R8G8B8;
        params.backBufferCount = 1;
        params.windowed = true;
        params.deviceWindow = &target;
        system->CreateDevice(0, &params, device.Address());
    }
};

}  // namespace devicetargets
