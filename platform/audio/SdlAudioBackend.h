#pragma once
// Output through SDL2 audio: each stream is an SDL audio device whose callback
// thread pulls frames from the mixer.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    // False when SDL2 audio is not built in or cannot start.
    bool IsAvailable() const { return m_ok; }

    std::vector<std::string> ListDevices() override;
    std::unique_ptr<AudioStream> Open(const std::string* device, const WaveFormat& format,
                                      AudioRenderer* renderer) override;

private:
    bool m_ok = false;
};
