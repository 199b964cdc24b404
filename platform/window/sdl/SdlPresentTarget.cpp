#include "platform/window/sdl/SdlPresentTarget.h"

#include <cstring>
#include <string>

#include "platform/core/Diagnostics.h"
#include "platform/core/ErrorOutput.h"
#include "platform/window/Letterbox.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/sdl/SdlBackend.h"

namespace wnd {

namespace {
// Longest wait of another thread for its frame to reach the screen; a main
// thread that is busy elsewhere drops the frame instead of stalling the drawer.
constexpr uint32_t kHandOverWaitMs = 100;
}  // namespace

SdlPresentTarget::SdlPresentTarget(SdlBackend* backend, SDL_Window* window) : m_backend(backend), m_window(window) {
    m_backend->AddPresentTarget(this);
    m_windowId = SDL_GetWindowID(window);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) m_refreshRate = uint32_t(mode.refresh_rate);
    SDL_AddEventWatch(&SdlPresentTarget::WatchEvents, this);
}

SdlPresentTarget::~SdlPresentTarget() {
    SDL_DelEventWatch(&SdlPresentTarget::WatchEvents, this);
    m_backend->RemovePresentTarget(this);
    // Without the display the renderer stays as it is: SDL still holds it.
    if (SdlBackend::DisplayLost()) return;
    RunInGraphicsDriver([this] {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
    });
}

bool SdlPresentTarget::IsOccluded() {
    uint32_t f = SDL_GetWindowFlags(m_window);
    if ((f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0) return false;
    // Nothing is shown, but the drawer is still held to the display's pace.
    m_pacer.WaitFrame();
    return true;
}

int SdlPresentTarget::WatchEvents(void* self, SDL_Event* e) {
    auto* t = static_cast<SdlPresentTarget*>(self);
    if (e->type != SDL_WINDOWEVENT || e->window.windowID != t->m_windowId) return 1;
    switch (e->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: t->m_repaint = true; break;
        default: break;
    }
    return 1;
}

bool SdlPresentTarget::RepeatFrame() {
    if (m_repaint.load()) return false;
    if (m_pacer.Rate() != m_refreshRate.load()) m_pacer.SetRate(m_refreshRate.load());
    m_pacer.WaitFrame();
    return true;
}

bool SdlPresentTarget::PresentFrame(const uint32_t* pixels, int width, int height, int pitch) {
    if (!pixels || width < 1 || height < 1 || pitch < width * 4) return false;
    // Nothing reaches a lost display; the drawer is still held to its pace.
    if (SdlBackend::DisplayLost()) {
        m_pacer.WaitFrame();
        return true;
    }
    // The present waits for the display itself; repeats count from it.
    struct Shown {
        FramePacer& pacer;
        ~Shown() { pacer.FrameShown(); }
    } shown{m_pacer};
    if (IsOwnerThread()) return Show(pixels, width, height, pitch);
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pending.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&m_pending[size_t(y) * size_t(width)],
                        reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch), size_t(width) * 4);
        m_pendingWidth = width;
        m_pendingHeight = height;
        m_hasPending = true;
    }
    m_backend->Wake();
    m_shown.Wait(kHandOverWaitMs);
    return true;
}

void SdlPresentTarget::ShowPending() {
    std::vector<uint32_t> frame;
    int w, h;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_hasPending) return;
        frame.swap(m_pending);
        w = m_pendingWidth;
        h = m_pendingHeight;
        m_hasPending = false;
    }
    Show(frame.data(), w, h, w * 4);
    m_shown.Set();
}

bool SdlPresentTarget::Show(const uint32_t* pixels, int width, int height, int pitch) {
    m_repaint = false;
    if (SdlBackend::DisplayLost() || m_noRenderer) return false;
    if (!m_renderer && !CreateRenderer()) return false;
    bool shown = false;
    InRenderer([&] { shown = Update(pixels, width, height, pitch); });
    return shown;
}

void SdlPresentTarget::InRenderer(const std::function<void()>& call) {
    if (m_driver)
        RunInGraphicsDriver(call);
    else
        call();
}

bool SdlPresentTarget::Update(const uint32_t* pixels, int width, int height, int pitch) {
    if (!m_texture || m_texWidth != width || m_texHeight != height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!m_texture) return false;
        // Scaled pictures (full screen) are filtered; at 1:1 every pixel stays as drawn.
        SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
        m_texWidth = width;
        m_texHeight = height;
    }
    SDL_UpdateTexture(m_texture, nullptr, pixels, pitch);
    Draw();
    return true;
}

bool SdlPresentTarget::CreateRenderer() {
    // The graphics driver loads and talks to the server, and a renderer of
    // its own may make the window anew (which waits until it is shown).
    RunInGraphicsDriver([this] {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    });
    m_backend->TrackNativeWindows();
    if (!m_renderer) {
        // The start refuses a display no renderer can draw on; one that
        // fails anyway leaves a window nobody sees anything in. It is told
        // once, and the run ends with its usual shut-down, as a failure.
        m_noRenderer = true;
        WriteErrorLinef("meridalune: the window on the display %s cannot show frames (%s); the program ends",
                        NamedDisplay().c_str(), SDL_GetError());
        PostQuitMessage(1);
        return false;
    }
    SDL_RendererInfo info;
    const std::string name = SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name ? info.name : "";
    m_driver = name != "software";
    DebugPrintf(u"Window renderer : %s\n", name);
    return true;
}

void SdlPresentTarget::Redraw() {
    if (!m_renderer || !m_texture || SdlBackend::DisplayLost()) return;
    InRenderer([this] { Draw(); });
}

void SdlPresentTarget::Draw() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    const Rect fit = FitPicture(outW, outH, m_texWidth, m_texHeight);
    const SDL_Rect dst{fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
}

}  // namespace wnd
