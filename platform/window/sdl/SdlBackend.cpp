#include "platform/window/sdl/SdlBackend.h"

#include <cstdio>

#include "platform/core/Sync.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/Letterbox.h"
#include "platform/window/MessageCodes.h"
#include "platform/core/Text.h"
#include "platform/window/sdl/SdlKeyMap.h"
#include "platform/window/sdl/SdlPresentTarget.h"

namespace wnd {

std::unique_ptr<SdlBackend> SdlBackend::Create(std::string* error) {
    // The program handles termination signals itself, the same way under every backend.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Keep the desktop's screen saver unless the program switches it off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->m_wakeEvent = SDL_RegisterEvents(1);
    return b;
}

SdlBackend::~SdlBackend() {
    for (auto& [h, n] : m_windows) SDL_DestroyWindow(n.window);
    m_windows.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SDL_Window* SdlBackend::Find(Handle h) const {
    auto it = m_windows.find(h);
    return it == m_windows.end() ? nullptr : it->second.window;
}

SdlBackend::Native* SdlBackend::FindNative(Handle h) {
    auto it = m_windows.find(h);
    return it == m_windows.end() ? nullptr : &it->second;
}

Handle SdlBackend::FindById(uint32_t id) const {
    for (auto& [h, n] : m_windows)
        if (SDL_GetWindowID(n.window) == id) return h;
    return nullptr;
}

bool SdlBackend::CreateNativeWindow(Handle h, const std::u16string& title, int x, int y, int width, int height,
                                    bool visible, bool decorated) {
    uint32_t flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!decorated) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* w = SDL_CreateWindow(WideToUtf8(title).c_str(), x, y, width, height, flags);
    if (!w) {
        std::fprintf(stderr, "meridalune: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    Native& n = m_windows[h];
    n.window = w;
    n.x = x, n.y = y, n.width = width, n.height = height;
    n.decorated = decorated;
    return true;
}

void SdlBackend::DestroyNativeWindow(Handle h) {
    if (SDL_Window* w = Find(h)) {
        SDL_DestroyWindow(w);
        m_windows.erase(h);
    }
}

void SdlBackend::SetTitle(Handle h, const std::u16string& title) {
    if (SDL_Window* w = Find(h)) SDL_SetWindowTitle(w, WideToUtf8(title).c_str());
}

void SdlBackend::SetVisible(Handle h, bool visible, bool minimized) {
    SDL_Window* w = Find(h);
    if (!w) return;
    if (!visible) {
        SDL_HideWindow(w);
        return;
    }
    SDL_ShowWindow(w);
    if (minimized)
        SDL_MinimizeWindow(w);
    else
        SDL_RestoreWindow(w);
}

void SdlBackend::SetGeometry(Handle h, int x, int y, int width, int height) {
    Native* n = FindNative(h);
    if (!n) return;
    n->x = x, n->y = y, n->width = width, n->height = height;
    if (n->fullScreen) {
        // Only the picture's size changed, or the screen it is shown on.
        CoverScreen(*n);
        Redraw(h);
        return;
    }
    SDL_SetWindowSize(n->window, width, height);
    SDL_SetWindowPosition(n->window, x, y);
}

void SdlBackend::SetDecorated(Handle h, bool decorated) {
    Native* n = FindNative(h);
    if (!n) return;
    n->decorated = decorated;
    if (!n->fullScreen) SDL_SetWindowBordered(n->window, decorated ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetTopmost(Handle h, bool topmost) {
    Native* n = FindNative(h);
    if (!n || n->fullScreen == topmost) return;
    n->fullScreen = topmost;
    SDL_SetWindowAlwaysOnTop(n->window, topmost ? SDL_TRUE : SDL_FALSE);
    if (topmost) {
        CoverScreen(*n);
    } else {
        SDL_SetWindowBordered(n->window, n->decorated ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(n->window, n->width, n->height);
        SDL_SetWindowPosition(n->window, n->x, n->y);
    }
    Redraw(h);
}

void SdlBackend::CoverScreen(const Native& n) {
    // The screen that holds the position the program chose (a monitor's top-left
    // corner), else the one the window is on now.
    int display = SDL_GetWindowDisplayIndex(n.window);
    const SDL_Point at{n.x, n.y};
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_PointInRect(&at, &b)) {
            display = i;
            break;
        }
    }
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        // The picture stays at its own size, above the other windows.
        std::fprintf(stderr, "meridalune: cannot find the screen to fill: %s\n", SDL_GetError());
        return;
    }
    SDL_SetWindowBordered(n.window, SDL_FALSE);
    SDL_SetWindowSize(n.window, bounds.w, bounds.h);
    SDL_SetWindowPosition(n.window, bounds.x, bounds.y);
}

Point SdlBackend::ToClient(Handle h, int x, int y) {
    Native* n = FindNative(h);
    if (!n) return Point{x, y};
    int w = 0, hh = 0;
    SDL_GetWindowSize(n->window, &w, &hh);
    return AreaToPicture(Point{x, y}, FitPicture(w, hh, n->width, n->height), n->width, n->height);
}

void SdlBackend::Redraw(Handle h) {
    SDL_Window* w = Find(h);
    for (SdlPresentTarget* t : m_targets)
        if (t->Window() == w) t->Redraw();
}

void SdlBackend::Translate(const SDL_Event& e) {
    if (e.type == m_wakeEvent) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            uint32_t vk = SdlKeyToVirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (vk) DeviceInput::Key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        }
        case SDL_MOUSEMOTION: {
            const Point p = ToClient(FindById(e.motion.windowID), e.motion.x, e.motion.y);
            DeviceInput::MouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton b;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: b = MouseButton::Left; break;
                case SDL_BUTTON_RIGHT: b = MouseButton::Right; break;
                case SDL_BUTTON_MIDDLE: b = MouseButton::Middle; break;
                case SDL_BUTTON_X1: b = MouseButton::X1; break;
                case SDL_BUTTON_X2: b = MouseButton::X2; break;
                default: return;
            }
            const Point p = ToClient(FindById(e.button.windowID), e.button.x, e.button.y);
            DeviceInput::Button(b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // At the pointer as the window's own events last placed it.
            int32_t px = 0, py = 0;
            DeviceInput::LastPointer(&px, &py);
            if (y) DeviceInput::Wheel(y * WHEEL_DELTA, px, py);
            break;
        }
        case SDL_WINDOWEVENT: {
            Handle h = FindById(e.window.windowID);
            if (!h) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: DeviceInput::Close(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: DeviceInput::Activate(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: DeviceInput::Activate(false); break;
                case SDL_WINDOWEVENT_MOVED:
                    // A window the user dragged comes back to where it was left.
                    if (Native* n = FindNative(h); n && !n->fullScreen) n->x = e.window.data1, n->y = e.window.data2;
                    DeviceInput::Moved(e.window.data1, e.window.data2);
                    break;
                // The client area stays the size the program set; the frame is
                // fitted to the new native size.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED: Redraw(h); break;
                default: break;
            }
            break;
        }
        // SDL_QUIT follows the close request of the last window, which is already
        // handled above; termination signals are handled by the program.
        default:
            break;
    }
}

void SdlBackend::PollInput() {
    for (SdlPresentTarget* t : m_targets) t->ShowPending();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

void SdlBackend::WaitInput(uint32_t timeoutMs) {
    SDL_Event e;
    int got = timeoutMs == kInfinite ? SDL_WaitEvent(&e)
                                     : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
    if (got) Translate(e);
    for (SdlPresentTarget* t : m_targets) t->ShowPending();
}

void SdlBackend::Wake() {
    SDL_Event e{};
    e.type = m_wakeEvent;
    SDL_PushEvent(&e);
}

Point SdlBackend::GetScreenSize() {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return Point{800, 600};
    return Point{m.w, m.h};
}

void SdlBackend::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

int SdlBackend::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    std::string t = WideToUtf8(text), c = WideToUtf8(caption);
    std::fprintf(stderr, "meridalune: [%s] %s\n", c.c_str(), t.c_str());
    uint32_t kind = (flags & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                    : (flags & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxButtonData buttons[2];
    int count = 1;
    if ((flags & 0xF) == MB_YESNO) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        count = 2;
    } else if ((flags & 0xF) == MB_OKCANCEL) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
    }
    SDL_MessageBoxData data{kind, nullptr, c.c_str(), t.c_str(), count, buttons, nullptr};
    int pressed = buttons[0].buttonid;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) pressed = buttons[count - 1].buttonid;
    return pressed;
}

void SdlBackend::SetScreenSaverEnabled(bool enabled) {
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void* SdlBackend::NativeWindow(Handle h) { return Find(h); }

std::unique_ptr<IPresentTarget> SdlBackend::CreatePresentTarget(Handle h) {
    SDL_Window* w = Find(h);
    if (!w) return nullptr;
    return std::make_unique<SdlPresentTarget>(this, w);
}

void SdlBackend::AddPresentTarget(SdlPresentTarget* t) { m_targets.push_back(t); }

void SdlBackend::RemovePresentTarget(SdlPresentTarget* t) { std::erase(m_targets, t); }

}  // namespace wnd
