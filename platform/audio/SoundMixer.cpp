/*
 * Mixes the playing voices into one interleaved output chunk per Render call. Each voice is
 * resampled with a 32.32 fixed-point step and linear interpolation, scaled by its gain and the
 * master volume, and clamped to 8- or 16-bit samples. Render, the voice operations and
 * WaitForRefills share m_lock. Opening and closing the output take m_streamLock first.
 * Notification events gathered while mixing are set at the end of Render. Each voice that hit a
 * notification is remembered with its unlock count, so WaitForRefills can wait until it is
 * refilled or stops.
 */
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/SoundVolume.h"
#include "platform/core/Sync.h"

namespace {
// Stereo 16-bit gives a blockAlign of 2 channels × 2 bytes = 4 and 44100 × 4 = 176400 bytes per
// second.
WaveFormat DefaultOutputFormat() {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = 2;
    f.samplesPerSec = 44100;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.avgBytesPerSec = 44100 * 4;
    return f;
}

// One sample of a voice as a float in 16-bit scale.
inline float SampleAt(const SoundVoice& v, uint32_t frame, uint32_t channel) {
    // The caller keeps frame below v.frames; the frame starts at byte frame × blockAlign.
    const uint8_t* p = v.bytes.data() + static_cast<size_t>(frame) * v.format.blockAlign;
    if (v.format.bitsPerSample == 16) {
        int16_t s;
        std::memcpy(&s, p + channel * 2, 2);
        return static_cast<float>(s);
    }
    // Unsigned 8-bit samples centre on 128 and are scaled to 16-bit range: 255 gives 32512, 0
    // gives -32768.
    return static_cast<float>((static_cast<int>(p[channel]) - 128) * 256);
}
}  // namespace

bool SoundFormatIsValid(const WaveFormat& f) {
    if (f.formatTag != kWaveFormatPcm) return false;
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // The frame size must match the rest of the format, e.g. mono 8-bit is 1 and stereo 16-bit is
    // 4.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.samplesPerSec >= kSoundFrequencyMin && f.samplesPerSec <= 192000;
}

// m_hasDevice tells a null device (the default one) apart from a device with an empty name.
SoundMixer::SoundMixer(AudioBackend* backend, const std::string* device)
    : m_backend(backend), m_device(device ? *device : std::string()), m_hasDevice(device != nullptr),
      m_format(DefaultOutputFormat()) {}

SoundMixer::~SoundMixer() { Close(); }

bool SoundMixer::Open() {
    std::lock_guard<std::mutex> streamLock(m_streamLock);
    if (m_stream) return true;
    m_stream = m_backend->Open(m_hasDevice ? &m_device : nullptr, OutputFormat(), this);
    return m_stream != nullptr;
}

// Calling it with no stream open does nothing.
void SoundMixer::Close() {
    std::unique_ptr<AudioStream> old;
    std::lock_guard<std::mutex> streamLock(m_streamLock);
    old = std::move(m_stream);
    old.reset();  // stops the output's calls before anything else goes
}

// The format is checked before the stream is touched, so a refused format leaves the running
// output as it was.
SoundResult SoundMixer::SetOutputFormat(const WaveFormat& format) {
    if (!SoundFormatIsValid(format)) return kSoundErrBadFormat;
    std::lock_guard<std::mutex> streamLock(m_streamLock);
    const WaveFormat previous = OutputFormat();
    // The old stream is closed before m_format changes, so Render never writes the new format into
    // a stream opened for the old one.
    m_stream.reset();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_format = format;
        // The rate is recomputed from the frame size, e.g. 22050 Hz mono 8-bit gives 22050;
        // extraSize is dropped whatever the caller passed.
        m_format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
        m_format.extraSize = 0;
    }
    m_stream = m_backend->Open(m_hasDevice ? &m_device : nullptr, OutputFormat(), this);
    if (m_stream) return kSoundOk;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_format = previous;
    }
    // It goes back to the previous format and reopens in it, and the result is kSoundErrBadFormat
    // whether or not that reopen succeeds.
    m_stream = m_backend->Open(m_hasDevice ? &m_device : nullptr, previous, this);
    return kSoundErrBadFormat;
}

WaveFormat SoundMixer::OutputFormat() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_format;
}

void SoundMixer::Attach(SoundVoice* v) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_voices.push_back(v);
}

void SoundMixer::Detach(SoundVoice* v) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), v), m_voices.end());
    m_notified.erase(std::remove_if(m_notified.begin(), m_notified.end(),
                                    [v](const auto& n) { return n.first == v; }),
                     m_notified.end());
    // This wakes WaitForRefills so it stops counting on a voice that is gone.
    m_refilled.notify_all();
}

void SoundMixer::NoteUnlockLocked(SoundVoice* v) {
    // WaitForRefills compares this count with the one recorded when the voice was notified.
    ++v->unlockCount;
    m_refilled.notify_all();
}

void SoundMixer::FireStopLocked(SoundVoice* v, std::vector<Event*>* fire) {
    // The events are only collected here; Render sets them.
    for (Event* e : v->stopNotes) fire->push_back(e);
}

void SoundMixer::LoseAllBuffers() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (SoundVoice* v : m_voices) {
        v->lost = true;
        v->playing = false;
    }
}

uint32_t SoundMixer::PlayingVoices() {
    std::lock_guard<std::mutex> lock(m_lock);
    uint32_t n = 0;
    for (SoundVoice* v : m_voices) n += v->playing ? 1 : 0;
    return n;
}

// Every note at exactly this frame fires. The voice is recorded in m_notified once per Render,
// with its unlock count at the first hit.
void SoundMixer::FireAt(SoundVoice& v, uint32_t frame, std::vector<Event*>* fire) {
    for (const SoundVoice::Note& n : v.notes) {
        if (n.frame != frame) continue;
        fire->push_back(n.event);
        const bool known = std::any_of(m_notified.begin(), m_notified.end(),
                                       [&v](const auto& p) { return p.first == &v; });
        if (!known) m_notified.emplace_back(&v, v.unlockCount);
    }
}

void SoundMixer::MixVoice(SoundVoice& v, uint32_t frames, std::vector<Event*>* fire) {
    if (v.frames == 0) return;
    const uint32_t outCh = m_format.channels;
    const uint32_t inCh = v.format.channels;
    // kSoundFrequencyOriginal (0) plays at the format's own rate.
    const uint32_t rate = v.frequency ? v.frequency : v.format.samplesPerSec;
    // Frames advanced per output frame, in 32.32 form: a 22050 Hz voice into 44100 Hz output gives
    // 2^31, so pos moves on every second output frame.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / m_format.samplesPerSec;
    const float g = v.gain;
    // A pending start fires the notes at the current cursor before its first frame is mixed.
    if (v.startPending) {
        v.startPending = false;
        FireAt(v, v.pos, fire);
    }
    float* acc = m_acc.data();
    for (uint32_t i = 0; i < frames; ++i) {
        float l = SampleAt(v, v.pos, 0);
        float r = inCh == 2 ? SampleAt(v, v.pos, 1) : l;
        if (v.frac != 0) {
            // Linear interpolation towards the next frame (wrapping when looping).
            const uint32_t next = v.pos + 1 < v.frames ? v.pos + 1 : (v.looping ? 0 : v.pos);
            const float t = static_cast<float>(v.frac) * (1.0f / 4294967296.0f);
            const float l2 = SampleAt(v, next, 0);
            const float r2 = inCh == 2 ? SampleAt(v, next, 1) : l2;
            l += (l2 - l) * t;
            r += (r2 - r) * t;
        }
        // Mono into stereo fills both sides; stereo into mono takes the average.
        if (outCh == 2) {
            acc[2 * i] += l * g;
            acc[2 * i + 1] += r * g;
        } else {
            acc[i] += (inCh == 2 ? (l + r) * 0.5f : l) * g;
        }
        const uint64_t advanced = static_cast<uint64_t>(v.frac) + step;
        v.frac = static_cast<uint32_t>(advanced);
        // Every whole frame crossed is checked for notes: 48000 Hz into 8000 Hz crosses six per
        // output frame.
        for (uint32_t n = static_cast<uint32_t>(advanced >> 32); n > 0; --n) {
            if (++v.pos >= v.frames) {
                // A one-shot buffer stops at its end; the output frames left in this chunk get
                // nothing from it.
                if (!v.looping) {
                    v.pos = 0;
                    v.frac = 0;
                    v.startPending = true;  // the next play starts by reaching offset 0
                    v.playing = false;
                    FireStopLocked(&v, fire);
                    return;
                }
                v.pos = 0;
            }
            if (!v.notes.empty()) FireAt(v, v.pos, fire);
        }
    }
}

void SoundMixer::Render(void* out, uint32_t frames) {
    std::vector<Event*> fire;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const uint32_t ch = m_format.channels;
        // The accumulator is zeroed for each chunk, and m_notified only describes this chunk.
        m_acc.assign(static_cast<size_t>(frames) * ch, 0.0f);
        m_notified.clear();
        for (SoundVoice* v : m_voices)
            if (v->playing && !v->lost) MixVoice(*v, frames, &fire);
        const float master = SoundVolumeToGain(m_backend->GetMasterVolume());
        const size_t n = static_cast<size_t>(frames) * ch;
        if (m_format.bitsPerSample == 16) {
            auto* o = static_cast<int16_t*>(out);
            for (size_t i = 0; i < n; ++i) {
                // The sum of several voices can exceed the 16-bit range, so it is rounded and then
                // clamped.
                const long s = std::lrint(m_acc[i] * master);
                o[i] = static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
            }
        } else {
            auto* o = static_cast<uint8_t*>(out);
            for (size_t i = 0; i < n; ++i) {
                // The sample is brought back to 8-bit scale, clamped as signed, then biased by
                // 128: 32512 gives 127, then 255.
                const long s = std::lrint(m_acc[i] * master / 256.0f);
                o[i] = static_cast<uint8_t>(std::clamp<long>(s, -128, 127) + 128);
            }
        }
        // Set under the lock: once a buffer is gone its owner may free the events.
        for (Event* e : fire) e->Set();
    }
}

bool SoundMixer::WaitForRefills(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // This holds at once when nothing was notified. Otherwise every notified voice must have
    // finished an Unlock since, or stopped playing. A timeout returns false, and the record is
    // cleared either way.
    const bool refilled = m_refilled.wait_until(lock, deadline, [this] {
        return std::all_of(m_notified.begin(), m_notified.end(),
                           [](const auto& p) { return p.first->unlockCount > p.second || !p.first->playing; });
    });
    m_notified.clear();
    return refilled;
}
