#pragma once
// The in-game menu bar: the strip of buttons at the top of the screen during
// play. The library holds one; the host takes it with SetMenuBar, calls Init at
// every start of the engine thread, then AddRef (the first one loads the
// pictures), Process once per tick, and Release when the thread ends.
// Slot order (shared with the program): AddRef, Release, the five render-module
// operations, then Init, Process, SetSpeedChanged, SetRewindArmed,
// UpdatePauseButton, Rewind, ToggleAutoMode, SetFeelGauge.

#include <cstdint>

#include "common/DXGraphicModule.h"
#include "platform/gfx/GfxDevice.h"

struct IEngine;

struct IMenuBar : DXGraphicModule {
    // Stores the device and the engine; nothing else.
    virtual int32_t Init(IGfxDevice* device, IEngine* engine) = 0;  // 7
    // One step of input, fades and actions; now is the running script's clock
    // in ticks. Always 1.
    virtual int32_t Process(uint32_t now) = 0;  // 8
    virtual int32_t SetSpeedChanged(int32_t flag) = 0;  // 9
    virtual int32_t SetRewindArmed(int32_t flag) = 0;  // 10
    virtual int32_t UpdatePauseButton() = 0;  // 11
    virtual int32_t Rewind() = 0;  // 12
    virtual int32_t ToggleAutoMode() = 0;  // 13
    // The gauge rests at the engine's current feelings.
    virtual int32_t SetFeelGauge(IEngine* engine) = 0;  // 14

protected:
    ~IMenuBar() = default;
};
