#pragma once
// The drawing device: a small set of reference-counted interfaces with the
// semantics of a fixed-function Direct3D-9-style device (pre-transformed
// vertices, texture stages, samplers, alpha blending, device loss and reset).
// Header only and purely abstract, so the menu library can draw with the device
// the program hands it without linking the renderer.
//
// Conventions every picture relies on:
//  * pixel centres are at integer coordinates and triangles follow the top-left
//    fill rule, so a quad placed at (x - 0.5, y - 0.5) maps texels 1:1;
//  * texel centres are at (i + 0.5) / W; samplers clamp or wrap;
//  * X8R8G8B8 textures sample with alpha 255; a vertex without a diffuse colour
//    is opaque white; a stage without a texture samples opaque white;
//  * blending is clamped to 0..255;
//  * default states after creation and after Reset match the fixed-function
//    defaults (blending off, ONE/ZERO, ADD; stage 0 MODULATE / SELECTARG1, other
//    stages DISABLE; samplers POINT and WRAP; culling CCW).
// Locks take right and bottom as one past the last pixel.

#include "common/IFace.h"
#include "platform/gfx/GfxTypes.h"

struct IGfxDevice;

// A storage object that belongs to a device.
struct IGfxResource : IFace {
    virtual GfxResult GetDevice(IGfxDevice** device) = 0;
    virtual GfxResourceType GetType() = 0;

protected:
    ~IGfxResource() = default;
};

struct IGfxSurface : IGfxResource {
    virtual GfxResult GetDesc(GfxSurfaceDesc* desc) = 0;
    virtual GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult UnlockRect() = 0;

protected:
    ~IGfxSurface() = default;
};

// Textures have one level here (level 0).
struct IGfxTexture : IGfxResource {
    virtual uint32_t GetLevelCount() = 0;
    virtual GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) = 0;
    virtual GfxResult GetSurfaceLevel(uint32_t level, IGfxSurface** surface) = 0;
    virtual GfxResult LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                               uint32_t flags) = 0;
    virtual GfxResult UnlockRect(uint32_t level) = 0;

protected:
    ~IGfxTexture() = default;
};

struct IGfxStateBlock : IFace {
    virtual GfxResult Apply() = 0;
    virtual GfxResult Capture() = 0;

protected:
    ~IGfxStateBlock() = default;
};

struct IGfxDevice : IFace {
    // Device loss: kGfxOk, kGfxErrDeviceLost (not yet resettable) or
    // kGfxErrDeviceNotReset (Reset may be called).
    virtual GfxResult TestCooperativeLevel() = 0;
    // Fails while resources of the default pool are alive or while lost.
    virtual GfxResult Reset(GfxPresentParams* params) = 0;
    // Hands the back buffer to the present target of the present parameters.
    virtual GfxResult Present(const GfxRect* src, const GfxRect* dst) = 0;
    virtual GfxResult GetDeviceCaps(GfxCaps* caps) = 0;
    virtual GfxResult SetDialogBoxMode(bool on) = 0;

    virtual GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    GfxFormat format, GfxPool pool, IGfxTexture** texture) = 0;
    virtual GfxResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, GfxFormat format,
                                                  GfxPool pool, IGfxSurface** surface) = 0;

    virtual GfxResult GetBackBuffer(IGfxSurface** surface) = 0;
    virtual GfxResult GetRenderTarget(uint32_t index, IGfxSurface** surface) = 0;
    virtual GfxResult SetRenderTarget(uint32_t index, IGfxSurface* surface) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual GfxResult GetRenderTargetData(IGfxSurface* renderTarget, IGfxSurface* dest) = 0;
    // Copies with scaling (filter POINT or LINEAR) and format conversion
    // (YUY2/UYVY/RGB source to a 32-bit render target).
    virtual GfxResult StretchRect(IGfxSurface* src, const GfxRect* srcRect, IGfxSurface* dst,
                                  const GfxRect* dstRect, GfxTextureFilter filter) = 0;

    virtual GfxResult Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color,
                            float z, uint32_t stencil) = 0;
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;

    virtual GfxResult SetRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual GfxResult GetRenderState(GfxRenderState state, uint32_t* value) = 0;
    virtual GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t value) = 0;
    virtual GfxResult GetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t* value) = 0;
    virtual GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState type,
                                           uint32_t value) = 0;
    virtual GfxResult GetTextureStageState(uint32_t stage, GfxTextureStageState type,
                                           uint32_t* value) = 0;
    // The device holds a reference to a bound texture until it is unbound.
    virtual GfxResult SetTexture(uint32_t stage, IGfxTexture* texture) = 0;
    virtual GfxResult GetTexture(uint32_t stage, IGfxTexture** texture) = 0;

    virtual GfxResult SetFVF(uint32_t fvf) = 0;
    virtual GfxResult GetFVF(uint32_t* fvf) = 0;
    // Draws pre-transformed vertices (XYZRHW) from memory.
    virtual GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount,
                                      const void* vertices, uint32_t stride) = 0;

    virtual GfxResult CreateStateBlock(GfxStateBlockType type, IGfxStateBlock** block) = 0;
    virtual GfxResult BeginStateBlock() = 0;
    virtual GfxResult EndStateBlock(IGfxStateBlock** block) = 0;

protected:
    ~IGfxDevice() = default;
};

// The display and its adapters: mode lists, format checks and device creation.
struct IGfxSystem : IFace {
    virtual uint32_t GetAdapterCount() = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, GfxFormat format) = 0;
    virtual GfxResult EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t index,
                                       GfxDisplayMode* mode) = 0;
    virtual GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* mode) = 0;
    // The desktop rectangle of the adapter's monitor.
    virtual GfxResult GetAdapterMonitorRect(uint32_t adapter, GfxRect* rect) = 0;
    virtual GfxResult GetDeviceCaps(uint32_t adapter, GfxCaps* caps) = 0;
    virtual GfxResult CheckDeviceType(uint32_t adapter, GfxFormat displayFormat,
                                      GfxFormat backBufferFormat, bool windowed) = 0;
    virtual GfxResult CheckDeviceFormat(uint32_t adapter, GfxFormat adapterFormat, uint32_t usage,
                                        GfxResourceType type, GfxFormat format) = 0;
    virtual GfxResult CheckDeviceFormatConversion(uint32_t adapter, GfxFormat source,
                                                  GfxFormat target) = 0;
    virtual GfxResult CreateDevice(uint32_t adapter, GfxPresentParams* params,
                                   IGfxDevice** device) = 0;

protected:
    ~IGfxSystem() = default;
};
