#pragma once
// What a window backend provides: native windows, device input and the few
// desktop services the program uses (cursor, message box, screen saver). A
// backend turns its device events into window messages through DeviceInput
// (DeviceInput.h), so the code above this layer never learns which one runs;
// the pointer position, too, is the one those events carried, in client pixels
// of the size the program set, however large the native window is shown. Every operation
// but Wake runs on the thread that owns the windows.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/WindowTypes.h"

class IPresentTarget;

namespace wnd {

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // Short name for diagnostics ("sdl", "headless").
    virtual const char* Name() const = 0;

    // Native window of a window object; geometry is the client area in screen pixels.
    virtual bool CreateNativeWindow(Handle h, const std::u16string& title, int x, int y, int width,
                                    int height, bool visible, bool decorated) = 0;
    virtual void DestroyNativeWindow(Handle h) = 0;
    virtual void SetTitle(Handle h, const std::u16string& title) = 0;
    virtual void SetVisible(Handle h, bool visible, bool minimized) = 0;
    virtual void SetGeometry(Handle h, int x, int y, int width, int height) = 0;
    virtual void SetDecorated(Handle h, bool decorated) = 0;
    // Kept above other windows: the full-screen window. A backend with a screen
    // shows it over the whole screen its position lies on, the client area (still
    // the size set) scaled to the largest size of its shape that fits and centred
    // (Letterbox.h), and reports pointer positions in client pixels all the same.
    virtual void SetTopmost(Handle, bool) {}

    // Delivers due device events as window messages; never blocks.
    virtual void PollInput() = 0;
    // Blocks until device input may be waiting, Wake is called, or timeoutMs passes
    // (kInfinite waits without a limit).
    virtual void WaitInput(uint32_t timeoutMs) = 0;
    // Ends a WaitInput early; callable from any thread.
    virtual void Wake() = 0;

    virtual Point GetScreenSize() = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Blocks until dismissed; returns the button (IDOK ...).
    virtual int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;

    // The native window object of a window (an SDL_Window* under SDL), or null
    // when the backend has none. Only the presentation bridge uses it.
    virtual void* NativeWindow(Handle) { return nullptr; }
    // Where the drawing device presents frames for a window (PresentTarget.h of
    // the drawing device). Called on the owning thread; the target must be
    // destroyed before the window.
    virtual std::unique_ptr<IPresentTarget> CreatePresentTarget(Handle h) = 0;
};

}  // namespace wnd
