#include "platform/window/sdl/SdlBackend.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ErrorOutput.h"
#include "platform/core/Sync.h"
#include "platform/core/WorkProgress.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/DisplaySockets.h"
#include "platform/window/Letterbox.h"
#include "platform/window/MessageCodes.h"
#include "platform/core/Text.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowSystemInternal.h"
#include "platform/window/sdl/SdlKeyMap.h"
#include "platform/window/sdl/SdlMessageBox.h"
#include "platform/window/sdl/SdlPresentTarget.h"

namespace wnd {

// ---- A display that goes away ----
//
// When the X server goes away (it was stopped, the session ended, the network
// to it broke), Xlib calls its I/O error handler, whose default ends the
// process with exit(1) there and then: the settings were not saved, and the
// exit handlers tore the window down and waited on the dead server. Instead
// the program's own handler notes the loss, and then:
// - inside a call that only asks something of the server, it lets the call
//   fail and return (Xlib marks the connection broken, and every later call on
//   it returns at once); the backend sends nothing more to the server and asks
//   the program to end, which saves the settings on its usual way out;
// - inside a call that waits for an event from the server (creating, showing,
//   hiding or destroying a window), or that runs the renderer's graphics
//   driver (which does not expect a request to fail half-way and may go on
//   from a broken connection into a crash), returning would wait for ever or
//   worse: these calls are marked (ServerCall), and a loss inside one ends the
//   program from there, its usual shut-down first (EndAtOnce in
//   WindowSystem.h: settings saved, threads stopped), never returning into
//   the call.
// Protocol errors go to a handler of ours as well: Xlib's default one ends the
// process with exit(1), and the graphics driver reports a request that failed
// on the broken connection as one.
//
// That needs every call to the server on the main thread and on the one
// connection that has an exit handler of ours (libX11 1.7 and later have them;
// Xlib takes the handler before it calls the I/O error handler). So the main
// thread waits for input on that connection and on an event of its own, which
// other threads set to wake it, rather than in SDL's wait, whose wake-up from
// another thread goes to the server over a second connection; window changes
// asked for on other threads are made by the main thread at its next pump; and
// message boxes are shown by a process of their own (SdlMessageBox.h). A loss
// met on a connection without our exit handler ends the program from there
// too.
//
// A window of the program's that another program destroys (a tool that
// closes windows by their X id; a desktop's window killer that does not cut
// the connection) leaves a run nobody can see or end from the window. It
// ends the run the same way: the window's destruction (its DestroyNotify), or
// the server's refusal of a request on a window of ours that is gone, counts
// as the display lost, with its own line; nothing more is sent to the server
// (SDL's requests on the gone window would each be refused, and those that
// wait for an answer about it, as a window shown waits to be mapped, would
// wait for ever), and a refusal met inside a server call ends the program
// from there.
namespace {

std::atomic<bool> g_displayLost{false};

// What the program tells, once, as it leaves the display.
constexpr const char* kConnectionLost = "meridalune: the connection to the display was lost; the program ends\n";
constexpr const char* kWindowDestroyed = "meridalune: another program destroyed the window; the program ends\n";

void NoteDisplayLost(const char* told = kConnectionLost) {
    if (!g_displayLost.exchange(true)) WriteErrorLine(told);
}

// Calls under way on this thread that must not return once the display is lost.
thread_local int t_serverCalls = 0;
// The call into the graphics driver under way on this thread (RunInGraphicsDriver).
thread_local sigjmp_buf* t_driverCall = nullptr;

// A loss met inside a server call ends the program from there. The shut-down
// that runs then is no longer inside the driver call it came from: a fault of
// its own is a fault, not the driver stumbling over the lost connection.
[[noreturn]] void EndFromServerCall() {
    t_driverCall = nullptr;
    EndAtOnce();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's connection, once it has our exit handler: the I/O error handler may
// return for it.
std::atomic<Display*> g_display{nullptr};

int OnDisplayLost(Display* display) {
    NoteDisplayLost();
    if (display == g_display.load() && t_serverCalls == 0) return 0;
    EndFromServerCall();
}

void OnDisplayLostExit(Display*, void*) {}

// Whether the server closed the connection (or it broke): the socket reads
// its end, or fails. What Xlib has not read yet stays to be read.
bool ConnectionBroken(Display* display) {
    char c;
    const ssize_t n = recv(ConnectionNumber(display), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// The X windows of the program's windows, as they are now (SDL makes a
// window anew for a renderer of its own): a request on one of them that the
// server refuses as on a window that does not exist means another program
// destroyed it.
std::mutex g_ownWindowsLock;
std::vector<unsigned long> g_ownWindows;

bool IsOwnWindow(unsigned long id) {
    std::lock_guard<std::mutex> g(g_ownWindowsLock);
    return std::find(g_ownWindows.begin(), g_ownWindows.end(), id) != g_ownWindows.end();
}

void SetOwnWindows(std::vector<unsigned long> ids) {
    std::lock_guard<std::mutex> g(g_ownWindowsLock);
    g_ownWindows = std::move(ids);
}

// The X window of an SDL window; 0 where it has none.
unsigned long XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// The first error code of the GL extension on SDL's connection (its own
// refusals of a drawable that does not exist); 0 where it has none.
std::atomic<int> g_glErrorBase{0};

// Whether the server refused the request as one on a window that does not exist.
bool NoSuchWindow(const XErrorEvent& error) {
    const int code = error.error_code, gl = g_glErrorBase.load();
    constexpr int kGlBadDrawable = 2, kGlBadWindow = 12;
    return code == BadWindow || code == BadDrawable ||
           (gl > 0 && (code == gl + kGlBadDrawable || code == gl + kGlBadWindow));
}

int OnDisplayError(Display* display, XErrorEvent* error) {
    const bool windowGone = NoSuchWindow(*error) && IsOwnWindow(error->resourceid);
    if (g_displayLost.load() || windowGone || ConnectionBroken(display)) {
        NoteDisplayLost(windowGone && !ConnectionBroken(display) ? kWindowDestroyed : kConnectionLost);
        // The failed request's caller would go on from a broken connection,
        // or wait for an answer about a window that is gone.
        if (t_serverCalls > 0) EndFromServerCall();
        return 0;
    }
    // A request the server refused: the program goes on without it, as it
    // would with any other request that did not take effect.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        WriteErrorLinef(
            "meridalune: the display refused a request (error %d, request %d.%d); further refusals are not told",
            int(error->error_code), int(error->request_code), int(error->minor_code));
    return 0;
}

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
    // In place of SDL's, which hands every error on to Xlib's default.
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) set(&OnDisplayError);
}

// Once the first window exists, SDL's connection is known: it gets the exit
// handler that returns. Its socket, to wait on; -1 where there is none.
int LetDisplayLossReturn(SDL_Window* window) {
    void* xlib = LoadedXlib();
    if (!xlib) return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    if (auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"))) {
        int opcode = 0, event = 0, error = 0;
        if (query(info.info.x11.display, "GLX", &opcode, &event, &error)) g_glErrorBase = error;
    }
    using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
    auto set = reinterpret_cast<SetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    if (!set) return -1;
    set(info.info.x11.display, &OnDisplayLostExit, nullptr);
    g_display = info.info.x11.display;
    return ConnectionNumber(info.info.x11.display);
}

// The lost connection closed on our side. The graphics driver's threads and
// state go with it (they are not taken down otherwise); nothing waits on the
// server there, every request failing at once. Xlib may meet the loss only
// here (it was noticed elsewhere, while a message box was up): the connection
// stays ours until it is closed, so that its I/O error returns into the close
// rather than ending the program half-way.
void CloseLostDisplay() {
    Display* display = g_display.load();
    void* xlib = LoadedXlib();
    if (!display || !xlib) return;
    using Close = int (*)(Display*);
    if (auto close = reinterpret_cast<Close>(dlsym(xlib, "XCloseDisplay"))) close(display);
    g_display = nullptr;
}

// Whether the display's connection broke, so far as a signal handler can tell.
bool ConnectionBrokenNow() {
    Display* display = g_display.load();
    return g_displayLost.load() || (display && ConnectionBroken(display));
}

// Whether the event tells that a window of ours was destroyed (by another
// program: the program's own windows are no longer its own once it destroys
// them, nor is a window SDL made anew).
bool OwnWindowDestroyed(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && IsOwnWindow(x.xdestroywindow.window);
}

// Whether the X screen the program's window opens on can show the frames;
// false, with the reason, where it cannot. That screen is the one of SDL's
// first display, on which the window is centred, and which need not be the
// screen DISPLAY names (":0.1"): SDL alone knows it, so a window of its own,
// made hidden there and destroyed at once, tells. What counts is the screen's
// own visual. Where it keeps the colours in a table of the server's
// (PseudoColor, GrayScale, StaticColor, StaticGray), SDL gives a window no
// palette, so its colours would be whatever the table holds, and no renderer
// of SDL's draws there. On any other screen (TrueColor or DirectColor, at any
// depth: 30 bits of deep colour, 8 bits of TrueColor) a renderer draws,
// whether or not SDL has a name for the form of its pixels. Nothing is known
// against a screen where SDL makes no window to ask with.
bool XScreenShowsFrames(std::string* why) {
    void* xlib = LoadedXlib();
    using Attributes = Status (*)(Display*, Window, XWindowAttributes*);
    auto attributesOf = xlib ? reinterpret_cast<Attributes>(dlsym(xlib, "XGetWindowAttributes")) : nullptr;
    if (!attributesOf) return true;
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), 1,
                                         1, SDL_WINDOW_HIDDEN);
    if (!probe) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes window{};
    const bool known = SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11 &&
                       attributesOf(info.info.x11.display, info.info.x11.window, &window) && window.screen;
    const int visualClass = known ? DefaultVisualOfScreen(window.screen)->c_class : TrueColor;
    const int depth = known ? DefaultDepthOfScreen(window.screen) : 0;
    SDL_DestroyWindow(probe);
    if (visualClass != StaticGray && visualClass != GrayScale && visualClass != StaticColor &&
        visualClass != PseudoColor)
        return true;
    *why = "the display " + NamedDisplay() + " shows " + std::to_string(depth) +
           "-bit colour, in which the game's frames cannot be shown";
    return false;
}
#else
void WatchForLostDisplay() {}
int LetDisplayLossReturn(SDL_Window*) { return -1; }
void CloseLostDisplay() {}
bool ConnectionBrokenNow() { return g_displayLost.load(); }
unsigned long XWindowOf(SDL_Window*) { return 0; }
void SetOwnWindows(std::vector<unsigned long>) {}
bool OwnWindowDestroyed(const SDL_Event&) { return false; }
void* LoadedXlib() { return nullptr; }
bool XScreenShowsFrames(std::string*) { return true; }
#endif

struct sigaction g_previousSegv, g_previousBus;

void OnDriverFault(int sig, siginfo_t*, void*) {
    if (t_driverCall && ConnectionBrokenNow()) siglongjmp(*t_driverCall, 1);
    // Any other fault is what it would have been: the handler before ours
    // takes over, and the instruction faults again under it.
    sigaction(sig, sig == SIGSEGV ? &g_previousSegv : &g_previousBus, nullptr);
}

// Our fault handler stays from the first driver call on; outside a driver
// call it hands the fault on to the handler before it.
void WatchForDriverFaults() {
    static const bool installed = [] {
        struct sigaction fault {};
        fault.sa_sigaction = &OnDriverFault;
        fault.sa_flags = SA_SIGINFO;
        sigemptyset(&fault.sa_mask);
        sigaction(SIGSEGV, &fault, &g_previousSegv);
        sigaction(SIGBUS, &fault, &g_previousBus);
        return true;
    }();
    (void)installed;
}

}  // namespace

ServerCall::ServerCall() { ++t_serverCalls; }
ServerCall::~ServerCall() { --t_serverCalls; }

void RunInGraphicsDriver(const std::function<void()>& call) {
    ServerCall server;
    if (t_driverCall) {
        call();  // the call under way covers this one
        return;
    }
    WatchForDriverFaults();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        t_driverCall = nullptr;
        // The driver's state is not to be trusted any more, nor is anything
        // it held: the program ends from here.
        NoteDisplayLost();
        EndAtOnce();
    }
    t_driverCall = &jump;
    call();
    t_driverCall = nullptr;
}

bool SdlBackend::DisplayLost() { return g_displayLost.load(); }

void SdlBackend::AbandonDisplay() {
    // Lost before the connections go, so that the loss is not told again as
    // one of the server's, and nothing new is sent meanwhile.
    g_displayLost = true;
    ShutDownDisplaySockets();
}

namespace {

// SDL's video drivers that show no window to anybody.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// Why no window can be shown: the video driver asked for shows nothing, or
// the display named cannot be opened (with SDL's error, when it gave one).
std::string NoDisplayReason(const char* driver, const char* error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked && driver && ShowsNothing(driver))
        return std::string("the video driver \"") + driver + "\" named in SDL_VIDEODRIVER shows no window";
    std::string why = "the display " + NamedDisplay() + " cannot be opened";
    if (error && *error) why += std::string(" (") + error + ")";
    return why;
}

// Whether SDL can draw frames into a window of the display; false, with the
// reason, where it cannot. On an X display the screen the window opens on
// tells (XScreenShowsFrames). Elsewhere its pixels must have a form SDL knows,
// without a palette (SDL gives a window none, so its colours would be
// whatever the server's table holds).
bool ShowsFrames(std::string* why) {
    if (LoadedXlib()) return XScreenShowsFrames(why);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return true;  // nothing known against it
    const uint32_t f = mode.format;
    if (f != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(f) && !SDL_ISPIXELFORMAT_INDEXED(f) &&
        SDL_BITSPERPIXEL(f) > 0)
        return true;
    *why = "the display " + NamedDisplay() + " shows its colours in a form the game's frames cannot be shown in";
    return false;
}

}  // namespace

std::string NamedDisplay() {
    std::string named;
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) {
            if (!named.empty()) named += " or ";
            named += std::string(v) + " named in " + var;
        }
    return named;
}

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
        if (error) *error = NoDisplayReason(nullptr, SDL_GetError());
        return nullptr;
    }
    // Where the display cannot be opened, SDL goes on to a driver that draws
    // into memory: a window there is seen by nobody.
    if (const char* driver = SDL_GetCurrentVideoDriver(); !driver || ShowsNothing(driver)) {
        if (error) *error = NoDisplayReason(driver, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // A window that opens and stays black is no more a window than none.
    if (std::string why; !ShowsFrames(&why)) {
        if (error) *error = why;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    // The server's own events come too: a window of ours destroyed is one.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    b->m_wakeEvent = SDL_RegisterEvents(1);
    b->m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    WatchForLostDisplay();
    return b;
}

SdlBackend::~SdlBackend() {
    if (!DisplayLost()) {
        ServerCall call;
        for (auto& [h, n] : m_windows) SDL_DestroyWindow(n.window);
        NoteProgress();  // of the program's end (WorkProgress.h)
        EndStepBegins();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    } else if (t_serverCalls == 0) {
        // Without the server nothing of SDL's can be taken down; the
        // connection can, with what the graphics driver keeps on it.
        CloseLostDisplay();
    }
    m_windows.clear();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

bool SdlBackend::DeferToOwner(std::function<void()> change) {
    if (!internal::OnOtherThread()) return false;
    {
        std::lock_guard<std::mutex> g(m_deferredLock);
        m_deferred.push_back(std::move(change));
    }
    Wake();
    return true;
}

void SdlBackend::RunDeferred() {
    std::vector<std::function<void()>> changes;
    {
        std::lock_guard<std::mutex> g(m_deferredLock);
        changes.swap(m_deferred);
    }
    for (auto& change : changes) change();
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
        ServerCall call;  // a window created shown waits until it is mapped
        w = SDL_CreateWindow(WideToUtf8(title).c_str(), x, y, width, height, flags);
    }
    if (!w) {
        WriteErrorLinef("meridalune: cannot create the window: %s", SDL_GetError());
        return false;
    }
    if (m_displayFd < 0 && m_wakeFd >= 0) m_displayFd = LetDisplayLossReturn(w);
    Native& n = m_windows[h];
    n.window = w;
    n.x = x, n.y = y, n.width = width, n.height = height;
    n.decorated = decorated;
    TrackNativeWindows();
    return true;
}

void SdlBackend::DestroyNativeWindow(Handle h) {
    if (SDL_Window* w = Find(h)) {
        m_windows.erase(h);
        TrackNativeWindows();
        if (!DisplayLost()) {
            ServerCall call;
            SDL_DestroyWindow(w);
        }
    }
}

void SdlBackend::TrackNativeWindows() {
    std::vector<unsigned long> ids;
    for (auto& [h, n] : m_windows)
        if (const unsigned long id = XWindowOf(n.window)) ids.push_back(id);
    SetOwnWindows(std::move(ids));
}

void SdlBackend::SetTitle(Handle h, const std::u16string& title) {
    if (DeferToOwner([=, this] { SetTitle(h, title); })) return;
    if (SDL_Window* w = Find(h); w && !DisplayLost()) SDL_SetWindowTitle(w, WideToUtf8(title).c_str());
}

void SdlBackend::SetVisible(Handle h, bool visible, bool minimized) {
    if (DeferToOwner([=, this] { SetVisible(h, visible, minimized); })) return;
    SDL_Window* w = Find(h);
    if (!w || DisplayLost()) return;
    ServerCall call;  // showing and hiding wait until the server has done it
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
    if (DeferToOwner([=, this] { SetGeometry(h, x, y, width, height); })) return;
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
    if (DeferToOwner([=, this] { SetDecorated(h, decorated); })) return;
    Native* n = FindNative(h);
    if (!n || DisplayLost()) return;
    n->decorated = decorated;
    if (!n->fullScreen) SDL_SetWindowBordered(n->window, decorated ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetTopmost(Handle h, bool topmost) {
    if (DeferToOwner([=, this] { SetTopmost(h, topmost); })) return;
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
        WriteErrorLinef("meridalune: cannot find the screen to fill: %s", SDL_GetError());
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
    if (OwnWindowDestroyed(e)) {
        NoteDisplayLost(kWindowDestroyed);
        return;
    }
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
    RunDeferred();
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
    RunDeferred();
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
    if (DeferToOwner([=, this] { SetCursorVisible(visible); })) return;
    if (!DisplayLost()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int SdlBackend::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    std::string t = WideToUtf8(text), c = WideToUtf8(caption);
    WriteErrorLinef("meridalune: [%s] %s", c.c_str(), t.c_str());
    // Nobody sees a box without the display, and a program asked to end does
    // not wait for one: the answer is the cautious one. So it is when either
    // happens while the box is up.
    auto leave = [] { return DisplayLost() || QuitRequested(); };
    if (leave()) return CautiousAnswer(flags);
    const int fd = m_displayFd.load();
    auto displayGone = [fd] {
        pollfd p{fd, POLLRDHUP, 0};
        if (fd < 0 || poll(&p, 1, 0) <= 0) return false;
        NoteDisplayLost();
        return true;
    };
    std::string why;
    const int answer = ShowBoxInOwnProcess(t, c, flags, [&] { return leave() || displayGone(); }, &why);
    if (answer < 0) {
        WriteErrorLinef("meridalune: the message box cannot be shown: %s", why.c_str());
        return CautiousAnswer(flags);
    }
    return answer;
}

void SdlBackend::SetScreenSaverEnabled(bool enabled) {
    if (DeferToOwner([=, this] { SetScreenSaverEnabled(enabled); })) return;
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
