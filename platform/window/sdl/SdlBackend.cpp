#include "platform/window/sdl/SdlBackend.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Sync.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/Letterbox.h"
#include "platform/window/MessageCodes.h"
#include "platform/core/Text.h"
#include "platform/window/sdl/SdlKeyMap.h"
#include "platform/window/sdl/SdlPresentTarget.h"

namespace wnd {

// ---- A display that goes away ----
//
// When the X server goes away (it was stopped, the session ended, the network
// to it broke), Xlib calls its I/O error handler, whose default ends the
// process with exit(): the exit handlers then tore the window down, and SDL
// waited there for an answer from the dead server for ever. Instead the
// program's own handler notes the loss and lets the failed call return (Xlib
// marks the connection broken, and every later call on it returns at once);
// the backend sends nothing more to the server and asks the program to end,
// which saves the settings on its usual way out.
//
// That needs every call to the server on the main thread and on the one
// connection that has an exit handler of ours (libX11 1.7 and later have them;
// Xlib takes the handler before it calls the I/O error handler). So the main
// thread waits for input on that connection and on an event of its own, which
// other threads set to wake it, rather than in SDL's wait, whose wake-up from
// another thread goes to the server over a second connection. A call that
// waits for an event from the server (creating, showing, hiding or destroying
// a window, a message box) would wait for ever once the handler returns: a
// loss met inside one, or on a connection without our exit handler, ends the
// process with exit() as Xlib would, without the native teardown.
namespace {

std::atomic<bool> g_displayLost{false};

void NoteDisplayLost() {
    if (!g_displayLost.exchange(true))
        std::fprintf(stderr, "meridalune: the connection to the display was lost; the program ends\n");
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's connection, once it has our exit handler: the I/O error handler may
// return for it.
std::atomic<Display*> g_display{nullptr};
// Calls under way on this thread that wait for an event from the server.
thread_local int t_waitsForServer = 0;

int OnDisplayLost(Display* display) {
    NoteDisplayLost();
    if (display != g_display.load() || t_waitsForServer > 0) std::exit(0);
    return 0;
}

void OnDisplayLostExit(Display*, void*) {}

// The Xlib that SDL's X11 driver loaded, when that driver is in use.
void* LoadedXlib() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return nullptr;
    return dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
}

void WatchForLostDisplay() {
    void* xlib = LoadedXlib();
    if (!xlib) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(&OnDisplayLost);
}

// Once the first window exists, SDL's connection is known: it gets the exit
// handler that returns. Its socket, to wait on; -1 where there is none.
int LetDisplayLossReturn(SDL_Window* window) {
    void* xlib = LoadedXlib();
    if (!xlib) return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
    auto set = reinterpret_cast<SetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    if (!set) return -1;
    set(info.info.x11.display, &OnDisplayLostExit, nullptr);
    g_display = info.info.x11.display;
    return ConnectionNumber(info.info.x11.display);
}
#else
thread_local int t_waitsForServer = 0;
void WatchForLostDisplay() {}
int LetDisplayLossReturn(SDL_Window*) { return -1; }
#endif

struct WaitsForServer {
    WaitsForServer() { ++t_waitsForServer; }
    ~WaitsForServer() { --t_waitsForServer; }
};

}  // namespace

bool SdlBackend::DisplayLost() { return g_displayLost.load(); }

void SdlBackend::EndOnLostDisplay() {
    if (!DisplayLost() || m_quitPosted) return;
    m_quitPosted = true;
    DeviceInput::Quit();
}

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
    b->m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    WatchForLostDisplay();
    return b;
}

SdlBackend::~SdlBackend() {
    // Without the server nothing can be taken down there.
    if (!DisplayLost()) {
        WaitsForServer waits;
        for (auto& [h, n] : m_windows) SDL_DestroyWindow(n.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    m_windows.clear();
    if (m_wakeFd >= 0) close(m_wakeFd);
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
    if (DisplayLost()) return false;
    uint32_t flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!decorated) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* w;
    {
        WaitsForServer waits;  // a window created shown waits until it is mapped
        w = SDL_CreateWindow(WideToUtf8(title).c_str(), x, y, width, height, flags);
    }
    if (!w) {
        std::fprintf(stderr, "meridalune: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    if (m_displayFd < 0 && m_wakeFd >= 0) m_displayFd = LetDisplayLossReturn(w);
    Native& n = m_windows[h];
    n.window = w;
    n.x = x, n.y = y, n.width = width, n.height = height;
    n.decorated = decorated;
    return true;
}

void SdlBackend::DestroyNativeWindow(Handle h) {
    if (SDL_Window* w = Find(h)) {
        if (!DisplayLost()) {
            WaitsForServer waits;
            SDL_DestroyWindow(w);
        }
        m_windows.erase(h);
    }
}

void SdlBackend::SetTitle(Handle h, const std::u16string& title) {
    if (SDL_Window* w = Find(h); w && !DisplayLost()) SDL_SetWindowTitle(w, WideToUtf8(title).c_str());
}

void SdlBackend::SetVisible(Handle h, bool visible, bool minimized) {
    SDL_Window* w = Find(h);
    if (!w || DisplayLost()) return;
    WaitsForServer waits;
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
    if (!n || DisplayLost()) return;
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
    if (!n || DisplayLost()) return;
    n->decorated = decorated;
    if (!n->fullScreen) SDL_SetWindowBordered(n->window, decorated ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetTopmost(Handle h, bool topmost) {
    Native* n = FindNative(h);
    if (!n || n->fullScreen == topmost || DisplayLost()) return;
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
    TranslatePending();
    EndOnLostDisplay();
}

void SdlBackend::WaitInput(uint32_t timeoutMs) {
    if (m_displayFd >= 0) {
        WaitOnDisplay(timeoutMs);
    } else if (!DisplayLost()) {
        SDL_Event e;
        int got = timeoutMs == kInfinite
                      ? SDL_WaitEvent(&e)
                      : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
        if (got) Translate(e);
    }
    for (SdlPresentTarget* t : m_targets) t->ShowPending();
    EndOnLostDisplay();
}

bool SdlBackend::TranslatePending() {
    bool any = false;
    SDL_Event e;
    while (!DisplayLost() && SDL_PollEvent(&e)) {
        Translate(e);
        any = true;
    }
    return any;
}

void SdlBackend::WaitOnDisplay(uint32_t timeoutMs) {
    // What the server sent already was read into the queue by an earlier call
    // (SDL's poll flushes what was asked of the server and reads what came).
    if (TranslatePending() || DisplayLost()) return;
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_displayFd, POLLIN, 0}};
    const int wait = timeoutMs == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF));
    if (poll(fds, 2, wait) > 0 && (fds[0].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
    }
    TranslatePending();
}

void SdlBackend::Wake() {
    if (m_displayFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
        return;
    }
    SDL_Event e{};
    e.type = m_wakeEvent;
    SDL_PushEvent(&e);
}

Point SdlBackend::GetScreenSize() {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return Point{800, 600};
    return Point{m.w, m.h};
}

void SdlBackend::SetCursorVisible(bool visible) {
    if (!DisplayLost()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int SdlBackend::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    std::string t = WideToUtf8(text), c = WideToUtf8(caption);
    std::fprintf(stderr, "meridalune: [%s] %s\n", c.c_str(), t.c_str());
    // Nobody sees a box without the display: the answer is the cautious one.
    if (DisplayLost()) return (flags & 0xF) == MB_YESNO ? IDNO : (flags & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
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
    WaitsForServer waits;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) pressed = buttons[count - 1].buttonid;
    return pressed;
}

void SdlBackend::SetScreenSaverEnabled(bool enabled) {
    if (DisplayLost()) return;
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
