#pragma once
// The graphic base: the one owner of the drawing device. Reads the graphics
// settings, enumerates adapters and modes, chooses the full-screen mode, makes
// one device per adapter, places the main window for windowed or full-screen
// play in the 4:3 or wide shape, draws frames through the draw list, and
// recovers from device loss. A process-wide static module reached through
// static operations.

#include <cstddef>
#include <cstdint>

#include "GameEngine/frame/window/WinMessInterface.h"
#include "GameEngine/media/graphics/GraphicBaseHost.h"
#include "common/DXGraphicModule.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/gfx/GfxDevice.h"

class DX9GraphicBase final : public InterfaceBaseNoRef<WinMessInterface> {
public:
    // The static module object (start-up takes its first reference).
    static DX9GraphicBase& Instance();

    // Never registered with the window-message registry; answers 1.
    wnd::LResult OnMessage(wnd::Handle, uint32_t, wnd::WParam, wnd::LParam) override { return 1; }

    // Replaces the seams (before Initialize; empty members get defaults).
    static void SetHost(const GraphicBaseHost& host);

    static int32_t Initialize(char16_t* errorText, size_t capacity);
    static void Terminate();
    static int32_t RenderFrame();
    static int IsFullScreen();
    static int ChangeWindowMode(int mode);
    static void ToggleDisplayType();
    static void GetWindowPos(int* x, int* y);
    static int32_t RegisterModule(DXGraphicModule* module, int key);
    static int32_t UnregisterModule(DXGraphicModule* module);
    static void SetThreadRendering(int32_t on);
    static IGfxDevice* GetDevice();
    static const GfxCaps* GetDeviceCaps();
    static int GetDisplayType();
    static int GetScreenWidth();
    static int GetScreenHeight();
    static bool IsDeviceLost();
    static int32_t ResetDevice(int mode);
    static int32_t CheckAdapterChange();
    static int32_t SwitchAdapter();
    static int32_t IsTypeMiniNote();
    static int32_t IsAutoDisplaySetting();
    static int32_t IsWideModeSelectable();
    static int32_t CanToggleFullScreen();
    static void SetDialogBoxMode(int32_t on);
    static void MinimizeWindow();
    static void RestoreWindow();
    static int32_t IsYuvSupported();
    static int32_t IsYuvTextureSupported();
    static GfxFormat GetYuvFormat();
    static GfxFormat GetDisplayFormat();

    static int32_t GetLastError();
    static bool IsInitialized();
    static Mutex& GetRenderMutex();
    // Window size and the current adapter (layout and tests).
    static int GetWindowWidth();
    static int GetWindowHeight();
    static int GetCurrentAdapter();
    static bool HasExactWideMode(int adapter);

protected:
    void Start() override;
    void Stop() override;

private:
    DX9GraphicBase() = default;
};
