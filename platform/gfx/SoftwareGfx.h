#pragma once
// The software renderer behind IGfxSystem / IGfxDevice, and its display model.
//
// Our display: one or more adapters, each with a monitor rectangle on the desktop
// and a desktop mode. Full screen is desktop full screen with scaling and
// letterboxing, so the mode list offers the desktop size plus the usual 4:3 and
// wide sizes that fit in it (X8R8G8B8 at 60 Hz).

#include <vector>

#include "platform/gfx/GfxDevice.h"

struct GfxAdapterConfig {
    GfxRect monitor{0, 0, 0, 0};
    GfxDisplayMode desktop;
    std::vector<GfxDisplayMode> modes;  // in enumeration order
};

struct GfxDisplayConfig {
    std::vector<GfxAdapterConfig> adapters;
    uint32_t maxTextureWidth = 8192;
    uint32_t maxTextureHeight = 8192;
    bool dynamicTextures = true;  // caps: dynamic textures offered
    bool pow2Only = false;        // caps: textures must have power-of-two sizes
    bool yuvTextures = false;     // YUY2/UYVY accepted as texture formats
    bool yuvSurfaces = true;      // YUY2/UYVY off-screen surfaces convertible to RGB
    // A frame that would come out the same as the one shown last is not drawn
    // again: Present hands the target a repeat (PresentTarget.h) instead.
    bool skipUnchangedFrames = true;

    // One adapter whose monitor is at (x, y) with the desktop size w x h.
    static GfxAdapterConfig AdapterForDesktop(int w, int h, int x = 0, int y = 0);
    static GfxDisplayConfig ForDesktop(int w, int h);
};

// A new display system with one reference held by the caller.
IGfxSystem* CreateSoftwareGfxSystem(const GfxDisplayConfig& config);

// Test and platform hooks on a device made by the software system:
// lost = true makes the device lost (Present and TestCooperativeLevel report
// kGfxErrDeviceLost); lost = false lets it be reset (kGfxErrDeviceNotReset until
// Reset succeeds). Returns false for a device of another kind.
bool GfxSimulateDeviceLoss(IGfxDevice* device, bool lost);
// Number of live default-pool resources of the device (what blocks Reset).
int GfxDefaultPoolCount(IGfxDevice* device);
