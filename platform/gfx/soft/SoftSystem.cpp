// The software display system: adapters, their modes and monitors, format
// checks and device creation.

#include <algorithm>

#include "common/InterfaceBase.h"
#include "platform/gfx/SoftwareGfx.h"
#include "platform/gfx/soft/PixelFormats.h"
#include "platform/gfx/soft/SoftDevice.h"

namespace gfxsoft {
namespace {

// Every query answers from a copy of the configuration taken at construction, and an adapter index
// at or past the adapter count is refused.
class SoftSystem final : public InterfaceBase<IGfxSystem> {
public:
    explicit SoftSystem(const GfxDisplayConfig& config) : m_config(config) {}

    uint32_t GetAdapterCount() override { return uint32_t(m_config.adapters.size()); }

    uint32_t GetAdapterModeCount(uint32_t adapter, GfxFormat format) override {
        // An unknown adapter gives a count of zero rather than an error.
        if (adapter >= GetAdapterCount()) return 0;
        const auto& modes = m_config.adapters[adapter].modes;
        return uint32_t(std::count_if(modes.begin(), modes.end(), [&](const GfxDisplayMode& m) { return m.format == format; }));
    }

    GfxResult EnumAdapterModes(uint32_t adapter, GfxFormat format, uint32_t index, GfxDisplayMode* mode) override {
        if (adapter >= GetAdapterCount() || !mode) return kGfxErrInvalidCall;
        // The index counts only modes of the requested format: with modes X8 640x480, A8 800x600
        // and X8 1024x768, index 1 for X8 returns 1024x768.
        uint32_t k = 0;
        for (const auto& m : m_config.adapters[adapter].modes) {
            if (m.format != format) continue;
            if (k++ == index) {
                *mode = m;
                return kGfxOk;
            }
        }
        return kGfxErrInvalidCall;
    }

    GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode* mode) override {
        if (adapter >= GetAdapterCount() || !mode) return kGfxErrInvalidCall;
        *mode = m_config.adapters[adapter].desktop;
        return kGfxOk;
    }

    GfxResult GetAdapterMonitorRect(uint32_t adapter, GfxRect* rect) override {
        if (adapter >= GetAdapterCount() || !rect) return kGfxErrInvalidCall;
        *rect = m_config.adapters[adapter].monitor;
        return kGfxOk;
    }

    GfxResult GetDeviceCaps(uint32_t adapter, GfxCaps* caps) override {
        if (adapter >= GetAdapterCount() || !caps) return kGfxErrInvalidCall;
        *caps = GfxCaps{};
        caps->maxTextureWidth = m_config.maxTextureWidth;
        caps->maxTextureHeight = m_config.maxTextureHeight;
        if (m_config.dynamicTextures) caps->caps2 |= kGfxCaps2DynamicTextures;
        if (m_config.pow2Only) caps->textureCaps |= kGfxTexCapsPow2;
        return kGfxOk;
    }

    GfxResult CheckDeviceType(uint32_t adapter, GfxFormat displayFormat, GfxFormat backBufferFormat,
                              bool windowed) override {
        if (adapter >= GetAdapterCount()) return kGfxErrInvalidCall;
        auto rgb32 = [](GfxFormat f) { return f == kGfxFmtX8R8G8B8 || f == kGfxFmtA8R8G8B8; };
        // Only 32-bit RGB back buffers are accepted; windowed mode also needs a 32-bit display
        // format, and full screen needs at least one listed mode in that format.
        if (!rgb32(backBufferFormat)) return kGfxErrNotAvailable;
        if (windowed) return rgb32(displayFormat) ? kGfxOk : kGfxErrNotAvailable;
        return GetAdapterModeCount(adapter, displayFormat) > 0 ? kGfxOk : kGfxErrNotAvailable;
    }

    GfxResult CheckDeviceFormat(uint32_t adapter, GfxFormat /*adapterFormat*/, uint32_t usage, GfxResourceType type,
                                GfxFormat format) override {
        if (adapter >= GetAdapterCount()) return kGfxErrInvalidCall;
        // A format with no known pixel size is unavailable for any use.
        if (BytesPerPixel(format) == 0) return kGfxErrNotAvailable;
        if (usage & kGfxUsageRenderTarget)
            return format == kGfxFmtX8R8G8B8 || format == kGfxFmtA8R8G8B8 ? kGfxOk : kGfxErrNotAvailable;
        if (IsYuv(format))
            return (type == kGfxRtypeTexture ? m_config.yuvTextures : m_config.yuvSurfaces) ? kGfxOk
                                                                                            : kGfxErrNotAvailable;
        return kGfxOk;
    }

    GfxResult CheckDeviceFormatConversion(uint32_t adapter, GfxFormat source, GfxFormat target) override {
        if (adapter >= GetAdapterCount()) return kGfxErrInvalidCall;
        // Conversion is only into 32-bit RGB, and YUV sources follow the surface setting.
        if (target != kGfxFmtX8R8G8B8 && target != kGfxFmtA8R8G8B8) return kGfxErrNotAvailable;
        if (IsYuv(source)) return m_config.yuvSurfaces ? kGfxOk : kGfxErrNotAvailable;
        return BytesPerPixel(source) ? kGfxOk : kGfxErrNotAvailable;
    }

    GfxResult CreateDevice(uint32_t adapter, GfxPresentParams* params, IGfxDevice** device) override {
        if (adapter >= GetAdapterCount() || !params || !device) return kGfxErrInvalidCall;
        *device = nullptr;
        auto* d = new SoftDevice(this, m_config, adapter);
        // The first reference is taken before Init, so a failed Init destroys the device through
        // Release, and on success that same reference goes to the caller.
        d->AddRef();
        GfxResult r = d->Init(*params);
        if (GfxFailed(r)) {
            d->Release();
            return r;
        }
        *device = d;
        return kGfxOk;
    }

private:
    GfxDisplayConfig m_config;
};

}  // namespace
}  // namespace gfxsoft

GfxAdapterConfig GfxDisplayConfig::AdapterForDesktop(int w, int h, int x, int y) {
    GfxAdapterConfig a;
    a.monitor = GfxRect{x, y, x + w, y + h};
    a.desktop = GfxDisplayMode{uint32_t(w), uint32_t(h), 60, kGfxFmtX8R8G8B8};
    static const uint32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768}, {1280, 720}, {1280, 800},
                                         {1280, 960},  {1280, 1024}, {1366, 768}, {1600, 900}, {1600, 1200},
                                         {1920, 1080}, {1920, 1200}};
    bool desktopListed = false;
    for (const auto& s : kSizes) {
        // Sizes wider or taller than the desktop are skipped: a 1440x900 desktop keeps the list up
        // to 1366x768 and then appends 1440x900 itself, since that size is not in the table.
        if (s[0] > uint32_t(w) || s[1] > uint32_t(h)) continue;
        a.modes.push_back(GfxDisplayMode{s[0], s[1], 60, kGfxFmtX8R8G8B8});
        desktopListed |= s[0] == uint32_t(w) && s[1] == uint32_t(h);
    }
    if (!desktopListed) a.modes.push_back(a.desktop);
    return a;
}

GfxDisplayConfig GfxDisplayConfig::ForDesktop(int w, int h) {
    GfxDisplayConfig c;
    c.adapters.push_back(AdapterForDesktop(w, h));
    return c;
}

IGfxSystem* CreateSoftwareGfxSystem(const GfxDisplayConfig& config) {
    auto* s = new gfxsoft::SoftSystem(config);
    // The caller receives this first reference.
    s->AddRef();
    return s;
}

bool GfxSimulateDeviceLoss(IGfxDevice* device, bool lost) {
    // A device from another implementation gives false.
    auto* d = dynamic_cast<gfxsoft::SoftDevice*>(device);
    if (!d) return false;
    d->SimulateLoss(lost);
    return true;
}

int GfxDefaultPoolCount(IGfxDevice* device) {
    auto* d = dynamic_cast<gfxsoft::SoftDevice*>(device);
    // A device from another implementation gives -1, which no real count can be.
    return d ? d->DefaultPoolCount() : -1;
}
