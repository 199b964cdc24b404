#include <cstdio>
#include <cstdlib>

#include "platform/core/HeadlessChoice.h"
#include "platform/core/PlayProbe.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"
#if MERIDALUNE_HAVE_SDL
#include "platform/window/sdl/SdlBackend.h"
#endif

namespace wnd {
namespace {

// Whether the variable is set to something.
bool Named(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

std::unique_ptr<IWindowBackend> MakeHeadless() {
    auto b = std::make_unique<HeadlessBackend>();
    // MERIDALUNE_INPUT names a scripted input file (see InputScript.h).
    if (const char* path = std::getenv("MERIDALUNE_INPUT"); path && *path) {
        InputScript script;
        std::string error;
        if (script.LoadFile(path, &error))
            b->SetScript(std::move(script));
        else
            b->SetScriptError(error);
    }
    // MERIDALUNE_PROBE names the folder of a watching program (PlayProbe.h).
    if (const std::string folder = probe::Folder(); !folder.empty()) b->SetProbe(folder);
    return b;
}

}  // namespace

std::unique_ptr<IWindowBackend> CreateDefaultBackend(std::string* why) {
    switch (HeadlessAsked()) {
        case HeadlessChoice::Headless: return MakeHeadless();
        case HeadlessChoice::Window: break;
        case HeadlessChoice::Unknown:
            // Neither is guessed: a window nobody expected, or a run nobody sees.
            if (why) *why = HeadlessValueProblem(std::getenv(kHeadlessVariable));
            return nullptr;
    }
    // Without a display there is no window, and a run nobody sees is no run:
    // headless is only ever taken when it was asked for.
    std::string reason;
    std::unique_ptr<IWindowBackend> window;
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) {
        reason = "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    } else {
#if MERIDALUNE_HAVE_SDL
        window = SdlBackend::Create(&reason);
#else
        reason = "this build has no window system";
#endif
    }
    if (!window && why) *why = reason + "; to run without a window, set MERIDALUNE_HEADLESS=1";
    return window;
}

void AbandonDisplay() {
#if MERIDALUNE_HAVE_SDL
    SdlBackend::AbandonDisplay();
#endif
}

}  // namespace wnd
