#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/PlayProbe.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"
#if MERIDALUNE_HAVE_SDL
#include "platform/window/sdl/SdlBackend.h"
#endif

namespace wnd {
namespace {

[[maybe_unused]] bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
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

std::unique_ptr<IWindowBackend> CreateDefaultBackend() {
#if MERIDALUNE_HAVE_SDL
    bool display = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
    if (display && !EnvSet("MERIDALUNE_HEADLESS")) {
        std::string error;
        if (auto sdl = SdlBackend::Create(&error)) return sdl;
        std::fprintf(stderr, "meridalune: no window system (%s); running headless\n", error.c_str());
    }
#endif
    return MakeHeadless();
}

}  // namespace wnd
