#include "GameEngine/frame/app/SoundOutput.h"

#include "platform/audio/AudioBackend.h"

SoundOutput::SoundOutput() = default;
SoundOutput::~SoundOutput() { Close(); }

void SoundOutput::Open() {
    if (m_backend) return;
    // A machine without any output device plays into the null sink instead of
    // failing to start.
    m_backend = MakeAudioBackend();
    SetAudioBackend(m_backend.get());
}

void SoundOutput::Close() {
    if (!m_backend) return;
    SetAudioBackend(nullptr);
    m_backend.reset();
    // Anything that reached for the default output in the meantime lets it go too.
    ReleaseDefaultAudioBackend();
}
