#pragma once
// The SDL2 backend: real windows, keyboard and pointer, message boxes and the
// screen saver switch. Everything runs on the thread that owns the windows
// (the main thread): window changes asked for on another thread are made by
// that thread at its next pump; Wake and MessageBox may be called from any
// thread.
//
// A window's client area is always the size the program set. A topmost window
// is the full-screen one: its native window covers the whole screen of the
// monitor it was placed on, frames are scaled to fit it (Letterbox.h) and
// pointer positions are taken back to client pixels, so the program sees the
// same client area in both modes. Leaving full screen restores the window at
// its own size, 1:1.

#include <SDL.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/WindowBackend.h"

namespace wnd {

class SdlPresentTarget;

// Marks a call on this thread that waits for an event from the server or runs
// the renderer's graphics driver: a display lost inside it ends the program
// from there, without returning into the call (SdlBackend.cpp tells why).
class ServerCall {
public:
    ServerCall();
    ~ServerCall();
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;
};

// Runs a call into the renderer's graphics driver, as a server call. A driver
// may also fault when its connection broke under it (it does not look at
// every reply it waits for): such a fault ends the program as a loss inside a
// server call does. Other faults are left as they are.
void RunInGraphicsDriver(const std::function<void()>& call);

// The display the program uses, as its variables name it (":0 named in
// DISPLAY"), for the lines that tell what it cannot do there.
std::string NamedDisplay();

class SdlBackend : public IWindowBackend {
public:
    // Starts SDL's video and event subsystems; null (and *error set) when that fails.
    static std::unique_ptr<SdlBackend> Create(std::string* error);
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    bool CreateNativeWindow(Handle h, const std::u16string& title, int x, int y, int width, int height,
                            bool visible, bool decorated) override;
    void DestroyNativeWindow(Handle h) override;
    void SetTitle(Handle h, const std::u16string& title) override;
    void SetVisible(Handle h, bool visible, bool minimized) override;
    void SetGeometry(Handle h, int x, int y, int width, int height) override;
    void SetDecorated(Handle h, bool decorated) override;
    void SetTopmost(Handle h, bool topmost) override;
    void PollInput() override;
    void WaitInput(uint32_t timeoutMs) override;
    void Wake() override;
    Point GetScreenSize() override;
    void SetCursorVisible(bool visible) override;
    int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) override;
    void SetScreenSaverEnabled(bool enabled) override;
    void* NativeWindow(Handle h) override;
    std::unique_ptr<IPresentTarget> CreatePresentTarget(Handle h) override;

    // Notes the native windows as they are now (SDL may make one anew for a
    // renderer of its own), so that their destruction by another program is
    // told from that of windows that are no longer the program's.
    void TrackNativeWindows();

    // Targets whose frames from other threads are shown while the main thread pumps.
    void AddPresentTarget(SdlPresentTarget* t);
    void RemovePresentTarget(SdlPresentTarget* t);

    // Whether the connection to the display was lost (the X server went away):
    // from then on nothing is sent to it.
    static bool DisplayLost();
    // From any thread: the program leaves a display that does not answer. It
    // counts as lost from now on, and the connections to it are shut down, so
    // that a call waiting on it meets the loss (WindowSystem.h, AbandonDisplay).
    static void AbandonDisplay();

private:
    struct Native {
        SDL_Window* window = nullptr;
        // The geometry and frame the program set (client area in screen pixels).
        int x = 0, y = 0, width = 1, height = 1;
        bool decorated = true;
        bool fullScreen = false;
    };

    SdlBackend() = default;
    void Translate(const SDL_Event& e);
    SDL_Window* Find(Handle h) const;
    Native* FindNative(Handle h);
    Handle FindById(uint32_t id) const;
    // Full screen: the native window over the screen that holds the set position.
    static void CoverScreen(const Native& n);
    // A position in the native window as client pixels of the program's window.
    Point ToClient(Handle h, int x, int y);
    // Frames of the window drawn again at its present native size.
    void Redraw(Handle h);
    // Once the display is lost: the program is asked to end (once), as by a
    // termination signal, and goes its usual way out.
    void EndOnLostDisplay();
    // Every event SDL has, translated; whether there was any.
    bool TranslatePending();
    // Waits on the X connection and the wake event (SdlBackend.cpp tells why).
    void WaitOnDisplay(uint32_t timeoutMs);
    // On another thread than the windows' owner: keeps the change for the
    // owner (which makes it at its next pump), wakes it and returns true.
    bool DeferToOwner(std::function<void()> change);
    // On the owner thread: the changes other threads asked for.
    void RunDeferred();

    uint32_t m_wakeEvent = 0;
    // Set by Wake from any thread while the main thread waits on the display.
    int m_wakeFd = -1;
    // The X connection's socket once the first window exists; -1 otherwise,
    // and then the main thread waits in SDL's own wait.
    std::atomic<int> m_displayFd{-1};
    bool m_quitPosted = false;
    std::map<Handle, Native> m_windows;
    std::vector<SdlPresentTarget*> m_targets;  // main thread only
    std::mutex m_deferredLock;
    std::vector<std::function<void()>> m_deferred;
};

}  // namespace wnd
