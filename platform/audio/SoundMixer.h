#pragma once
// The software mixer behind a sound device. It keeps the state of every secondary
// buffer (its voice), mixes the playing ones into the output format on the output's
// side, moves their play cursors and fires their position notifications.
//
// One lock guards every voice: the buffer operations take it briefly, the output
// takes it for each mixed chunk. Locked regions are copies, so a writer never
// shares bytes with the mixing thread.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/SoundTypes.h"

class Event;

// State of one secondary buffer, guarded by the mixer's lock.
struct SoundVoice {
    WaveFormat format;
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;  // bytes / blockAlign

    bool playing = false;
    bool looping = false;
    bool lost = false;
    // The cursor "reaches" its position at the next mix: a new buffer, a cursor put
    // somewhere, or one left at the start by the end of a one-shot play. A cursor
    // that stopped where it had already arrived (a pause on a notification offset)
    // does not arrive there again when it plays on.
    bool startPending = true;
    uint32_t pos = 0;           // play cursor, frames
    uint32_t frac = 0;          // fraction of a frame, 1/2^32
    int32_t volume = 0;
    float gain = 1.0f;
    uint32_t frequency = kSoundFrequencyOriginal;

    struct Note {
        uint32_t frame;
        Event* event;
    };
    std::vector<Note> notes;        // sorted by frame
    std::vector<Event*> stopNotes;  // fired when the buffer stops

    bool locked = false;
    uint32_t lockOffset = 0;
    uint32_t lockBytes = 0;
    std::vector<uint8_t> staging;
    uint64_t unlockCount = 0;  // completed Lock/Unlock pairs
};

class SoundMixer : public AudioRenderer {
public:
    SoundMixer(AudioBackend* backend, const std::string* device);
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Opens the output in the current format (44100 Hz, stereo, 16 bits at first).
    bool Open();
    // Closes the output; the voices stay.
    void Close();
    SoundResult SetOutputFormat(const WaveFormat& format);
    WaveFormat OutputFormat();
    AudioBackend* Backend() const { return m_backend; }

    void Render(void* out, uint32_t frames) override;
    bool WaitForRefills(uint32_t timeoutMs) override;

    std::mutex& Lock() { return m_lock; }
    void Attach(SoundVoice* v);
    void Detach(SoundVoice* v);
    // Called under Lock() when a voice finished an Unlock.
    void NoteUnlockLocked(SoundVoice* v);
    // Called under Lock(): fires a voice's stop notifications.
    void FireStopLocked(SoundVoice* v, std::vector<Event*>* fire);

    // Marks every buffer lost, as a device loss would (they refuse Play and Lock until restored).
    void LoseAllBuffers();
    uint32_t PlayingVoices();

private:
    void MixVoice(SoundVoice& v, uint32_t frames, std::vector<Event*>* fire);
    void FireAt(SoundVoice& v, uint32_t frame, std::vector<Event*>* fire);

    AudioBackend* m_backend;
    std::string m_device;
    bool m_hasDevice;

    std::mutex m_streamLock;  // opening and closing the output (never under m_lock)
    std::unique_ptr<AudioStream> m_stream;

    std::mutex m_lock;
    std::condition_variable m_refilled;
    WaveFormat m_format;
    std::vector<SoundVoice*> m_voices;
    std::vector<float> m_acc;
    std::vector<std::pair<SoundVoice*, uint64_t>> m_notified;  // by the last Render
};

// Checks a PCM format the mixer can play or produce.
bool SoundFormatIsValid(const WaveFormat& f);
