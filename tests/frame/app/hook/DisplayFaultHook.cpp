// Preloaded into the real program by the windowed tests, to put a fault at one
// exact call of the program into SDL, where a test could not place it by
// timing: the X server goes away inside the call, or the call faults.
//
//   MERIDALUNE_TEST_HOOK     steps "<SDL function>:<what>", separated by ';'.
//                            Each step acts once, at the first call of its
//                            function after the step before it has acted
//                            (SDL_GetWindowFlags: after it, at the first call
//                            that finds the window hidden).
//   MERIDALUNE_TEST_XSERVER  the X server's process id (for the losses).
//   MERIDALUNE_TEST_ARM      a file: the first step acts only once it exists
//                            (the test makes it when the program is where it
//                            wants it); without it the first step is armed
//                            from the start.
//
// What a step does, before the call goes on into SDL:
//   lose-display          kills the X server and waits until it is gone, so
//                         the call meets the broken connection as it goes on;
//   lose-display-in-xlib  the same, then one round trip on the window's
//                         connection: Xlib meets the loss inside this call;
//   lose-display-then-fault  the same as lose-display, then a fault, as a
//                         driver makes that goes on from a broken connection;
//   fault                 writes to memory nobody may write (a fault of the
//                         program's own, the display alive);
//   stop-display          stops the X server (SIGSTOP) and waits until it is
//                         stopped: the call goes on to a display that does
//                         not answer (the test continues it at its end);
//   hang                  the call never returns (it waits for ever);
//   destroy-window        another program destroys the call's window (its
//                         X window, from a connection of the hook's own), and
//                         the server has done it when the call goes on;
//   fail                  the call fails without going into SDL, and so does
//                         every later call of the function (only
//                         SDL_CreateRenderer, which then returns null).
//   slow-<ms>             the call takes <ms> milliseconds longer, as on a
//                         machine too busy to run it at once (the program's
//                         end then goes slowly, step by step).
// Each step that acts says so on stderr: "test hook: <what> in <function>".
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/app/hook/PreloadedHook.h"
#include "tests/support/VirtualDisplay.h"

namespace {

struct Step {
    std::string function;
    std::string what;
};

struct Plan {
    std::vector<Step> steps;
    std::atomic<size_t> next{0};
    std::atomic<bool> rendererFails{false};  // a "fail" step acted
    pid_t server = -1;
    std::string arm;
};

Plan& ThePlan() {
    static Plan* plan = [] {
        auto* p = new Plan;
        if (const char* v = std::getenv("MERIDALUNE_TEST_HOOK")) {
            std::string all(v);
            size_t at = 0;
            while (at < all.size()) {
                size_t end = all.find(';', at);
                if (end == std::string::npos) end = all.size();
                const std::string step = all.substr(at, end - at);
                const size_t colon = step.find(':');
                if (colon != std::string::npos) p->steps.push_back({step.substr(0, colon), step.substr(colon + 1)});
                at = end + 1;
            }
        }
        if (const char* v = std::getenv("MERIDALUNE_TEST_XSERVER")) p->server = pid_t(std::atol(v));
        if (const char* v = std::getenv("MERIDALUNE_TEST_ARM")) p->arm = v;
        return p;
    }();
    return *plan;
}

pid_t Server() {
    const pid_t server = ThePlan().server;
    if (server <= 0) {
        std::fprintf(stderr, "test hook: no X server named in MERIDALUNE_TEST_XSERVER\n");
        std::abort();
    }
    return server;
}

void KillServer() {
    const pid_t server = Server();
    // The server and what it started: once none of them runs, nothing
    // answers on the display. Its number stays the test's
    // (tests/support/VirtualDisplay.h): no server another test starts takes
    // it and answers in this one's place.
    xtest::KillServerGroup(server);
}

// A function of the Xlib SDL loaded; null where there is none.
template <class F>
F Xlib(const char* name) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return xlib ? reinterpret_cast<F>(dlsym(xlib, name)) : nullptr;
}

// The window's X connection and window; false where it has none.
bool XWindowOf(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

// One request answered by the server, on the window's connection.
void RoundTrip(SDL_Window* window) {
    SDL_SysWMinfo info;
    auto sync = Xlib<int (*)(Display*, int)>("XSync");
    if (XWindowOf(window, &info) && sync) sync(info.info.x11.display, 0);
}

void DestroyWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    auto open = Xlib<Display* (*)(const char*)>("XOpenDisplay");
    auto destroy = Xlib<int (*)(Display*, Window)>("XDestroyWindow");
    auto sync = Xlib<int (*)(Display*, int)>("XSync");
    auto close = Xlib<int (*)(Display*)>("XCloseDisplay");
    Display* other = XWindowOf(window, &info) && open && destroy && sync && close ? open(nullptr) : nullptr;
    if (!other) {
        std::fprintf(stderr, "test hook: no X window to destroy\n");
        std::abort();
    }
    destroy(other, info.info.x11.window);
    sync(other, 0);
    close(other);
}

void Fault() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Acts when the next step is this function's and is armed; true when the
// call is to fail.
bool At(const char* function, SDL_Window* window) {
    Plan& plan = ThePlan();
    if (plan.rendererFails.load() && std::strcmp(function, "SDL_CreateRenderer") == 0) return true;
    const size_t index = plan.next.load();
    if (index >= plan.steps.size() || plan.steps[index].function != function) return false;
    if (index == 0 && !plan.arm.empty() && access(plan.arm.c_str(), F_OK) != 0) return false;
    size_t expected = index;
    if (!plan.next.compare_exchange_strong(expected, index + 1)) return false;
    const std::string& what = plan.steps[index].what;
    std::fprintf(stderr, "test hook: %s in %s\n", what.c_str(), function);
    if (what == "lose-display" || what == "lose-display-in-xlib" || what == "lose-display-then-fault") {
        KillServer();
        if (what == "lose-display-in-xlib") RoundTrip(window);
        if (what == "lose-display-then-fault") Fault();
    } else if (what == "fault") {
        Fault();
    } else if (what == "stop-display") {
        xtest::StopProcess(Server());
    } else if (what == "hang") {
        for (;;) pause();
    } else if (what == "destroy-window") {
        DestroyWindow(window);
    } else if (what.rfind("slow-", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(what.c_str() + 5)));
    } else if (what == "fail" && std::strcmp(function, "SDL_CreateRenderer") == 0) {
        plan.rendererFails = true;
        return true;
    } else {
        std::fprintf(stderr, "test hook: no such step\n");
        std::abort();
    }
    return false;
}

}  // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    At("SDL_InitSubSystem", nullptr);
    return hook::Real<int (*)(Uint32)>("SDL_InitSubSystem")(flags);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    At("SDL_CreateWindow", nullptr);
    using Create = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
    return hook::Real<Create>("SDL_CreateWindow")(title, x, y, w, h, flags);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    if (At("SDL_CreateRenderer", window)) {
        SDL_SetError("the test hook made it fail");
        return nullptr;
    }
    return hook::Real<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>("SDL_CreateRenderer")(window, index, flags);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    At("SDL_RenderPresent", SDL_RenderGetWindow(renderer));
    hook::Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
}

Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    const Uint32 flags = hook::Real<Uint32 (*)(SDL_Window*)>("SDL_GetWindowFlags")(window);
    if (flags & SDL_WINDOW_HIDDEN) At("SDL_GetWindowFlags", window);
    return flags;
}

void SDL_DelEventWatch(SDL_EventFilter filter, void* data) {
    At("SDL_DelEventWatch", nullptr);
    hook::Real<void (*)(SDL_EventFilter, void*)>("SDL_DelEventWatch")(filter, data);
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    At("SDL_DestroyRenderer", nullptr);
    hook::Real<void (*)(SDL_Renderer*)>("SDL_DestroyRenderer")(renderer);
}

void SDL_DestroyWindow(SDL_Window* window) {
    At("SDL_DestroyWindow", nullptr);
    hook::Real<void (*)(SDL_Window*)>("SDL_DestroyWindow")(window);
}

void SDL_QuitSubSystem(Uint32 flags) {
    At("SDL_QuitSubSystem", nullptr);
    hook::Real<void (*)(Uint32)>("SDL_QuitSubSystem")(flags);
}

}  // extern "C"
