// The software device.

#include "platform/gfx/soft/SoftDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/soft/PixelFormats.h"
#include "platform/gfx/soft/Rasterizer.h"

namespace gfxsoft {

namespace {
// Most vertex and state bytes a held-back frame keeps before it is drawn.
constexpr size_t kMostHeldBytes = size_t(32) << 20;
}  // namespace

void StateMask::SetAll() {
    render.fill(true);
    for (auto& s : sampler) s.fill(true);
    for (auto& s : stage) s.fill(true);
    texture.fill(true);
    fvf = true;
}

// The device and every surface it creates share one DeviceCore through a shared_ptr; core->device
// points back here while the device lives and is cleared first in the destructor. The device also
// holds a reference on the system, which the destructor releases last.
SoftDevice::SoftDevice(IGfxSystem* system, const GfxDisplayConfig& config, uint32_t adapter)
    : m_system(system), m_config(config), m_adapter(adapter), m_core(std::make_shared<DeviceCore>()) {
    m_core->device = this;
    m_system->AddRef();
    m_states.SetDefaults();
}

// The held frame is reset before the bound textures, the render target and the back buffer are
// released, so it is already empty when those surfaces lose the device's references.
SoftDevice::~SoftDevice() {
    m_core->device = nullptr;
    m_frame.Reset();
    if (m_recording) m_recording->Release();
    for (auto& t : m_textures)
        if (t) t->Release();
    if (m_renderTarget) m_renderTarget->Release();
    if (m_backBuffer) m_backBuffer->Release();
    m_system->Release();
}

// Zero width or height is an invalid call, and only the two 32-bit formats are accepted. The new
// surface is fully allocated before the old back buffer is released, so a failed allocation leaves
// the previous back buffer and m_params untouched. ForgetFrames runs before the swap because the
// held frame and the shown-frame signature both describe the old buffer.
GfxResult SoftDevice::MakeBackBuffer(const GfxPresentParams& params) {
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return kGfxErrInvalidCall;
    if (params.backBufferFormat != kGfxFmtX8R8G8B8 && params.backBufferFormat != kGfxFmtA8R8G8B8)
        return kGfxErrNotAvailable;
    auto* bb = new SoftSurface(m_core, params.backBufferWidth, params.backBufferHeight, params.backBufferFormat,
                               kGfxPoolDefault, kGfxUsageRenderTarget, false);
    // This reference is the one m_backBuffer keeps; on allocation failure the Release below gives
    // it up again.
    bb->AddRef();
    if (!bb->Allocate()) {
        bb->Release();
        return kGfxErrOutOfMemory;
    }
    ForgetFrames();
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = bb;
    m_params = params;
    return kGfxOk;
}

// Drops the held frame and all knowledge of what was shown last, so the next Present cannot match
// m_shown and draws and hands over its frame in full.
void SoftDevice::ForgetFrames() {
    m_frame.Reset();
    m_holding = false;
    m_frameDrawn = false;
    m_shownValid = false;
    m_targetHasShown = false;
}

// Defaults all states, unbinds every texture stage through BindTexture, and points the render
// target at the back buffer with its own reference. It needs m_backBuffer to be set, which is why
// Init and Reset call it only after MakeBackBuffer succeeds.
void SoftDevice::ResetStates() {
    m_states.SetDefaults();
    for (uint32_t i = 0; i < m_textures.size(); ++i) BindTexture(i, nullptr);
    if (m_renderTarget) m_renderTarget->Release();
    m_renderTarget = m_backBuffer;
    m_renderTarget->AddRef();
    m_inScene = false;
}

GfxResult SoftDevice::Init(const GfxPresentParams& params) {
    GfxResult r = MakeBackBuffer(params);
    if (GfxFailed(r)) return r;
    ResetStates();
    return kGfxOk;
}

// Lost maps to kGfxErrDeviceLost and NotReset to kGfxErrDeviceNotReset. A device leaves Lost only
// through SimulateLoss(false), which moves it to NotReset, and leaves NotReset only through a
// successful Reset.
GfxResult SoftDevice::TestCooperativeLevel() {
    CriticalSectionLock lock(m_lock);
    switch (m_coop) {
    case Coop::Lost: return kGfxErrDeviceLost;
    case Coop::NotReset: return kGfxErrDeviceNotReset;
    default: return kGfxOk;
    }
}

// A lost device refuses with kGfxErrDeviceLost and keeps its state. Otherwise any failure, from
// live default-pool storage, an open recording or MakeBackBuffer, leaves the device in NotReset,
// so the caller must release those objects and call Reset again.
GfxResult SoftDevice::Reset(GfxPresentParams* params) {
    CriticalSectionLock lock(m_lock);
    if (!params) return kGfxErrInvalidCall;
    if (m_coop == Coop::Lost) return kGfxErrDeviceLost;
    // A frame not presented is given up, and the next one is drawn whole
    // (the held-back frame must not keep default-pool storage alive).
    ForgetFrames();
    // Like any fixed-function device: default-pool storage must be gone first.
    if (m_core->defaultPool.load() != 0 || Recording()) {
        m_coop = Coop::NotReset;
        return kGfxErrInvalidCall;
    }
    GfxResult r = MakeBackBuffer(*params);
    if (GfxFailed(r)) {
        m_coop = Coop::NotReset;
        return r;
    }
    ResetStates();
    m_coop = Coop::Ok;
    return kGfxOk;
}

// The source and destination rectangles are ignored; the whole back buffer is handed over. A frame
// that matches the last shown one is dropped without drawing. Otherwise the held ops are replayed
// into the back buffer and passed to the window unless it is occluded. A failed hand-over leaves
// the device in NotReset.
GfxResult SoftDevice::Present(const GfxRect* /*src*/, const GfxRect* /*dst*/) {
    CriticalSectionLock lock(m_lock);
    if (m_coop != Coop::Ok) return kGfxErrDeviceLost;
    if (m_inScene) return kGfxErrInvalidCall;
    IPresentTarget* target = m_params.deviceWindow;
    const bool occluded = target && target->IsOccluded();
    // A frame drawn from a whole clear with the same operations on the same
    // pixels as the one shown last comes out as that frame, which the back
    // buffer still holds: it need not be drawn, nor handed over again.
    const bool clean = m_frame.StartsClean() && !m_frameDrawn;
    const bool same = clean && m_shownValid && m_frame.Signature() == m_shown;
    // The frame is skipped when there is no window, the window is occluded, or the window showed
    // the last frame and RepeatFrame accepts showing it again. Since occlusion clears
    // m_targetHasShown, the first visible frame after it is always really presented.
    if (same && (!target || occluded || (m_targetHasShown && target->RepeatFrame()))) {
        m_frame.Reset();
        m_holding = false;
        return kGfxOk;
    }
    // Only a clean frame's signature is kept. m_shownValid follows clean, so a frame that is not
    // clean can never be matched by the next one.
    if (clean) m_frame.TakeSignature(&m_shown);
    m_shownValid = clean;
    DrawHeldFrame();
    // Cleared so the next frame starts out held back again.
    m_frameDrawn = false;
    if (!target) return kGfxOk;
    if (occluded) {
        m_targetHasShown = false;
        return kGfxOk;
    }
    // The back buffer is passed as 32-bit pixels with its row pitch in bytes. StretchSurface
    // divides the same Pitch() by 4 to get pixels.
    if (!target->PresentFrame(reinterpret_cast<const uint32_t*>(m_backBuffer->Data()), int(m_backBuffer->Width()),
                              int(m_backBuffer->Height()), int(m_backBuffer->Pitch()))) {
        // The window can no longer show frames: lost until reset.
        m_coop = Coop::NotReset;
        m_targetHasShown = false;
        return kGfxErrDeviceLost;
    }
    m_targetHasShown = true;
    return kGfxOk;
}

// Replays the recorded clears, draws and stretches in order into the back buffer, each draw with
// the states and texture captured when it was recorded. m_frameDrawn is set only if there was
// something to replay, which tells Clear and StretchRect that part of this frame is already in the
// back buffer. Callers hold m_lock.
void SoftDevice::DrawHeldFrame() {
    for (const FrameOp& op : m_frame.Ops()) {
        switch (op.kind) {
        case FrameOp::kClear:
            ClearSurface(m_backBuffer, op.wholeTarget ? nullptr : m_frame.Rects(op), op.rectCount, op.color);
            break;
        case FrameOp::kDraw: {
            DrawSetup setup;
            setup.target = m_backBuffer;
            setup.states = &m_frame.States(op);
            setup.texture = op.read;
            DrawPrimitives(setup, op.type, op.count, m_frame.Vertices(op), op.stride);
            break;
        }
        case FrameOp::kStretch:
            StretchSurface(op.source, op.sourceRect, m_backBuffer, op.destRect, op.filter == kGfxTexfLinear);
            break;
        }
    }
    if (!m_frame.Empty()) m_frameDrawn = true;
    m_frame.Reset();
    m_holding = false;
}

// Used before a surface is written from outside the device. The atomic flag gives a lock-free
// early exit. Under the lock, a held frame that reads this surface is drawn first so its draws
// sample the old contents.
void SoftDevice::BeforeWrite(SoftSurface* surface) {
    if (!m_holding.load()) return;
    CriticalSectionLock lock(m_lock);
    if (m_frame.Reads(surface)) DrawHeldFrame();
}

// Used by the device's own writers. Clear calls it while already holding m_lock, so m_lock must
// allow the same thread to take it again.
void SoftDevice::BeforeOwnWrite(SoftSurface* surface) {
    if (m_holding.load() && m_frame.Reads(surface)) {
        CriticalSectionLock lock(m_lock);
        DrawHeldFrame();
    }
}

// Passing true forces Lost from any state. Passing false only turns Lost into NotReset, so the
// caller still has to call Reset.
void SoftDevice::SimulateLoss(bool lost) {
    CriticalSectionLock lock(m_lock);
    if (lost) {
        m_coop = Coop::Lost;
    } else if (m_coop == Coop::Lost) {
        m_coop = Coop::NotReset;
    }
}

GfxResult SoftDevice::GetDeviceCaps(GfxCaps* caps) { return m_system->GetDeviceCaps(m_adapter, caps); }

// Only turning the mode on can fail, in full screen without a lockable back buffer; turning it off
// always succeeds.
GfxResult SoftDevice::SetDialogBoxMode(bool on) {
    // Only meaningful with a lockable back buffer in full screen; windowed is fine.
    if (on && !m_params.windowed && !(m_params.flags & kGfxPresentFlagLockableBackBuffer))
        return kGfxErrInvalidCall;
    m_dialogBoxMode = on;
    return kGfxOk;
}

// Checks run in order: single level, size within the config limits, power of two when required,
// known format, render targets only in the default pool and 32-bit, dynamic only when configured
// and not managed, YUV only when configured. Example of the power-of-two test: 48 & 47 = 32 is
// rejected, while 64 & 63 = 0 passes.
GfxResult SoftDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    GfxFormat format, GfxPool pool, IGfxTexture** texture) {
    if (!texture) return kGfxErrInvalidCall;
    *texture = nullptr;
    if (levels > 1) return kGfxErrInvalidCall;  // one level only
    if (width == 0 || height == 0 || width > m_config.maxTextureWidth || height > m_config.maxTextureHeight)
        return kGfxErrInvalidCall;
    if (m_config.pow2Only && ((width & (width - 1)) || (height & (height - 1)))) return kGfxErrInvalidCall;
    if (BytesPerPixel(format) == 0) return kGfxErrInvalidCall;
    bool rt = usage & kGfxUsageRenderTarget;
    bool dyn = usage & kGfxUsageDynamic;
    if (rt && (pool != kGfxPoolDefault || (format != kGfxFmtX8R8G8B8 && format != kGfxFmtA8R8G8B8)))
        return kGfxErrInvalidCall;
    if (dyn && (!m_config.dynamicTextures || pool == kGfxPoolManaged)) return kGfxErrInvalidCall;
    if (IsYuv(format) && !m_config.yuvTextures) return kGfxErrInvalidCall;
    if (pool == kGfxPoolDefault && !rt && !dyn) {
        // Static default-pool textures cannot be filled here; we still allow them
        // (they are filled through StretchRect or not at all).
    }
    // A lost device refuses only default-pool textures; other pools are still created.
    if (m_coop == Coop::Lost && pool == kGfxPoolDefault) return kGfxErrDeviceLost;
    auto* surf = new SoftSurface(m_core, width, height, format, pool, usage, false);
    surf->AddRef();
    if (!surf->Allocate()) {
        surf->Release();
        return kGfxErrOutOfMemory;
    }
    auto* tex = new SoftTexture(m_core, surf, pool == kGfxPoolDefault);
    tex->AddRef();
    *texture = tex;
    return kGfxOk;
}

// The managed pool is refused, and the power-of-two rule applies only to YUV formats here. Like
// textures, the surface is allocated before it is returned, and a failed allocation gives up its
// reference and reports out of memory.
GfxResult SoftDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, GfxFormat format, GfxPool pool,
                                                  IGfxSurface** surface) {
    if (!surface) return kGfxErrInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || BytesPerPixel(format) == 0 || pool == kGfxPoolManaged) return kGfxErrInvalidCall;
    if (IsYuv(format) && !m_config.yuvSurfaces) return kGfxErrInvalidCall;
    if (m_config.pow2Only && IsYuv(format) && ((width & (width - 1)) || (height & (height - 1))))
        return kGfxErrInvalidCall;
    auto* surf = new SoftSurface(m_core, width, height, format, pool, 0, pool == kGfxPoolDefault);
    surf->AddRef();
    if (!surf->Allocate()) {
        surf->Release();
        return kGfxErrOutOfMemory;
    }
    *surface = surf;
    return kGfxOk;
}

// The caller gets its own reference and must release it.
GfxResult SoftDevice::GetBackBuffer(IGfxSurface** surface) {
    if (!surface) return kGfxErrInvalidCall;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kGfxOk;
}

GfxResult SoftDevice::GetRenderTarget(uint32_t index, IGfxSurface** surface) {
    if (index != 0 || !surface) return kGfxErrInvalidCall;
    m_renderTarget->AddRef();
    *surface = m_renderTarget;
    return kGfxOk;
}

// Only index 0 and a render-target surface made by this device (same core) are accepted. The new
// reference is taken before the old one is released, so setting the current target again never
// drops its last reference.
GfxResult SoftDevice::SetRenderTarget(uint32_t index, IGfxSurface* surface) {
    SoftSurface* s = AsSoft(surface);
    if (index != 0 || !s || !s->IsRenderTarget() || s->Core() != m_core.get()) return kGfxErrInvalidCall;
    s->AddRef();
    m_renderTarget->Release();
    m_renderTarget = s;
    return kGfxOk;
}

// The destination must be an unlocked system-memory surface of the same size and format. A held
// frame is drawn first when the source is the back buffer, so the copy contains it. BeforeOwnWrite
// flushes a held frame that still reads the destination before its pixels are overwritten.
GfxResult SoftDevice::GetRenderTargetData(IGfxSurface* renderTarget, IGfxSurface* dest) {
    SoftSurface* src = AsSoft(renderTarget);
    SoftSurface* dst = AsSoft(dest);
    if (!src || !dst || dst->Pool() != kGfxPoolSystemMem || src->Width() != dst->Width() ||
        src->Height() != dst->Height() || src->Format() != dst->Format() || dst->IsLocked())
        return kGfxErrInvalidCall;
    if (src == m_backBuffer && m_holding.load()) {
        CriticalSectionLock lock(m_lock);
        DrawHeldFrame();
    }
    BeforeOwnWrite(dst);
    for (uint32_t y = 0; y < src->Height(); ++y)
        std::memcpy(dst->Data() + size_t(y) * dst->Pitch(), src->Data() + size_t(y) * src->Pitch(),
                    size_t(src->Width()) * 4);
    dst->MarkDirty();
    return kGfxOk;
}

namespace {
// Right and bottom are exclusive, and the rect must be non-empty and inside w by h. Example for
// 640x480: {0,0,640,480} passes, while {0,0,641,480} and {5,0,5,10} fail.
bool ValidRect(const GfxRect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= w &&
           uint32_t(r.bottom) <= h;
}
}  // namespace

// The destination must be an unlocked 32-bit render target different from the source. A null rect
// means the whole surface. A back-buffer source forces the held frame out first. When the back
// buffer is the destination and nothing of this frame has been flushed yet, the stretch is
// recorded instead of performed.
GfxResult SoftDevice::StretchRect(IGfxSurface* src, const GfxRect* srcRect, IGfxSurface* dst,
                                  const GfxRect* dstRect, GfxTextureFilter filter) {
    SoftSurface* s = AsSoft(src);
    SoftSurface* d = AsSoft(dst);
    if (!s || !d || s == d || !d->IsRenderTarget() || !d->Is32Bit() || s->IsLocked() || d->IsLocked())
        return kGfxErrInvalidCall;
    if (IsYuv(s->Format()) && !m_config.yuvSurfaces) return kGfxErrInvalidCall;
    GfxRect sr = srcRect ? *srcRect : GfxRect{0, 0, int32_t(s->Width()), int32_t(s->Height())};
    GfxRect dr = dstRect ? *dstRect : GfxRect{0, 0, int32_t(d->Width()), int32_t(d->Height())};
    if (!ValidRect(sr, s->Width(), s->Height()) || !ValidRect(dr, d->Width(), d->Height())) return kGfxErrInvalidCall;
    CriticalSectionLock lock(m_lock);
    if (s == m_backBuffer) DrawHeldFrame();
    if (d == m_backBuffer && m_config.skipUnchangedFrames && !m_frameDrawn) {
        m_frame.AddStretch(s, sr, dr, filter);
        m_holding = true;
        return kGfxOk;
    }
    BeforeOwnWrite(d);
    StretchSurface(s, sr, d, dr, filter == kGfxTexfLinear);
    return kGfxOk;
}

// ArgbView gives a 32-bit view with its pitch in pixels plus a mask. A non-zero mask is ORed into
// every source pixel of the rectangle through a packed copy, whose pitch then becomes the
// rectangle width.
void SoftDevice::StretchSurface(SoftSurface* s, const GfxRect& sr, SoftSurface* d, const GfxRect& dr, bool linear) {
    uint32_t pitch, mask;
    const uint32_t* view = s->ArgbView(&pitch, &mask);
    uint32_t sw = uint32_t(sr.right - sr.left), sh = uint32_t(sr.bottom - sr.top);
    uint32_t dw = uint32_t(dr.right - dr.left), dh = uint32_t(dr.bottom - dr.top);
    std::vector<uint32_t> tmp;
    const uint32_t* from = view + size_t(sr.top) * pitch + size_t(sr.left);
    if (mask) {
        tmp.resize(size_t(sw) * sh);
        for (uint32_t y = 0; y < sh; ++y)
            for (uint32_t x = 0; x < sw; ++x) tmp[size_t(y) * sw + x] = from[size_t(y) * pitch + x] | mask;
        from = tmp.data();
        pitch = sw;
    }
    // Pitch() is in bytes, so dividing by 4 gives the destination pitch in pixels. The destination
    // pointer starts at dr.left on row dr.top.
    ScaleCopy(from, pitch, sw, sh, d->Row32(uint32_t(dr.top)) + dr.left, d->Pitch() / 4, dw, dh, linear);
    d->MarkDirty();
}

// Only target clears do anything, since there are no depth or stencil buffers. On an X8 target the
// alpha byte of the colour is forced on. A rect pointer with count 0 clears nothing, while a null
// pointer clears everything. On the back buffer the clear is recorded. If part of the frame was
// already flushed and this clear is not whole, the record is dropped and the clear is done
// directly.
GfxResult SoftDevice::Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float /*z*/,
                            uint32_t /*stencil*/) {
    if (!(flags & kGfxClearTarget)) return kGfxOk;  // no depth or stencil buffers here
    SoftSurface* rt = m_renderTarget;
    if (rt->Format() == kGfxFmtX8R8G8B8) color |= 0xFF000000u;
    if (rects && count == 0) return kGfxOk;
    CriticalSectionLock lock(m_lock);
    if (rt == m_backBuffer && m_config.skipUnchangedFrames) {
        // A whole clear starts a frame afresh: it is held back again.
        m_frame.AddClear(count, rects, color, rt->Width(), rt->Height());
        if (m_frame.StartsClean()) m_frameDrawn = false;
        if (!m_frameDrawn) {
            m_holding = true;
            return kGfxOk;
        }
        m_frame.Reset();
    } else {
        BeforeOwnWrite(rt);
    }
    ClearSurface(rt, rects, count, color);
    return kGfxOk;
}

// Each rect is clipped to the surface. The max keeps the fill range empty rather than reversed: a
// rect {700,0,800,10} on a 640-wide target clips to left 700, right 640, and fills from 700 to
// max(700,640) = 700, which is nothing.
void SoftDevice::ClearSurface(SoftSurface* rt, const GfxRect* rects, uint32_t count, GfxColor color) {
    GfxRect whole{0, 0, int32_t(rt->Width()), int32_t(rt->Height())};
    uint32_t n = rects ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        GfxRect r = rects ? rects[i] : whole;
        r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
        r.right = std::min(r.right, whole.right), r.bottom = std::min(r.bottom, whole.bottom);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint32_t* row = rt->Row32(uint32_t(y));
            std::fill(row + r.left, row + std::max(r.left, r.right), color);
        }
    }
    rt->MarkDirty();
}

// Scenes cannot nest, and Present refuses while one is open.
GfxResult SoftDevice::BeginScene() {
    if (m_inScene) return kGfxErrInvalidCall;
    m_inScene = true;
    return kGfxOk;
}

GfxResult SoftDevice::EndScene() {
    if (!m_inScene) return kGfxErrInvalidCall;
    m_inScene = false;
    return kGfxOk;
}

// While a state block is recording, the value goes only into the block with its mask bit set, and
// the live device state is unchanged. The same rule holds for the sampler, stage, texture and FVF
// setters.
GfxResult SoftDevice::SetRenderState(GfxRenderState state, uint32_t value) {
    if (state >= kGfxRenderStateCount) return kGfxErrInvalidCall;
    if (Recording()) {
        m_recording->mask.render[state] = true;
        m_recording->values.render[state] = value;
    } else {
        m_states.render[state] = value;
    }
    return kGfxOk;
}

// Getters read the live device state even while a block is recording.
GfxResult SoftDevice::GetRenderState(GfxRenderState state, uint32_t* value) {
    if (state >= kGfxRenderStateCount || !value) return kGfxErrInvalidCall;
    *value = m_states.render[state];
    return kGfxOk;
}

GfxResult SoftDevice::SetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t value) {
    if (sampler >= kGfxMaxSamplers || type >= kGfxSamplerStateCount) return kGfxErrInvalidCall;
    if (Recording()) {
        m_recording->mask.sampler[sampler][type] = true;
        m_recording->values.sampler[sampler][type] = value;
    } else {
        m_states.sampler[sampler][type] = value;
    }
    return kGfxOk;
}

GfxResult SoftDevice::GetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t* value) {
    if (sampler >= kGfxMaxSamplers || type >= kGfxSamplerStateCount || !value) return kGfxErrInvalidCall;
    *value = m_states.sampler[sampler][type];
    return kGfxOk;
}

GfxResult SoftDevice::SetTextureStageState(uint32_t stage, GfxTextureStageState type, uint32_t value) {
    if (stage >= kGfxMaxTextureStages || type >= kGfxTextureStageStateCount) return kGfxErrInvalidCall;
    if (Recording()) {
        m_recording->mask.stage[stage][type] = true;
        m_recording->values.stage[stage][type] = value;
    } else {
        m_states.stage[stage][type] = value;
    }
    return kGfxOk;
}

GfxResult SoftDevice::GetTextureStageState(uint32_t stage, GfxTextureStageState type, uint32_t* value) {
    if (stage >= kGfxMaxTextureStages || type >= kGfxTextureStageStateCount || !value) return kGfxErrInvalidCall;
    *value = m_states.stage[stage][type];
    return kGfxOk;
}

// The new texture gains a reference before the old one is released, so rebinding the texture
// already in the stage does not drop its last reference.
void SoftDevice::BindTexture(uint32_t stage, IGfxTexture* texture) {
    if (texture) texture->AddRef();
    if (m_textures[stage]) m_textures[stage]->Release();
    m_textures[stage] = texture;
}

// A non-null texture that AsSoft cannot convert is refused. Null unbinds the stage.
GfxResult SoftDevice::SetTexture(uint32_t stage, IGfxTexture* texture) {
    if (stage >= kGfxMaxTextureStages) return kGfxErrInvalidCall;
    if (texture && !AsSoft(texture)) return kGfxErrInvalidCall;
    if (Recording()) {
        m_recording->mask.texture[stage] = true;
        m_recording->SetTexture(stage, texture);
    } else {
        BindTexture(stage, texture);
    }
    return kGfxOk;
}

// An empty stage yields null; otherwise the caller gets its own reference.
GfxResult SoftDevice::GetTexture(uint32_t stage, IGfxTexture** texture) {
    if (stage >= kGfxMaxTextureStages || !texture) return kGfxErrInvalidCall;
    *texture = m_textures[stage];
    if (*texture) (*texture)->AddRef();
    return kGfxOk;
}

GfxResult SoftDevice::SetFVF(uint32_t fvf) {
    if (Recording()) {
        m_recording->mask.fvf = true;
        m_recording->values.fvf = fvf;
    } else {
        m_states.fvf = fvf;
    }
    return kGfxOk;
}

GfxResult SoftDevice::GetFVF(uint32_t* fvf) {
    if (!fvf) return kGfxErrInvalidCall;
    *fvf = m_states.fvf;
    return kGfxOk;
}

// Draws are refused while recording. CheckDraw returns an error, or kGfxOk with a vertex count of
// 0, meaning there is nothing to draw. When HoldingBack is true, the draw is recorded with the
// current states and the stage-0 texture. Otherwise it is drawn at once, after flushing a held
// frame that reads a non-back-buffer target.
GfxResult SoftDevice::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) {
    if (Recording()) return kGfxErrInvalidCall;
    DrawSetup setup;
    setup.target = m_renderTarget;
    setup.states = &m_states;
    SoftTexture* texture = m_textures[0] ? AsSoft(m_textures[0]) : nullptr;
    if (texture) setup.texture = texture->Level();
    uint32_t vertexCount;
    if (GfxResult r = CheckDraw(setup, type, primitiveCount, vertices != nullptr, stride, &vertexCount);
        r != kGfxOk || vertexCount == 0)
        return r;
    CriticalSectionLock lock(m_lock);
    if (HoldingBack()) {
        m_frame.AddDraw(m_states, texture, type, primitiveCount, static_cast<const uint8_t*>(vertices), stride,
                        vertexCount);
        m_holding = true;
        // A frame that keeps growing without a present is drawn as it comes.
        if (m_frame.HeldBytes() > kMostHeldBytes) DrawHeldFrame();
        return kGfxOk;
    }
    if (setup.target != m_backBuffer) BeforeOwnWrite(setup.target);
    return DrawPrimitives(setup, type, primitiveCount, static_cast<const uint8_t*>(vertices), stride);
}

// Only all-state blocks are made, and never during recording. SetAll followed by Capture snapshots
// every state and texture binding at once.
GfxResult SoftDevice::CreateStateBlock(GfxStateBlockType type, IGfxStateBlock** block) {
    if (!block || type != kGfxSbtAll || Recording()) return kGfxErrInvalidCall;
    auto* sb = new SoftStateBlock(this);
    sb->AddRef();
    sb->mask.SetAll();
    sb->Capture();
    *block = sb;
    return kGfxOk;
}

// The block opened here collects every following Set call until EndStateBlock.
GfxResult SoftDevice::BeginStateBlock() {
    if (Recording()) return kGfxErrInvalidCall;
    m_recording = new SoftStateBlock(this);
    m_recording->AddRef();
    return kGfxOk;
}

// The recording's reference passes to the caller, so the device keeps none.
GfxResult SoftDevice::EndStateBlock(IGfxStateBlock** block) {
    if (!block || !Recording()) return kGfxErrInvalidCall;
    *block = m_recording;  // hands over our reference
    m_recording = nullptr;
    return kGfxOk;
}

// The block holds a reference on the device, so Apply and Capture can always reach it. Its values
// start from the defaults.
SoftStateBlock::SoftStateBlock(SoftDevice* device) : m_device(device) {
    m_device->AddRef();
    values.SetDefaults();
}

SoftStateBlock::~SoftStateBlock() {
    for (auto& t : textures)
        if (t) t->Release();
    m_device->Release();
}

void SoftStateBlock::SetTexture(uint32_t stage, IGfxTexture* texture) {
    if (texture) texture->AddRef();
    if (textures[stage]) textures[stage]->Release();
    textures[stage] = texture;
}

// Writes only the masked entries straight into the device's live states. Masked textures are
// rebound through BindTexture, so reference counts stay balanced.
GfxResult SoftStateBlock::Apply() {
    DeviceStates& st = m_device->MutableStates();
    for (uint32_t i = 0; i < kGfxRenderStateCount; ++i)
        if (mask.render[i]) st.render[i] = values.render[i];
    for (uint32_t s = 0; s < uint32_t(kGfxMaxSamplers); ++s)
        for (uint32_t i = 0; i < kGfxSamplerStateCount; ++i)
            if (mask.sampler[s][i]) st.sampler[s][i] = values.sampler[s][i];
    for (uint32_t s = 0; s < uint32_t(kGfxMaxTextureStages); ++s) {
        for (uint32_t i = 0; i < kGfxTextureStageStateCount; ++i)
            if (mask.stage[s][i]) st.stage[s][i] = values.stage[s][i];
        if (mask.texture[s]) m_device->BindTexture(s, textures[s]);
    }
    if (mask.fvf) st.fvf = values.fvf;
    return kGfxOk;
}

// The inverse of Apply: it copies the masked live states into the block. Masked textures go
// through SetTexture, so the block holds its own reference to each.
GfxResult SoftStateBlock::Capture() {
    const DeviceStates& st = m_device->States();
    for (uint32_t i = 0; i < kGfxRenderStateCount; ++i)
        if (mask.render[i]) values.render[i] = st.render[i];
    for (uint32_t s = 0; s < uint32_t(kGfxMaxSamplers); ++s)
        for (uint32_t i = 0; i < kGfxSamplerStateCount; ++i)
            if (mask.sampler[s][i]) values.sampler[s][i] = st.sampler[s][i];
    for (uint32_t s = 0; s < uint32_t(kGfxMaxTextureStages); ++s) {
        for (uint32_t i = 0; i < kGfxTextureStageStateCount; ++i)
            if (mask.stage[s][i]) values.stage[s][i] = st.stage[s][i];
        if (mask.texture[s]) SetTexture(s, m_device->BoundTexture(s));
    }
    if (mask.fvf) values.fvf = st.fvf;
    return kGfxOk;
}

}  // namespace gfxsoft
