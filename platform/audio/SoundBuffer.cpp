/*
 * Implements the buffer objects on a shared SoundMixer. A SecondaryBuffer owns one SoundVoice,
 * attaches it to the mixer at construction and detaches it at destruction, and reads or changes it
 * only under the mixer's lock, so the mixing side sees consistent state. Data reaches the voice
 * through Lock, which hands out a staging copy, and Unlock, which copies it back and tells the
 * mixer. Notification positions go through a BufferNotify object that holds a reference on its
 * buffer. The PrimaryBuffer forwards format and status to the mixer and volume to the backend's
 * master volume, and rejects or ignores everything else.
 */
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoundVolume.h"
#include "platform/core/Sync.h"

namespace {
// The notification interface of one secondary buffer; keeps the buffer alive.
class BufferNotify : public InterfaceBase<ISoundNotify> {
public:
    // The reference taken here and dropped in the destructor keeps the buffer alive for as long as
    // anyone holds its notify object.
    explicit BufferNotify(SecondaryBuffer* buffer) : m_buffer(buffer) { m_buffer->AddRef(); }
    SoundResult SetNotificationPositions(uint32_t count, const SoundNotifyPosition* positions) override {
        return m_buffer->SetNotifications(count, positions);
    }

protected:
    ~BufferNotify() override { m_buffer->Release(); }

private:
    SecondaryBuffer* m_buffer;
};

// Sets every event given, in order.
void SetEvents(const std::vector<Event*>& events) {
    for (Event* e : events) e->Set();
}
}  // namespace

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<SoundMixer> mixer, const SoundBufferDesc& desc)
    : m_mixer(std::move(mixer)) {
    // The descriptor has passed SoundFormatIsValid and the whole-frame size check in
    // CreateSoundBuffer, so blockAlign is usable here.
    m_voice.format = *desc.format;
    // Recomputed from blockAlign and rate, whatever the caller put there.
    m_voice.format.avgBytesPerSec = m_voice.format.blockAlign * m_voice.format.samplesPerSec;
    m_voice.flags = desc.flags;
    // Starts silent: 0x80 is the midpoint of unsigned 8-bit samples, and 0 is silence for the
    // rest.
    m_voice.bytes.assign(desc.bufferBytes, m_voice.format.bitsPerSample == 8 ? 0x80 : 0);
    // For example, 4096 bytes at blockAlign 4 give 1024 frames.
    m_voice.frames = desc.bufferBytes / m_voice.format.blockAlign;
    m_mixer->Attach(&m_voice);
}

// Detaching first means the mixer never reaches this voice once it is gone.
SecondaryBuffer::~SecondaryBuffer() { m_mixer->Detach(&m_voice); }

SoundResult SecondaryBuffer::GetFormat(WaveFormat* out) {
    if (!out) return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    *out = m_voice.format;
    return kSoundOk;
}

SoundResult SecondaryBuffer::GetStatus(uint32_t* out) {
    if (!out) return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    *out = (m_voice.playing ? kSoundStatusPlaying : 0) | (m_voice.lost ? kSoundStatusBufferLost : 0) |
           (m_voice.playing && m_voice.looping ? kSoundStatusLooping : 0);
    return kSoundOk;
}

SoundResult SecondaryBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    const uint32_t size = static_cast<uint32_t>(m_voice.bytes.size());
    // Example at 44100 Hz, 16-bit stereo (blockAlign 4) in a 4096-byte buffer, at frame 1000: play
    // is 4000, the lead is min(1023, 441) * 4 = 1764, so write is (4000 + 1764) % 4096 = 1668.
    const uint32_t p = m_voice.pos * m_voice.format.blockAlign;
    // The write cursor leads the play cursor by about 10 ms while playing.
    const uint32_t lead = m_voice.playing
                              ? std::min(m_voice.frames - 1, m_voice.format.samplesPerSec / 100) *
                                    m_voice.format.blockAlign
                              : 0;
    if (play) *play = p;
    if (write) *write = size ? (p + lead) % size : 0;
    return kSoundOk;
}

SoundResult SecondaryBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    if (offset >= m_voice.bytes.size()) return kSoundErrInvalidParam;
    // The offset is rounded down to a whole frame; frac is cleared and startPending is set for the
    // mixer.
    m_voice.pos = offset / m_voice.format.blockAlign;
    m_voice.frac = 0;
    m_voice.startPending = true;
    return kSoundOk;
}

SoundResult SecondaryBuffer::GetVolume(int32_t* out) {
    if (!out) return kSoundErrInvalidParam;
    if (!(m_voice.flags & kSoundBufferCtrlVolume)) return kSoundErrControlUnavailable;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    *out = m_voice.volume;
    return kSoundOk;
}

SoundResult SecondaryBuffer::SetVolume(int32_t volume) {
    if (!(m_voice.flags & kSoundBufferCtrlVolume)) return kSoundErrControlUnavailable;
    if (volume < kSoundVolumeMin || volume > kSoundVolumeMax) return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    m_voice.volume = volume;
    // Both the volume and its gain are kept, so GetVolume returns exactly what was set.
    m_voice.gain = SoundVolumeToGain(volume);
    return kSoundOk;
}

SoundResult SecondaryBuffer::GetFrequency(uint32_t* out) {
    if (!out) return kSoundErrInvalidParam;
    if (!(m_voice.flags & kSoundBufferCtrlFrequency)) return kSoundErrControlUnavailable;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    *out = m_voice.frequency ? m_voice.frequency : m_voice.format.samplesPerSec;
    return kSoundOk;
}

SoundResult SecondaryBuffer::SetFrequency(uint32_t hz) {
    if (!(m_voice.flags & kSoundBufferCtrlFrequency)) return kSoundErrControlUnavailable;
    if (hz != kSoundFrequencyOriginal && (hz < kSoundFrequencyMin || hz > kSoundFrequencyMax))
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    m_voice.frequency = hz;
    return kSoundOk;
}

// The format is fixed at creation.
SoundResult SecondaryBuffer::SetFormat(const WaveFormat*) { return kSoundErrInvalidCall; }

SoundResult SecondaryBuffer::Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                                  void** region2, uint32_t* bytes2, uint32_t flags) {
    if (!region1 || !bytes1) return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    const uint32_t size = static_cast<uint32_t>(m_voice.bytes.size());
    if (m_voice.lost) return kSoundErrBufferLost;
    if (m_voice.locked) return kSoundErrInvalidCall;
    if (flags & 2) {  // the whole buffer
        offset = 0;
        bytes = size;
    } else if (flags & 1) {  // from the write cursor
        // The same 10 ms lead as GetCurrentPosition, worked in frames and wrapped by the frame
        // count.
        const uint32_t lead = m_voice.playing ? std::min(m_voice.frames - 1, m_voice.format.samplesPerSec / 100) : 0;
        offset = ((m_voice.pos + lead) % m_voice.frames) * m_voice.format.blockAlign;
    }
    // Checked after the offset is chosen, so the flag cases are checked too.
    if (bytes == 0 || bytes > size || offset >= size) return kSoundErrInvalidParam;
    const uint32_t first = std::min(bytes, size - offset);
    // A span past the end wraps to the start: size 4096, offset 3072 and 2048 bytes give 1024 +
    // 1024.
    const uint32_t second = bytes - first;
    // The second region is only required when the span wraps.
    if (second && (!region2 || !bytes2)) return kSoundErrInvalidParam;
    // The caller writes into a copy; Unlock puts it in place under the lock.
    m_voice.staging.resize(bytes);
    std::memcpy(m_voice.staging.data(), m_voice.bytes.data() + offset, first);
    if (second) std::memcpy(m_voice.staging.data() + first, m_voice.bytes.data(), second);
    m_voice.locked = true;
    m_voice.lockOffset = offset;
    m_voice.lockBytes = bytes;
    *region1 = m_voice.staging.data();
    *bytes1 = first;
    if (region2) *region2 = second ? m_voice.staging.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    return kSoundOk;
}

// Only pointers handed out by Lock are accepted, with counts no larger than those given; on an
// error the lock stays held. Just the bytes reported as written are copied back.
SoundResult SecondaryBuffer::Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    if (!m_voice.locked) return kSoundErrInvalidCall;
    const uint32_t size = static_cast<uint32_t>(m_voice.bytes.size());
    const uint32_t first = std::min(m_voice.lockBytes, size - m_voice.lockOffset);
    const uint32_t second = m_voice.lockBytes - first;
    if (region1 != m_voice.staging.data() || bytes1 > first) return kSoundErrInvalidParam;
    if (bytes2 && (region2 != m_voice.staging.data() + first || bytes2 > second)) return kSoundErrInvalidParam;
    std::memcpy(m_voice.bytes.data() + m_voice.lockOffset, m_voice.staging.data(), bytes1);
    if (bytes2) std::memcpy(m_voice.bytes.data(), m_voice.staging.data() + first, bytes2);
    m_voice.locked = false;
    // Called with the mixer's lock held.
    m_mixer->NoteUnlockLocked(&m_voice);
    return kSoundOk;
}

SoundResult SecondaryBuffer::Play(uint32_t flags) {
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    if (m_voice.lost) return kSoundErrBufferLost;
    // Playing an already playing buffer only changes its loop mode.
    m_voice.looping = (flags & kSoundPlayLooping) != 0;
    m_voice.playing = true;
    return kSoundOk;
}

SoundResult SecondaryBuffer::Stop() {
    std::vector<Event*> fire;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    if (m_voice.playing) {
        m_voice.playing = false;
        // Stop events are only collected when the buffer was actually playing.
        m_mixer->FireStopLocked(&m_voice, &fire);
    }
    SetEvents(fire);  // under the lock, like every notification
    return kSoundOk;
}

SoundResult SecondaryBuffer::Restore() {
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    // Clears the lost state only; the contents are left as they are.
    m_voice.lost = false;
    return kSoundOk;
}

SoundResult SecondaryBuffer::QueryNotify(ISoundNotify** out) {
    if (!out) return kSoundErrInvalidParam;
    if (!(m_voice.flags & kSoundBufferCtrlPositionNotify)) return kSoundErrControlUnavailable;
    // The caller receives one reference and releases it when done.
    auto* n = new BufferNotify(this);
    n->AddRef();
    *out = n;
    return kSoundOk;
}

// Takes the mixer's lock itself, so it is refused while playing. Every entry is checked before
// anything is replaced, so a bad entry leaves the old lists intact, and a count of 0 clears both
// lists.
SoundResult SecondaryBuffer::SetNotifications(uint32_t count, const SoundNotifyPosition* positions) {
    if (count && !positions) return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_mixer->Lock());
    if (m_voice.playing) return kSoundErrInvalidCall;
    std::vector<SoundVoice::Note> notes;
    std::vector<Event*> stops;
    for (uint32_t i = 0; i < count; ++i) {
        const SoundNotifyPosition& p = positions[i];
        if (!p.event) return kSoundErrInvalidParam;
        if (p.offset == kSoundNotifyOnStop) {
            stops.push_back(p.event);
            continue;
        }
        if (p.offset >= m_voice.bytes.size()) return kSoundErrInvalidParam;
        // Offsets become frames; the stable sort keeps entries at the same frame in the given
        // order.
        notes.push_back({p.offset / m_voice.format.blockAlign, p.event});
    }
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    m_voice.notes = std::move(notes);
    m_voice.stopNotes = std::move(stops);
    return kSoundOk;
}

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<SoundMixer> mixer, uint32_t flags)
    : m_mixer(std::move(mixer)), m_flags(flags) {}

SoundResult PrimaryBuffer::GetFormat(WaveFormat* out) {
    if (!out) return kSoundErrInvalidParam;
    *out = m_mixer->OutputFormat();
    return kSoundOk;
}

SoundResult PrimaryBuffer::GetStatus(uint32_t* out) {
    if (!out) return kSoundErrInvalidParam;
    *out = m_mixer->PlayingVoices() ? kSoundStatusPlaying | kSoundStatusLooping : 0;
    return kSoundOk;
}

SoundResult PrimaryBuffer::GetCurrentPosition(uint32_t*, uint32_t*) { return kSoundErrInvalidCall; }
SoundResult PrimaryBuffer::SetCurrentPosition(uint32_t) { return kSoundErrInvalidCall; }

SoundResult PrimaryBuffer::GetVolume(int32_t* out) {
    if (!out) return kSoundErrInvalidParam;
    if (!(m_flags & kSoundBufferCtrlVolume)) return kSoundErrControlUnavailable;
    *out = m_mixer->Backend()->GetMasterVolume();
    return kSoundOk;
}

SoundResult PrimaryBuffer::SetVolume(int32_t volume) {
    if (!(m_flags & kSoundBufferCtrlVolume)) return kSoundErrControlUnavailable;
    if (volume < kSoundVolumeMin || volume > kSoundVolumeMax) return kSoundErrInvalidParam;
    m_mixer->Backend()->SetMasterVolume(volume);
    return kSoundOk;
}

SoundResult PrimaryBuffer::GetFrequency(uint32_t*) { return kSoundErrControlUnavailable; }
SoundResult PrimaryBuffer::SetFrequency(uint32_t) { return kSoundErrControlUnavailable; }

SoundResult PrimaryBuffer::SetFormat(const WaveFormat* format) {
    if (!format) return kSoundErrInvalidParam;
    // The mixer's result is returned unchanged.
    return m_mixer->SetOutputFormat(*format);
}

SoundResult PrimaryBuffer::Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) {
    return kSoundErrInvalidCall;
}
SoundResult PrimaryBuffer::Unlock(void*, uint32_t, void*, uint32_t) { return kSoundErrInvalidCall; }
// Play, Stop and Restore succeed without effect.
SoundResult PrimaryBuffer::Play(uint32_t) { return kSoundOk; }
SoundResult PrimaryBuffer::Stop() { return kSoundOk; }
SoundResult PrimaryBuffer::Restore() { return kSoundOk; }
SoundResult PrimaryBuffer::QueryNotify(ISoundNotify**) { return kSoundErrControlUnavailable; }
