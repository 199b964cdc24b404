// Surfaces and textures of the software device.

#include "platform/gfx/soft/SoftResources.h"

#include <new>

#include "platform/gfx/soft/PixelFormats.h"
#include "platform/gfx/soft/SoftDevice.h"

namespace gfxsoft {

// The shared default-pool count goes up only for surfaces created as counting, and the destructor
// takes it down under the same flag, so DefaultPoolCount reports exactly the live counting
// surfaces.
SoftSurface::SoftSurface(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, GfxFormat format,
                         GfxPool pool, uint32_t usage, bool countsInPool)
    : m_core(std::move(core)),
      m_width(width),
      m_height(height),
      m_format(format),
      m_pool(pool),
      m_usage(usage),
      m_countsInPool(countsInPool) {
    if (m_countsInPool) ++m_core->defaultPool;
}

SoftSurface::~SoftSurface() {
    if (m_countsInPool) --m_core->defaultPool;
}

// The counter is static and atomic, so stamps stay unique across all surfaces and threads; relaxed
// order is enough because only uniqueness is used, never ordering between stamps.
uint64_t NextContentStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

GfxResult CoreDevice(DeviceCore* core, IGfxDevice** device) {
    if (!device) return kGfxErrInvalidCall;
    // The out pointer is written even when the device is gone, so the caller then gets null
    // alongside the error.
    SoftDevice* d = core->device.load();
    *device = d;
    if (!d) return kGfxErrInvalidCall;
    d->AddRef();
    return kGfxOk;
}

bool SoftSurface::Allocate() {
    // Either side being zero or above 16384, or a format with no known pixel size, is refused
    // before the pitch is computed.
    if (m_width == 0 || m_height == 0 || m_width > 16384 || m_height > 16384 || BytesPerPixel(m_format) == 0)
        return false;
    m_pitch = PitchFor(m_format, m_width);
    try {
        // An allocation failure becomes a false result instead of an exception escaping to the
        // caller.
        m_data.assign(size_t(m_pitch) * m_height, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    MarkDirty();
    return true;
}

GfxResult SoftSurface::GetDevice(IGfxDevice** device) { return CoreDevice(m_core.get(), device); }

GfxResult SoftSurface::GetDesc(GfxSurfaceDesc* desc) {
    if (!desc) return kGfxErrInvalidCall;
    desc->format = m_format;
    desc->type = kGfxRtypeSurface;
    desc->usage = m_usage;
    desc->pool = m_pool;
    desc->width = m_width;
    desc->height = m_height;
    return kGfxOk;
}

GfxResult SoftSurface::LockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t /*flags*/) {
    // A second lock while locked fails, and so does a surface whose pixels were never allocated.
    if (!locked || m_locked || m_data.empty()) return kGfxErrInvalidCall;
    // Render targets are not lockable; dynamic default-pool storage is.
    if (IsRenderTarget()) return kGfxErrInvalidCall;
    uint32_t left = 0, top = 0;
    if (rect) {
        // Right and bottom are exclusive: on a 640x480 surface, {0,0,640,480} passes but a right
        // edge of 641 fails.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            uint32_t(rect->right) > m_width || uint32_t(rect->bottom) > m_height)
            return kGfxErrInvalidCall;
        // YUV locks start on a whole pixel pair.
        if (IsYuv(m_format) && (rect->left & 1)) return kGfxErrInvalidCall;
        left = uint32_t(rect->left);
        top = uint32_t(rect->top);
    }
    // A frame the device holds back may still have to draw from these pixels.
    if (SoftDevice* d = m_core->device.load()) d->BeforeWrite(this);
    locked->pitch = int32_t(m_pitch);
    // With top 3, left 2, pitch 2560 and 4 bytes per pixel, the pointer lands 3*2560+2*4 = 7688
    // bytes into the storage.
    locked->bits = m_data.data() + size_t(top) * m_pitch + size_t(left) * uint32_t(BytesPerPixel(m_format));
    m_locked = true;
    return kGfxOk;
}

GfxResult SoftSurface::UnlockRect() {
    if (!m_locked) return kGfxErrInvalidCall;
    m_locked = false;
    // The stamp changes and the converted view is marked stale on unlock, after the caller's
    // writes, rather than on lock.
    MarkDirty();
    return kGfxOk;
}

const uint32_t* SoftSurface::ArgbView(uint32_t* pitchPixels, uint32_t* alphaMask) {
    if (Is32Bit()) {
        *pitchPixels = m_pitch / 4;
        *alphaMask = m_format == kGfxFmtX8R8G8B8 ? 0xFF000000u : 0u;
        return reinterpret_cast<const uint32_t*>(m_data.data());
    }
    // The size check also forces a rebuild on the first call, while the copy is still empty.
    if (m_viewDirty || m_view.size() != size_t(m_width) * m_height) {
        m_view.resize(size_t(m_width) * m_height);
        for (uint32_t y = 0; y < m_height; ++y)
            ConvertRowToArgb(m_format, m_data.data() + size_t(y) * m_pitch, &m_view[size_t(y) * m_width], m_width);
        m_viewDirty = false;
    }
    *pitchPixels = m_width;
    *alphaMask = 0;
    return m_view.data();
}

SoftTexture::SoftTexture(std::shared_ptr<DeviceCore> core, SoftSurface* level, bool countsInPool)
    : m_core(std::move(core)), m_level(level), m_countsInPool(countsInPool) {
    if (m_countsInPool) ++m_core->defaultPool;
    // The level's own count stays at one (ours); outside references count on us.
    m_level->SetOwner(this);
}

SoftTexture::~SoftTexture() {
    // Ownership is cleared first so that this last Release counts on the surface itself instead of
    // being forwarded to the texture being destroyed.
    m_level->SetOwner(nullptr);
    m_level->Release();
    if (m_countsInPool) --m_core->defaultPool;
}

GfxResult SoftTexture::GetDevice(IGfxDevice** device) { return m_level->GetDevice(device); }

GfxResult SoftTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) {
    if (level != 0) return kGfxErrInvalidCall;
    GfxResult r = m_level->GetDesc(desc);
    // The level's description is reused, and only its type is changed to texture.
    if (GfxSucceeded(r)) desc->type = kGfxRtypeTexture;
    return r;
}

GfxResult SoftTexture::GetSurfaceLevel(uint32_t level, IGfxSurface** surface) {
    if (level != 0 || !surface) return kGfxErrInvalidCall;
    m_level->AddRef();
    *surface = m_level;
    return kGfxOk;
}

GfxResult SoftTexture::LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) {
    if (level != 0) return kGfxErrInvalidCall;
    return m_level->LockRect(locked, rect, flags);
}

GfxResult SoftTexture::UnlockRect(uint32_t level) {
    if (level != 0) return kGfxErrInvalidCall;
    return m_level->UnlockRect();
}

SoftSurface* AsSoft(IGfxSurface* s) { return dynamic_cast<SoftSurface*>(s); }
SoftTexture* AsSoft(IGfxTexture* t) { return dynamic_cast<SoftTexture*>(t); }

}  // namespace gfxsoft
