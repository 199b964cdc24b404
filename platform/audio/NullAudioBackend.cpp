/*
 * Implements the clock-paced null sink. Each opened Stream registers itself in m_streams under
 * m_lock and removes itself on destruction. Pump walks those streams and asks each renderer for
 * the frames that the elapsed performance-counter time says are due. When built with its own
 * thread, the first Open starts a PumpThread that calls Pump every 20 ms, and removing the last
 * stream hands that thread out to be stopped outside the lock. Mixed chunks can be copied into a
 * capture buffer or fed to a probe writer, and all shared state is touched under m_lock, which
 * Pump holds for the whole mix.
 */
#include "platform/audio/NullAudioBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/Thread.h"

// One open output: its format, renderer and how far it has mixed.
class NullAudioBackend::Stream : public AudioStream {
public:
    // startCount is read at open, so a stream's due frames count from its own opening, not from
    // the backend's creation.
    Stream(NullAudioBackend* owner, const WaveFormat& f, AudioRenderer* r)
        : owner(owner), format(f), renderer(r), startCount(QueryPerformanceCounter()) {}
    // Unregistering can stop the pump thread when this was the last stream, so the owner must
    // outlive every stream it opened.
    ~Stream() override { owner->Remove(this); }

    NullAudioBackend* owner;
    WaveFormat format;
    AudioRenderer* renderer;
    int64_t startCount;
    // Frames already handed to the renderer; Pump renders until this reaches the frames due.
    uint64_t framesDone = 0;
};

// Pumps the sink every 20 ms until stopped, as often as a sound card of that
// period asks for sound and no more often: each wake-up costs more than the
// mixing it does.
class NullAudioBackend::PumpThread : public Thread {
public:
    explicit PumpThread(NullAudioBackend* owner) : m_owner(owner) {}
    uint32_t Run() override {
        while (!m_stop.Wait(20)) m_owner->Pump();
        return 0;
    }
    // Join waits for a Pump in progress, and Pump takes m_lock, so calling this while holding
    // m_lock would deadlock.
    void Stop() {
        m_stop.Set();
        Join();
    }

private:
    NullAudioBackend* m_owner;
    Event m_stop{true, false};
};

NullAudioBackend::NullAudioBackend(bool ownThread) : m_ownThread(ownThread) {}

NullAudioBackend::~NullAudioBackend() {
    std::unique_ptr<PumpThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The thread is moved out under the lock and stopped after the lock is released, for the
        // reason StopPump gives.
        thread = std::move(m_thread);
    }
    StopPump(std::move(thread));
}

void NullAudioBackend::StopPump(std::unique_ptr<PumpThread> thread) {
    // Never under m_lock: the pump takes it for every step.
    if (thread) thread->Stop();
}

std::vector<std::string> NullAudioBackend::ListDevices() { return {kDeviceName}; }

std::unique_ptr<AudioStream> NullAudioBackend::Open(const std::string* device, const WaveFormat& format,
                                                    AudioRenderer* renderer) {
    // Only the one listed name, or null for the default, opens.
    if (device && *device != kDeviceName) return nullptr;
    // Pump sizes its chunks by blockAlign and paces by samplesPerSec, so neither may be zero.
    if (!renderer || format.blockAlign == 0 || format.samplesPerSec == 0) return nullptr;
    auto s = std::make_unique<Stream>(this, format, renderer);
    std::lock_guard<std::mutex> lock(m_lock);
    m_streams.push_back(s.get());
    // Only a self-driven sink starts a thread; with ownThread false, the caller's Pump is the only
    // driver.
    if (m_ownThread && !m_thread) {
        m_thread = std::make_unique<PumpThread>(this);
        m_thread->Start();
    }
    return s;
}

void NullAudioBackend::Remove(Stream* s) {
    std::unique_ptr<PumpThread> idle;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), s), m_streams.end());
        // With the last stream gone nothing is left to pump; an Open in the meantime
        // starts a new thread, and the two never mix at once (both take m_lock).
        if (m_streams.empty()) idle = std::move(m_thread);
    }
    StopPump(std::move(idle));
}

// Example at 48000 Hz: step is 480 frames, and 25 ms after opening due is 1200, so one Pump
// renders 480, 480 and 240 frames.
uint64_t NullAudioBackend::Pump() {
    std::lock_guard<std::mutex> lock(m_lock);
    const int64_t now = QueryPerformanceCounter();
    const int64_t freq = QueryPerformanceFrequency();
    uint64_t mixed = 0;
    std::vector<uint8_t> chunk;
    for (Stream* s : m_streams) {
        // Reset for every stream, so the result counts only the last stream in m_streams, and is 0
        // when none is open.
        mixed = 0;
        // Clamped so a counter read before startCount gives no frames due rather than a huge
        // unsigned count.
        const int64_t elapsed = std::max<int64_t>(0, now - s->startCount);
        // Frames due = elapsed counts * rate / frequency, without overflow for long runs.
        const uint64_t due = static_cast<uint64_t>(
            static_cast<unsigned __int128>(elapsed) * s->format.samplesPerSec / static_cast<uint64_t>(freq));
        // At least one frame, so rates below 100 Hz still advance.
        const uint32_t step = std::max<uint32_t>(1, s->format.samplesPerSec / 100);
        while (s->framesDone < due) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(step, due - s->framesDone));
            // Zero-filled before each Render, so capture and probe get exactly the renderer's
            // bytes over a silent base.
            chunk.assign(static_cast<size_t>(n) * s->format.blockAlign, 0);
            s->renderer->Render(chunk.data(), n);
            if (m_capturing) m_capture.insert(m_capture.end(), chunk.begin(), chunk.end());
            if (m_probe && s->format.bitsPerSample == 16)
                m_probe->Add(reinterpret_cast<const int16_t*>(chunk.data()), chunk.size() / 2);
            s->framesDone += n;
            mixed += n;
            // A timed-out wait is counted as a stall, but mixing carries on.
            if (m_lockstep && !s->renderer->WaitForRefills(m_lockstepTimeout)) ++m_lockstepStalls;
        }
    }
    return mixed;
}

void NullAudioBackend::SetLockstep(bool on, uint32_t timeoutMs) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lockstep = on;
    m_lockstepTimeout = timeoutMs;
}

uint32_t NullAudioBackend::LockstepStalls() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lockstepStalls;
}

void NullAudioBackend::SetCapture(bool on) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_capturing = on;
}

std::vector<uint8_t> NullAudioBackend::TakeCapture() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t> out;
    // The swap leaves the capture empty for what is mixed next.
    out.swap(m_capture);
    return out;
}

std::vector<int16_t> NullAudioBackend::TakeCapture16() {
    std::vector<uint8_t> bytes = TakeCapture();
    // A trailing odd byte is dropped; the bytes are copied as they are, in host byte order.
    std::vector<int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

WaveFormat NullAudioBackend::CurrentFormat() {
    std::lock_guard<std::mutex> lock(m_lock);
    // The format of the most recently opened stream still open; a default WaveFormat when none is.
    return m_streams.empty() ? WaveFormat{} : m_streams.back()->format;
}

uint32_t NullAudioBackend::OpenStreams() {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<uint32_t>(m_streams.size());
}

bool NullAudioBackend::OpenProbe(const std::string& folder) {
    // The writer is opened before the lock is taken, so its folder work never holds up Pump; a
    // success replaces any earlier probe.
    auto writer = std::make_unique<probe::SoundWriter>();
    if (!writer->Open(folder)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_probe = std::move(writer);
    return true;
}

bool NullAudioBackend::IsPumping() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_thread != nullptr;
}
