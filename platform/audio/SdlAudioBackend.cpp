/*
 * Implements output through SDL2. The constructor starts SDL's audio subsystem and records whether
 * that worked, and ListDevices reads SDL's playback device names. Open builds an SdlStream, opens
 * an SDL audio device whose callback forwards each request to the renderer, and unpauses it; the
 * stream closes the device on destruction. Without SDL built in, no devices are listed and no
 * stream opens.
 */
#include "platform/audio/SdlAudioBackend.h"

#if MERIDALUNE_HAVE_SDL
#include <SDL.h>

namespace {
// One SDL audio device feeding from a renderer on SDL's audio thread.
class SdlStream : public AudioStream {
public:
    SdlStream(AudioRenderer* r, uint32_t blockAlign) : m_renderer(r), m_blockAlign(blockAlign) {}
    ~SdlStream() override {
        if (m_id) SDL_CloseAudioDevice(m_id);  // waits for a running callback
    }
    void SetDevice(SDL_AudioDeviceID id) { m_id = id; }

    // Runs on SDL's audio thread; len is in bytes and becomes frames by blockAlign, e.g. 4096
    // bytes at 4-byte frames ask for 1024 frames.
    static void Callback(void* user, Uint8* out, int len) {
        auto* self = static_cast<SdlStream*>(user);
        self->m_renderer->Render(out, static_cast<uint32_t>(len) / self->m_blockAlign);
    }

private:
    AudioRenderer* m_renderer;
    uint32_t m_blockAlign;
    // Zero until SetDevice, so a stream whose device never opened closes nothing.
    SDL_AudioDeviceID m_id = 0;
};
}  // namespace

SdlAudioBackend::SdlAudioBackend() { m_ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

SdlAudioBackend::~SdlAudioBackend() {
    if (m_ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> SdlAudioBackend::ListDevices() {
    std::vector<std::string> names;
    if (!m_ok) return names;
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name) names.emplace_back(name);
    }
    return names;
}

std::unique_ptr<AudioStream> SdlAudioBackend::Open(const std::string* device, const WaveFormat& format,
                                                   AudioRenderer* renderer) {
    if (!m_ok || !renderer || format.blockAlign == 0) return nullptr;
    // Only 8-bit unsigned and 16-bit signed little-endian samples map to an SDL format here.
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
    auto stream = std::make_unique<SdlStream>(renderer, format.blockAlign);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = format.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlStream::Callback;
    // The stream exists before the device opens, so the callback always has its object.
    want.userdata = stream.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to what the hardware takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(device ? device->c_str() : nullptr, 0, &want, &have, 0);
    if (id == 0) return nullptr;
    stream->SetDevice(id);
    // SDL opens devices paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(id, 0);
    return stream;
}

#else

// Without SDL these stubs make IsAvailable false, list nothing and open nothing.
SdlAudioBackend::SdlAudioBackend() = default;
SdlAudioBackend::~SdlAudioBackend() = default;
std::vector<std::string> SdlAudioBackend::ListDevices() { return {}; }
std::unique_ptr<AudioStream> SdlAudioBackend::Open(const std::string*, const WaveFormat&, AudioRenderer*) {
    return nullptr;
}

#endif
