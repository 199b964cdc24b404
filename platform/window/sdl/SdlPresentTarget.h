#pragma once
// Frames of the drawing device shown in an SDL window: scaled to the window,
// letterboxed when the shapes differ (Letterbox.h), paced by the display. SDL's renderer
// lives on the main thread: a frame presented from another thread is copied and
// handed to the main thread, which shows it while it pumps or waits for input;
// the presenting thread waits (briefly) until it is on screen, as with vsync.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/FramePacer.h"
#include "platform/core/Sync.h"
#include "platform/gfx/PresentTarget.h"

namespace wnd {

class SdlBackend;

class SdlPresentTarget : public IPresentTarget {
public:
    SdlPresentTarget(SdlBackend* backend, SDL_Window* window);
    ~SdlPresentTarget() override;

    bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) override;
    // A hidden or minimised window; the drawer waits one display period.
    bool IsOccluded() override;
    // The window keeps the picture it shows, paced to the display's refresh
    // rate; false once the window was uncovered, resized or shown again.
    bool RepeatFrame() override;

    // On the main thread: shows a frame handed over by another thread.
    void ShowPending();
    // On the main thread: shows the last frame again, fitted to the window as it
    // is now (after a resize or a switch to or from full screen).
    void Redraw();
    SDL_Window* Window() const { return m_window; }

private:
    bool Show(const uint32_t* pixels, int width, int height, int pitch);
    // The frame into the texture, and on screen.
    bool Update(const uint32_t* pixels, int width, int height, int pitch);
    // Runs a call into the renderer: under a graphics driver (any renderer but
    // SDL's software one) as such (RunInGraphicsDriver, SdlBackend.h).
    void InRenderer(const std::function<void()>& call);
    // The renderer SDL picks for the window (the accelerated one where it
    // can), named in a trace line; false when there is none, and then the
    // program is asked to end.
    bool CreateRenderer();
    // The texture, fitted to the window with black bars, on screen.
    void Draw();
    // Notes the window events after which the picture must be drawn again.
    static int WatchEvents(void* self, SDL_Event* e);

    SdlBackend* m_backend;
    SDL_Window* m_window;
    SDL_Renderer* m_renderer = nullptr;
    bool m_driver = false;  // the renderer runs a graphics driver
    bool m_noRenderer = false;  // none could be made: none is tried again
    SDL_Texture* m_texture = nullptr;
    int m_texWidth = 0, m_texHeight = 0;

    std::mutex m_lock;  // the hand-over below
    std::vector<uint32_t> m_pending;
    int m_pendingWidth = 0, m_pendingHeight = 0;
    bool m_hasPending = false;
    Event m_shown{false, false};

    uint32_t m_windowId = 0;
    std::atomic<bool> m_repaint{true};
    std::atomic<uint32_t> m_refreshRate{60};
    FramePacer m_pacer;  // the drawing thread's
};

}  // namespace wnd
