#pragma once
// The null sink: mixes as much sound as the clock says has been played, and can
// keep what it mixed. Without its own thread the owner drives it with Pump (tests,
// with a ManualClock); with one it pumps itself every few milliseconds while any
// stream is open (the thread starts with the first stream and ends with the last).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/PlayProbe.h"
#include "platform/core/Sync.h"

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(bool ownThread = false);
    ~NullAudioBackend() override;

    std::vector<std::string> ListDevices() override;
    std::unique_ptr<AudioStream> Open(const std::string* device, const WaveFormat& format,
                                      AudioRenderer* renderer) override;

    // Mixes every open stream up to the clock's present time, in steps of at most
    // 10 ms; returns the frames mixed by the last stream.
    uint64_t Pump();
    // After each step, waits until the buffers it notified have refilled (test mode:
    // the output then does not depend on thread timing).
    void SetLockstep(bool on, uint32_t timeoutMs = 5000);
    // Steps whose refills did not come within the lockstep's time limit: a buffer
    // was notified and its owner never answered.
    uint32_t LockstepStalls();
    // Keeps the mixed bytes of the streams from now on.
    void SetCapture(bool on);
    std::vector<uint8_t> TakeCapture();
    // Captured 16-bit samples (interleaved), taken out of the capture.
    std::vector<int16_t> TakeCapture16();
    WaveFormat CurrentFormat();
    uint32_t OpenStreams();
    // Whether the sink's own pump thread is running.
    bool IsPumping();
    // Measures the 16-bit sound mixed from now on for a watching program
    // (platform/core/PlayProbe.h); false when its folder cannot be used.
    bool OpenProbe(const std::string& folder);

    static constexpr const char* kDeviceName = "Null Output";

private:
    class Stream;
    class PumpThread;
    friend class Stream;
    void Remove(Stream* s);
    static void StopPump(std::unique_ptr<PumpThread> thread);

    std::mutex m_lock;  // streams, capture, settings; held while mixing
    std::vector<Stream*> m_streams;
    std::vector<uint8_t> m_capture;
    bool m_capturing = false;
    bool m_lockstep = false;
    uint32_t m_lockstepTimeout = 5000;
    uint32_t m_lockstepStalls = 0;
    const bool m_ownThread;
    std::unique_ptr<PumpThread> m_thread;  // while streams are open
    std::unique_ptr<probe::SoundWriter> m_probe;
};
