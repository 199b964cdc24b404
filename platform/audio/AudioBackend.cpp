#include "platform/audio/AudioBackend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"

namespace {
std::mutex g_lock;
AudioBackend* g_installed = nullptr;

AudioBackend* DefaultBackend() {
    // Made once and kept for the life of the process (outputs may still close late).
    static AudioBackend* backend = [] () -> AudioBackend* {
        const char* choice = std::getenv("MERIDALUNE_AUDIO");
        const bool headless = std::getenv("MERIDALUNE_HEADLESS") != nullptr;
        bool wantSdl = !headless;
        if (choice && std::strcmp(choice, "null") == 0) wantSdl = false;
        if (choice && std::strcmp(choice, "sdl") == 0) wantSdl = true;
        if (wantSdl) {
            auto* sdl = new SdlAudioBackend();
            if (sdl->IsAvailable()) return sdl;
            delete sdl;
        }
        return new NullAudioBackend(true);
    }();
    return backend;
}
}  // namespace

AudioBackend* GetAudioBackend() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_installed) return g_installed;
    }
    return DefaultBackend();
}

void SetAudioBackend(AudioBackend* backend) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_installed = backend;
}

ScopedAudioBackend::ScopedAudioBackend(AudioBackend* b) {
    std::lock_guard<std::mutex> lock(g_lock);
    m_prev = g_installed;
    g_installed = b;
}

ScopedAudioBackend::~ScopedAudioBackend() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_installed = m_prev;
}
