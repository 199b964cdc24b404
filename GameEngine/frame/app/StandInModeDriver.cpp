/*
 * A fallback mode driver that brings up the sound and graphic bases, draws a plain background with
 * an optional title picture, and ends when the window closes or Esc or Ctrl+Q is pressed. Init
 * registers its messages before the bases, and keys and draw modules after them. Exit unregisters
 * those and takes the bases down, graphics before sound. Step renders one frame per pass until
 * m_quit is set by OnMessage or OnKey.
 */
#include "GameEngine/frame/app/StandInModeDriver.h"

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/media/graphics/PictureView.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "platform/core/Diagnostics.h"
#include "platform/window/WindowSystem.h"

StandInModeDriver& StandInModeDriver::Instance() {
    // There is one instance per process, made on first use.
    static StandInModeDriver d;
    return d;
}

bool StandInModeDriver::Init() {
    // Clearing the state lets a later Init start a fresh run.
    m_quit = false;
    m_steps = 0;
    if (!RegisterMessageHandlers(this, {wnd::WM_CLOSE, wnd::WM_MOVE})) return false;
    // Recorded so that Exit unregisters the handlers only when this registration succeeded.
    m_registered = true;
    char16_t error[260] = {};
    if (!DX8SoundBase::Initialize(error, 260)) {
        ShowFormattedMessageBox(u"ExeModule", u"SoundBase initialisation error \n %s.", std::u16string(error));
        return false;
    }
    // Sound comes up first. A graphic failure returns after the sound base is already up, and its
    // message box names which base failed.
    if (!DX9GraphicBase::Initialize(error, 260)) {
        ShowFormattedMessageBox(u"ExeModule", u"GraphicBase initialisation error \n %s.", std::u16string(error));
        return false;
    }
    KeyAccelerator::RegisterList(this, {kKeyEsc, kKeyCtrlQ});
    DX9GraphicBase::RegisterModule(this, kDrawKey);
    LoadPicture();
    return true;
}

bool StandInModeDriver::Step() {
    // Once quit is set, no further frame is drawn.
    if (m_quit) return false;
    ++m_steps;
    DX9GraphicBase::RenderFrame();
    // Pace the loop without missing input: wait for a message or the next frame.
    wnd::WaitForInput(kFrameMs);
    return !m_quit;
}

void StandInModeDriver::LoadPicture() {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(kPicturePath));
    // A missing picture is not an error: the driver still runs with only its background and band.
    if (file.IsNull()) {
        DebugPrintf(u"stand-in driver: no picture %s", std::u16string(kPicturePath));
        return;
    }
    PictureView* view = new PictureView();
    // The holder takes the view first, so Reset below releases it when decoding fails.
    m_picture.Assign(view);
    if (!view->Load(file.Get())) {
        DebugPrintf(u"stand-in driver: cannot decode %s", std::u16string(kPicturePath));
        m_picture.Reset();
        return;
    }
    DX9GraphicBase::RegisterModule(m_picture.Get(), kPictureKey);
}

void StandInModeDriver::Exit() {
    // The picture module is unregistered before its holder drops it.
    if (!m_picture.IsNull()) DX9GraphicBase::UnregisterModule(m_picture.Get());
    m_picture.Reset();
    DX9GraphicBase::UnregisterModule(this);
    KeyAccelerator::UnregisterList(this, {kKeyEsc, kKeyCtrlQ});
    if (m_registered) UnregisterMessageHandlers(this, {wnd::WM_CLOSE, wnd::WM_MOVE});
    m_registered = false;
    // Terminates in the reverse order of Init: graphics, then sound.
    DX9GraphicBase::Terminate();
    DX8SoundBase::Terminate();
}

wnd::LResult StandInModeDriver::OnMessage(wnd::Handle, uint32_t message, wnd::WParam, wnd::LParam) {
    if (message == wnd::WM_CLOSE) {
        // The window is not closed directly: the loop ends and the shut-down runs.
        m_quit = true;
        return 0;
    }
    // After a window move onto another adapter, the graphic base switches to it.
    if (message == wnd::WM_MOVE && DX9GraphicBase::CheckAdapterChange()) DX9GraphicBase::SwitchAdapter();
    return 1;
}

void StandInModeDriver::OnKey(uint32_t keyCode) {
    if (keyCode == kKeyEsc || keyCode == kKeyCtrlQ) m_quit = true;
}

int32_t StandInModeDriver::OnResetDevice(IGfxDevice* device) {
    m_device = device;
    return 1;
}

int32_t StandInModeDriver::Render() {
    IGfxDevice* d = DX9GraphicBase::GetDevice();
    // Without a device, this frame is skipped and 1 is still returned.
    if (!d) return 1;
    // A plain picture: a dark background with a band across the middle, so a
    // running window is easy to tell from a dead one.
    int w = DX9GraphicBase::GetScreenWidth(), h = DX9GraphicBase::GetScreenHeight();
    GfxRect all{0, 0, w, h};
    d->Clear(1, &all, kGfxClearTarget, 0xFF101828, 1.0f, 0);
    // For an 800 x 600 screen the band is {100, 262, 700, 337}, with integer division rounding
    // down.
    GfxRect band{w / 8, h * 7 / 16, w * 7 / 8, h * 9 / 16};
    d->Clear(1, &band, kGfxClearTarget, 0xFF3C6E9E, 1.0f, 0);
    // The line lies just under the band: 4 pixels tall when the height is at least 300, else 1.
    // For 600 it is {100, 337, 700, 341}.
    GfxRect line{w / 8, h * 9 / 16, w * 7 / 8, h * 9 / 16 + (h >= 300 ? 4 : 1)};
    d->Clear(1, &line, kGfxClearTarget, 0xFFE0B050, 1.0f, 0);
    return 1;
}
