#include "platform/audio/AudioBackend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/HeadlessChoice.h"

namespace {
std::mutex g_lock;
AudioBackend* g_installed = nullptr;
std::unique_ptr<AudioBackend> g_default;  // made on first use, until released

bool WantSdl() {
    const char* choice = std::getenv("MERIDALUNE_AUDIO");
    if (choice && std::strcmp(choice, "null") == 0) return false;
    if (choice && std::strcmp(choice, "sdl") == 0) return true;
    // A value MERIDALUNE_HEADLESS does not take plays nowhere: the window
    // choice ends such a start anyway.
    return HeadlessAsked() == HeadlessChoice::Window;
}
}  // namespace

std::unique_ptr<AudioBackend> MakeAudioBackend() {
    if (WantSdl()) {
        // SDL2 audio starts on machines without any output device too, and then
        // cannot open one: those play into the null sink instead.
        auto sdl = std::make_unique<SdlAudioBackend>();
        if (sdl->IsAvailable() && !sdl->ListDevices().empty()) return sdl;
    }
    auto sink = std::make_unique<NullAudioBackend>(true);
    // A watching program measures what the sink mixes (PlayProbe.h).
    if (const std::string folder = probe::Folder(); !folder.empty()) sink->OpenProbe(folder);
    return sink;
}

AudioBackend* GetAudioBackend() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_installed) return g_installed;
    if (!g_default) g_default = MakeAudioBackend();
    return g_default.get();
}

void SetAudioBackend(AudioBackend* backend) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_installed = backend;
}

void ReleaseDefaultAudioBackend() {
    std::unique_ptr<AudioBackend> gone;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        gone = std::move(g_default);
    }
    // Destroyed outside the lock: its threads may still be finishing a step.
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
