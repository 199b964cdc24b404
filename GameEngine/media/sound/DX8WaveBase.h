#pragma once
// The streaming sound player: one thread and one secondary buffer per sound. Its
// owner's operations are posted to the thread and carried out there in order. The
// thread pulls decoded blocks, streams them through a buffer of two halves (a half
// is refilled as soon as the play cursor enters the other), applies volume, fades,
// mute and play speed, notices the end of the sound and, for voices, records
// mouth levels.
//
// Owner threads only post, queue fades, and read IsFinished and GetLevelAt under
// the state lock. No lock is held while the thread waits for decoded blocks, and
// those waits are bounded. Between refills the thread sleeps until a
// notification or a command comes, or, while a fade runs, its next step is due.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "GameEngine/media/sound/AudioCodec.h"
#include "GameEngine/media/sound/LipLevels.h"
#include "GameEngine/media/sound/TimeCompressor.h"
#include "GameEngine/media/sound/WaveVolumeRamp.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

// Thread messages of the player.
constexpr uint32_t kWaveMsgQuit = 0x8000;
constexpr uint32_t kWaveMsgSetSource = 0x8001;
constexpr uint32_t kWaveMsgPrepare = 0x8002;
constexpr uint32_t kWaveMsgPlay = 0x8003;
constexpr uint32_t kWaveMsgStop = 0x8004;
constexpr uint32_t kWaveMsgSpeed = 0x8005;
constexpr uint32_t kWaveMsgFade = 0x8006;
constexpr uint32_t kWaveMsgSeek = 0x8008;
constexpr uint32_t kWaveMsgPause = 0x800B;
constexpr uint32_t kWaveMsgResume = 0x800C;
constexpr uint32_t kWaveMsgGetLength = 0x800D;
constexpr uint32_t kWaveMsgSetPosition = 0x800F;
constexpr uint32_t kWaveMsgMute = 0x8010;

class DX8WaveBase : public InterfaceBase<IFace>, public Thread, private PcmInput {
public:
    // Voices pass true (mouth levels are recorded); music and effects false.
    explicit DX8WaveBase(bool trackLevels);

    // Takes a reference of its own on the decoder.
    bool SetSource(IAudioCodecModule* decoder);
    bool Prepare();
    bool Play(int32_t volume);
    bool Stop();
    bool SetSpeed(float factor);
    bool SetVolumeFade(int32_t target, uint32_t durationMs);
    bool Seek(int64_t frame);
    bool Pause();
    bool Resume();
    // The decoder's length (frames, or all bits set when endless); false without a
    // decoder or when the player does not answer in time.
    bool GetLength(int64_t* out);
    bool SetPosition(int64_t position);
    bool SetMute(bool on);

    // True when the sound has played to its end, was stopped, or cannot sound at
    // all; never between Play and the thread taking the start.
    bool IsFinished();
    uint32_t GetLevelAt(int64_t time);

    // How long a refill waits for decoded blocks before it plays silence instead
    // (real milliseconds; 1000 by default).
    static void SetBlockWaitLimit(uint32_t ms);
    // How long a query waits for the player's answer (5000 ms by default).
    static void SetQueryWaitLimit(uint32_t ms);
    // Commands posted to any player and not yet carried out: 0 once every
    // player has caught up with what its owner asked (tests wait for that).
    static uint32_t PendingCommands();

    // What the player's thread is doing: a pass of its loop, or waiting for
    // its buffer's notifications and its commands, with or without the next
    // step of a fade (tests wait for these).
    enum class Activity { Busy, WaitingForEvents, WaitingForFadeStep };
    Activity CurrentActivity() const { return m_activity.load(); }
    // Passes of the loop so far: one for each wake-up.
    uint64_t Passes() const { return m_passes.load(); }

protected:
    ~DX8WaveBase() override;

private:
    uint32_t Run() override;
    bool PumpOnce();
    bool DrainMessages();
    // Posts a command to the player's thread, counted until it is carried out.
    bool Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool HandleCommand(const ThreadMsg& msg);
    bool CarryOut(const ThreadMsg& msg);

    void DoSetSource(IAudioCodecModule* decoder);
    void DoPrepare();
    void DoPlay(int32_t volume);
    void TakeStart();
    void DoStop();
    void DoSpeed(float factor);
    void DoFade();
    // Under the state lock: moves the volume envelope to now, unless paused.
    void StepEnvelope();
    // The program-clock time of the envelope's next step: kNoDueMicros when
    // it is still (or paused).
    uint64_t NextEnvelopeStepMicros();
    void DoSeek(int64_t frame);
    void DoPause();
    void DoResume();
    void DoGetLength(uint32_t seq);
    void DoMute(bool on);
    void OnNotify(uint32_t half);

    bool CreateBuffer();
    void ReleaseBuffer();
    void ReleaseBlocks();
    void Restart();
    void Refill(uint32_t half);
    void FillRegion(uint8_t* dst, uint32_t bytes);
    void FetchAhead();
    void ApplyVolume();
    void ApplyFrequency();
    void PlayLooping();
    uint32_t ReadBytes(uint8_t* dst, uint32_t bytes, bool* ended) override;
    enum class Take { Block, End, Underrun };
    Take TakeNextBlock();

    const bool m_trackLevels;

    // Player thread only.
    IFaceHolder<IAudioCodecModule> m_decoder;
    IFaceHolder<IAudioDecodeBuffer> m_current;
    const uint8_t* m_read = nullptr;
    uint32_t m_left = 0;
    std::deque<IAudioDecodeBuffer*> m_pending;  // taken from the decoder ahead of a refill
    uint32_t m_pendingBytes = 0;
    IFaceHolder<ISoundBuffer> m_buffer;
    std::unique_ptr<Event> m_notify[2];
    WaveFormat m_format{};
    uint32_t m_half = 0;
    uint32_t m_expectedHalf = 0;
    bool m_playing = false;
    bool m_stopped = true;
    bool m_endOfData = false;
    bool m_paused = false;
    uint32_t m_pauseTime = 0;
    bool m_seekPending = false;
    float m_requestedSpeed = 1.0f;
    float m_frequencyFactor = 1.0f;
    bool m_skipping = false;
    TimeCompressor m_compressor;
    int64_t m_startPosition = 0;

    // Guarded by the state lock.
    CriticalSection m_stateLock;
    int32_t m_endCounter = 3;
    // Plays posted and not yet taken by the thread: until then the sound has not
    // begun and must not count as finished.
    int32_t m_startsPending = 0;
    WaveVolumeRamp m_ramp;
    struct Fade {
        int32_t target;
        uint32_t start;
        uint32_t duration;
    };
    std::deque<Fade> m_fades;
    LipLevels m_levels;

    // Guarded by the volume lock (taken after the state lock when both are held).
    CriticalSection m_volumeLock;
    int32_t m_muteCount = 0;

    // Queries.
    std::mutex m_queryCaller;  // one query at a time
    Event m_queryEvent{true, false};
    std::mutex m_queryLock;
    uint32_t m_querySeq = 0;
    uint32_t m_answerSeq = 0;
    bool m_answer = false;
    int64_t m_answerValue = 0;

    std::atomic<Activity> m_activity{Activity::Busy};
    std::atomic<uint64_t> m_passes{0};

    static std::atomic<uint32_t> s_blockWaitMs;
    static std::atomic<uint32_t> s_queryWaitMs;
    static std::atomic<uint32_t> s_pendingCommands;
};
