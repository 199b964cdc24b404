#pragma once
// The menu interface: every system menu of the menu library is one. The host
// asks the library for a menu by mode number or request code, calls Init with
// its device and engine, registers the menu as a render module, calls Process
// once per tick until it returns 0, unregisters it and calls Term.
// Slot order (shared with the program): AddRef, Release, the five render-module
// operations, then Init, Term, Select, Process, SetCloseRequest,
// GetCloseRequest, GetKeepBgm.

#include <cstdint>

#include "common/DXGraphicModule.h"
#include "platform/gfx/GfxDevice.h"

struct IEngine;

struct IMenuBase : DXGraphicModule {
    // Keeps the device and the engine, loads the pictures and resets the state;
    // 0 when the base picture could not be loaded (the host ignores the result).
    virtual int32_t Init(IGfxDevice* device, IEngine* engine) = 0;  // 7
    // Releases the pictures and sprites; 0 when nothing was loaded.
    virtual int32_t Term() = 0;  // 8
    // Performs an item; 0 when the menu has finished, 1 to keep running.
    virtual int32_t Select(int32_t item) = 0;  // 9
    // One tick of input and state: 1 running, 0 finished.
    virtual int32_t Process() = 0;  // 10
    // The host's request to close (1: window closed or quit key; 0: cleared).
    virtual void SetCloseRequest(int32_t value) = 0;  // 11
    virtual int32_t GetCloseRequest() = 0;  // 12
    // 1 when the menu hands over to a sibling menu and the menu music goes on.
    virtual int32_t GetKeepBgm() = 0;  // 13

protected:
    ~IMenuBase() = default;
};
