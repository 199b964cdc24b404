#pragma once
// A minimal mode driver for the program before the script engine exists: brings
// up the sound and graphic bases, shows the window with the title picture of the
// "System" pack ("System/Title.png") over a plain background, and ends when the
// window is closed (close button, Ctrl+Q or Esc).

#include <atomic>

#include "GameEngine/frame/app/ModeDriver.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "GameEngine/frame/window/WinMessInterface.h"
#include "common/DXGraphicModule.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class StandInModeDriver final : public IModeDriver,
                                public WinMessInterface,
                                public KeyAcceleratorCallBack,
                                public InterfaceBaseNoRef<DXGraphicModule> {
public:
    static constexpr uint32_t kKeyEsc = 0x1B;
    static constexpr uint32_t kKeyCtrlQ = 0x40000051;
    // Draw key of its picture (the fade sprite's place: on top of everything).
    static constexpr int kDrawKey = 10000;
    // Frame pacing while the main thread draws.
    static constexpr uint32_t kFrameMs = 16;
    // The picture shown, and its draw key (above the background).
    static constexpr const char16_t* kPicturePath = u"System/Title.png";
    static constexpr int kPictureKey = 10001;

    static StandInModeDriver& Instance();

    void Reference() override { AddRef(); }
    void Unreference() override { Release(); }
    bool Init() override;
    bool Step() override;
    void Exit() override;

    wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;
    void OnKey(uint32_t keyCode) override;

    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

    bool QuitRequested() const { return m_quit.load(); }
    uint64_t StepCount() const { return m_steps; }

private:
    StandInModeDriver() = default;
    void LoadPicture();

    std::atomic<bool> m_quit{false};
    bool m_registered = false;
    uint64_t m_steps = 0;
    IGfxDevice* m_device = nullptr;
    IFaceHolder<DXGraphicModule> m_picture;
};
