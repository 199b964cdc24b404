#include "GameEngine/frame/app/SoundOutput.h"

#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"

SoundOutput::SoundOutput() = default;
SoundOutput::~SoundOutput() { Close(); }

void SoundOutput::Open() {
    if (m_backend) return;
    const char* choice = std::getenv("MERIDALUNE_AUDIO");
    const char* headless = std::getenv("MERIDALUNE_HEADLESS");
    bool wantSdl = !(headless && *headless && std::strcmp(headless, "0") != 0);
    if (choice && std::strcmp(choice, "null") == 0) wantSdl = false;
    if (choice && std::strcmp(choice, "sdl") == 0) wantSdl = true;
    if (wantSdl) {
        // A machine without any output device plays into the null sink instead of
        // failing to start.
        auto sdl = std::make_unique<SdlAudioBackend>();
        if (sdl->IsAvailable() && !sdl->ListDevices().empty()) m_backend = std::move(sdl);
    }
    if (!m_backend) m_backend = std::make_unique<NullAudioBackend>(true);
    SetAudioBackend(m_backend.get());
}

void SoundOutput::Close() {
    if (!m_backend) return;
    SetAudioBackend(nullptr);
    m_backend.reset();
}
