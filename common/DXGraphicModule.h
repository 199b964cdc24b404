#pragma once
// Render module: everything drawn is one. The draw list calls the five frame and
// device operations in ascending key order. Slot order is shared with both
// libraries: AddRef, Release, OnLostDevice, OnResetDevice, PreRender, Render,
// PostRender. Every operation returns 1 for success (bit 0), 0 otherwise.

#include <cstdint>

#include "common/IFace.h"
#include "platform/gfx/GfxDevice.h"

struct DXGraphicModule : IFace {
    // The device is about to be reset or replaced: release default-pool resources.
    virtual int32_t OnLostDevice() = 0;
    // The device was reset (or is the new adapter's device): re-create and re-lay.
    // The device pointer carries no added reference.
    virtual int32_t OnResetDevice(IGfxDevice* device) = 0;
    // Before the back buffer is cleared: uploads, drawing into render textures.
    virtual int32_t PreRender() = 0;
    // Between BeginScene and EndScene; the back buffer is the render target.
    virtual int32_t Render() = 0;
    // After EndScene, before Present.
    virtual int32_t PostRender() = 0;

protected:
    ~DXGraphicModule() = default;
};
