#pragma once
// Surfaces and textures of the software device. Pixels live in ordinary memory;
// a texture owns one level surface whose counting is forwarded to the texture.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/InterfaceBase.h"
#include "platform/gfx/GfxDevice.h"

namespace gfxsoft {

class SoftDevice;

// What resources share with their device without keeping it alive (the device
// holds its bound textures, so a strong link back would be a cycle): the count
// of live default-pool resources and the device while it exists.
struct DeviceCore {
    std::atomic<int> defaultPool{0};
    std::atomic<SoftDevice*> device{nullptr};
};

// A number no other content of any surface has had: every surface takes a new
// one when its pixels are made or written, so an equal number means the same
// storage with the same pixels.
uint64_t NextContentStamp();

class SoftSurface final : public InterfaceBase<IGfxSurface> {
public:
    // countsInPool: counts as a live default-pool resource.
    SoftSurface(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, GfxFormat format, GfxPool pool,
                uint32_t usage, bool countsInPool);

    // Allocates the pixels (zeroed); false when the size cannot be held.
    bool Allocate();

    GfxResult GetDevice(IGfxDevice** device) override;
    GfxResourceType GetType() override { return kGfxRtypeSurface; }
    GfxResult GetDesc(GfxSurfaceDesc* desc) override;
    GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult UnlockRect() override;

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    GfxFormat Format() const { return m_format; }
    GfxPool Pool() const { return m_pool; }
    uint32_t Usage() const { return m_usage; }
    uint8_t* Data() { return m_data.data(); }
    uint32_t Pitch() const { return m_pitch; }
    bool IsLocked() const { return m_locked; }
    const DeviceCore* Core() const { return m_core.get(); }
    bool IsRenderTarget() const { return (m_usage & kGfxUsageRenderTarget) != 0; }
    bool Is32Bit() const { return m_format == kGfxFmtA8R8G8B8 || m_format == kGfxFmtX8R8G8B8; }
    uint32_t* Row32(uint32_t y) { return reinterpret_cast<uint32_t*>(m_data.data() + size_t(y) * m_pitch); }

    // The pixels as 0xAARRGGBB rows for sampling: the storage itself for 32-bit
    // formats, a converted copy (refreshed after writes) otherwise. `alphaMask`
    // is OR-ed into every texel (0xFF000000 for X8R8G8B8).
    const uint32_t* ArgbView(uint32_t* pitchPixels, uint32_t* alphaMask);
    // The pixels were written (draws, clears, copies, unlocks).
    void MarkDirty() {
        m_viewDirty = true;
        m_stamp = NextContentStamp();
    }
    // The content stamp of the pixels as they are now (NextContentStamp).
    uint64_t Stamp() const { return m_stamp.load(); }

protected:
    ~SoftSurface() override;

private:
    std::shared_ptr<DeviceCore> m_core;
    uint32_t m_width, m_height;
    GfxFormat m_format;
    GfxPool m_pool;
    uint32_t m_usage;
    bool m_countsInPool;
    uint32_t m_pitch = 0;
    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_view;
    bool m_viewDirty = true;
    bool m_locked = false;
    std::atomic<uint64_t> m_stamp{NextContentStamp()};
};

class SoftTexture final : public InterfaceBase<IGfxTexture> {
public:
    // Takes the level surface (with its first reference).
    SoftTexture(std::shared_ptr<DeviceCore> core, SoftSurface* level, bool countsInPool);

    GfxResult GetDevice(IGfxDevice** device) override;
    GfxResourceType GetType() override { return kGfxRtypeTexture; }
    uint32_t GetLevelCount() override { return 1; }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) override;
    GfxResult GetSurfaceLevel(uint32_t level, IGfxSurface** surface) override;
    GfxResult LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                       uint32_t flags) override;
    GfxResult UnlockRect(uint32_t level) override;

    SoftSurface* Level() const { return m_level; }

protected:
    ~SoftTexture() override;

private:
    std::shared_ptr<DeviceCore> m_core;
    SoftSurface* m_level;
    bool m_countsInPool;
};

// A new reference to the core's device, or kGfxErrInvalidCall when it is gone.
GfxResult CoreDevice(DeviceCore* core, IGfxDevice** device);

// The software class behind an interface pointer, or null for a foreign object.
SoftSurface* AsSoft(IGfxSurface* s);
SoftTexture* AsSoft(IGfxTexture* t);

}  // namespace gfxsoft
