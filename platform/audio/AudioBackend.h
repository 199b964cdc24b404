#pragma once
// Where the mixed sound goes. A backend lists its devices and opens output streams
// that pull frames from a renderer (the device's mixer) on the backend's side: the
// SDL2 audio thread, or the null sink's pump. The master volume belongs to the
// backend, so it outlives the devices that change it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundTypes.h"

class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Writes `frames` frames of the output format to `out`.
    virtual void Render(void* out, uint32_t frames) = 0;
    // Waits until every buffer notified by the last Render has refilled (bounded);
    // false when the time ran out first. Only the null sink's step-by-step mode
    // calls it.
    virtual bool WaitForRefills(uint32_t timeoutMs) {
        (void)timeoutMs;
        return true;
    }
};

// An open output; closing it (destruction) stops the calls into its renderer.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Descriptions of the output devices, UTF-8.
    virtual std::vector<std::string> ListDevices() = 0;
    // Opens a device (null: the default) in that format; null when it can't.
    virtual std::unique_ptr<AudioStream> Open(const std::string* device, const WaveFormat& format,
                                              AudioRenderer* renderer) = 0;

    int32_t GetMasterVolume() const { return m_master.load(); }
    void SetMasterVolume(int32_t v) { m_master.store(v); }

private:
    std::atomic<int32_t> m_master{0};
};

// Makes the output a run plays through: SDL2 audio when it is built in, starts and
// lists at least one output device, and the run is not headless; otherwise a null
// sink that paces itself by the clock. MERIDALUNE_HEADLESS chooses as it does the
// window (platform/core/HeadlessChoice.h): 1, yes, true or on is headless; 0, no,
// false, off, empty or unset is not; any other value gets the null sink.
// MERIDALUNE_AUDIO=null or =sdl chooses (a chosen SDL2 output without devices still
// falls back to the null sink). The caller owns what it gets.
std::unique_ptr<AudioBackend> MakeAudioBackend();

// The backend in use: the one installed, else the default (made on first use by
// MakeAudioBackend and kept until ReleaseDefaultAudioBackend).
AudioBackend* GetAudioBackend();
// Installs a backend (null restores the default); the caller keeps it alive while installed.
void SetAudioBackend(AudioBackend* backend);
// Destroys the default backend, if one was made, with its threads; the next use
// makes a new one. Only when none of its outputs is open any more (after the sound
// base has stopped).
void ReleaseDefaultAudioBackend();

class ScopedAudioBackend {
public:
    explicit ScopedAudioBackend(AudioBackend* b);
    ~ScopedAudioBackend();
    ScopedAudioBackend(const ScopedAudioBackend&) = delete;
    ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

private:
    AudioBackend* m_prev;
};
