#pragma once
// What the two Ogg Vorbis decoders share: the decoder thread with its message
// loop, the queue of at most 8 decoded blocks, the open and seek events, the end
// mode and every IAudioCodecModule operation. A decoder adds how it opens its
// source, decodes one block, seeks and reopens for a further pass.
//
// Every wait of a caller is bounded: a decoder that does not answer in time is
// treated as having nothing to give.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/sound/AudioCodec.h"
#include "GameEngine/media/sound/acmData.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

// Thread messages of the decoders.
constexpr uint32_t kDecoderMsgQuit = 0x8000;
constexpr uint32_t kDecoderMsgMore = 0x8001;
constexpr uint32_t kDecoderMsgSeek = 0x8002;
constexpr uint32_t kDecoderMsgEndMode = 0x8003;

constexpr size_t kDecoderMaxQueued = 8;    // 4 s of sound
constexpr size_t kDecoderReadyQueued = 4;  // 2 s after a seek
constexpr uint32_t kDecoderOpenWaitMs = 10000;
constexpr uint32_t kDecoderSeekWaitMs = 10000;
constexpr uint32_t kDecoderBlockWaitMs = 1000;
constexpr int kDecoderThreadPriority = 1;

// Real milliseconds for the bounds of waits (never the injectable clock, which
// may stand still in tests).
inline uint32_t SteadyMs() {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Yields at first, then sleeps a millisecond, so long waits do not burn a core.
inline void DecoderBackoff(uint32_t round) { SleepMs(round < 64 ? 0 : 1); }

template <class I>
class VorbisDecoderBase : public InterfaceBase<I>, public Thread {
public:
    bool IsReady() override { return m_openEvent.IsSet(); }

    bool GetFormat(WaveFormat** out) override {
        if (!WaitOpen() || !m_hasData.load()) return false;
        if (out) *out = &m_format;
        return true;
    }

    bool SetEndMode(uint32_t mode) override {
        CriticalSectionLock lock(m_lock);
        m_endMode = mode;
        if (m_openEvent.IsSet() && m_openOk.load()) {
            // A further pass of an ended decoder counts as started from now on, so a
            // reader waits for its blocks instead of seeing the end.
            if (m_ended && mode != kEndModeOnce && m_passFrames > 0) {
                m_ended = false;
                m_restartPending = true;
            }
            PostMessage(kDecoderMsgEndMode);
        }
        return true;
    }

    uint32_t GetEndMode() override {
        CriticalSectionLock lock(m_lock);
        return m_endMode;
    }

    bool GetLength(int64_t* out) override {
        WaitOpen();
        CriticalSectionLock lock(m_lock);
        if (m_hasData.load() && m_endMode == kEndModeLoop) {
            if (out) *out = kEndlessLength;
            return true;
        }
        if (out) *out = static_cast<int64_t>(m_length);
        return false;
    }

    bool Seek(int64_t frame) override {
        WaitOpen();
        if (!m_openOk.load()) return false;
        frame = ClampSeek(frame);
        m_seekEvent.Reset();
        const uint64_t f = static_cast<uint64_t>(frame);
        PostMessage(kDecoderMsgSeek, static_cast<uintptr_t>(f >> 32), static_cast<intptr_t>(f & 0xFFFFFFFFu));
        return true;
    }

    bool IsDataReady() override {
        WaitOpen();
        if (!m_hasData.load()) return true;
        CriticalSectionLock lock(m_lock);
        return m_seekEvent.IsSet() && (m_queue.size() >= kDecoderReadyQueued || m_ended);
    }

    bool WaitSeek() override {
        WaitOpen();
        if (!m_hasData.load()) return true;
        m_seekEvent.Wait(kDecoderSeekWaitMs);
        const uint32_t start = TimeNowMs();
        for (uint32_t round = 0; !IsDataReady(); ++round) {
            if (TimeNowMs() - start > kDecoderSeekWaitMs) break;
            DecoderBackoff(round);
        }
        return true;
    }

    bool IsEnd() override {
        CriticalSectionLock lock(m_lock);
        return m_hasData.load() ? m_ended : true;
    }

    bool GetNextBuffer(IAudioDecodeBuffer** out) override {
        WaitOpen();
        if (!m_hasData.load() || !out) return false;
        const uint32_t start = TimeNowMs();
        for (uint32_t round = 0;; ++round) {
            {
                CriticalSectionLock lock(m_lock);
                if (!m_queue.empty()) {
                    *out = m_queue.front();
                    m_queue.pop_front();
                    PostMessage(kDecoderMsgMore);
                    return true;
                }
                if (m_ended) return false;
            }
            if (TimeNowMs() - start > kDecoderBlockWaitMs) return false;
            DecoderBackoff(round);
        }
    }

    bool GetTotalLength(int64_t* out) override {
        WaitOpen();
        if (!m_hasData.load()) return false;
        CriticalSectionLock lock(m_lock);
        if (out) *out = static_cast<int64_t>(m_length);
        return true;
    }

    bool IsOpen() override { return m_openOk.load(); }
    uint32_t GetBlockSize() override { return m_blockBytes.load(); }

    // The game path of the sound, set before Open: a file that opens but cannot
    // be decoded is then named (once a run). Unnamed decoders say nothing.
    void SetSourceName(std::u16string_view name) { m_sourceName = name; }

protected:
    VorbisDecoderBase() = default;

    // The decoder thread's hooks.
    // Opens the source and the codec; fills the format and the length.
    virtual bool OpenStage() = 0;
    // Decodes up to one block into m_pcm; calls MarkEnd at the end of the data.
    virtual uint32_t DecodeBlock() = 0;
    // Moves to the frame, then calls FinishSeek.
    virtual void SeekTo(int64_t frame) = 0;
    // Starts a further pass from the beginning; false when that fails.
    virtual bool Reopen() = 0;
    virtual void CloseCodec() = 0;
    virtual void ReleaseSource() = 0;
    virtual int64_t ClampSeek(int64_t frame) { return frame; }

    // Starts the thread (from Open, under the lock); false when already started.
    bool StartDecoding() {
        if (m_started) return false;
        m_openEvent.Reset();
        m_openOk = false;
        m_hasData = false;
        SetPriority(kDecoderThreadPriority);
        if (!Start()) return false;
        m_started = true;
        return true;
    }

    // Stops the thread; the derived destructor calls it before its own state goes.
    void Shutdown() {
        bool started;
        {
            CriticalSectionLock lock(m_lock);
            started = m_started;
        }
        if (started) {
            m_openEvent.Wait(kDecoderOpenWaitMs);
            PostMessage(kDecoderMsgQuit);  // fails harmlessly when the thread has ended
            Join();
        }
        CriticalSectionLock lock(m_lock);
        ReleaseQueueLocked();
    }

    // Takes the stream's format at the first opening; a reopening (a further pass)
    // must find the same, since the player keeps reading the format it was given.
    bool AcceptFormat(uint16_t channels, uint32_t rate) {
        if (m_formatSet) return m_format.channels == channels && m_format.samplesPerSec == rate;
        m_format = WaveFormat{};
        m_format.formatTag = kWaveFormatPcm;
        m_format.channels = channels;
        m_format.samplesPerSec = rate;
        m_format.blockAlign = static_cast<uint16_t>(2 * channels);
        m_format.avgBytesPerSec = m_format.blockAlign * rate;
        m_format.bitsPerSample = 16;
        m_formatSet = true;
        return true;
    }

    // Channel counts and rates a decoder accepts.
    static bool FormatIsPlayable(int channels, long rate) {
        return channels >= 1 && channels <= 2 && rate >= 1000 && rate <= 192000;
    }

    void SetLength(double frames) {
        CriticalSectionLock lock(m_lock);
        m_length = frames < 0 ? 0 : frames;
    }

    void SetEnded(bool ended) {
        CriticalSectionLock lock(m_lock);
        m_ended = ended;
    }

    // Called by DecodeBlock when the data ended: published together with the block
    // it returns, so a reader never sees the end before the last block.
    void MarkEnd() { m_endReached = true; }

    // Called by DecodeBlock when it steps over damaged data or stops at it:
    // the file is named once a run, however often it is played.
    void NameDamage() {
        if (m_sourceName.empty()) return;
        ReportFileProblemf(m_sourceName,
                           u"The sound file %s is damaged: the parts that cannot be decoded are left out.",
                           u"サウンドファイル「%s」が壊れています。デコードできない部分を飛ばします。", m_sourceName);
    }

    // The end of a seek: drops the queue when the position moved and marks it done.
    void FinishSeek(bool moved) {
        CriticalSectionLock lock(m_lock);
        if (moved) {
            ReleaseQueueLocked();
            m_passFrames = 1;  // a pass that started mid-way: an empty rest is no empty sound
        }
        m_seekEvent.Set();
    }

    bool HasStarted() const { return m_started.load(); }
    // One pass in whole frames.
    int64_t LengthFrames() {
        CriticalSectionLock lock(m_lock);
        return static_cast<int64_t>(m_length);
    }
    uint32_t BlockFrames() const { return m_blockFrames; }
    int16_t* Pcm() { return m_pcm.data(); }

    CriticalSection m_lock;
    WaveFormat m_format;

private:
    static uint32_t TimeNowMs();

    bool WaitOpen() {
        if (!m_started) return false;
        return m_openEvent.Wait(kDecoderOpenWaitMs);
    }

    uint32_t Run() override {
        const bool opened = OpenStage();
        if (!opened && !m_sourceName.empty())
            ReportFileProblemf(
                m_sourceName,
                u"The sound file %s cannot be played: it is not a mono or stereo Ogg Vorbis sound, or it is damaged.",
                u"サウンドファイル「%s」を再生できません（モノラルかステレオのOgg Vorbisではないか、壊れています）。",
                m_sourceName);
        if (opened) {
            m_blockFrames = m_format.samplesPerSec / 2;
            m_blockBytes = m_blockFrames * m_format.channels * 2;
            m_pcm.assign(static_cast<size_t>(m_blockFrames) * m_format.channels, 0);
            m_seekEvent.Set();
            m_openOk = true;
            while (PumpOnce()) {
            }
        }
        m_openEvent.Set();
        {
            CriticalSectionLock lock(m_lock);
            CloseCodec();
            ReleaseQueueLocked();
        }
        ReleaseSource();
        return 0;
    }

    bool PumpOnce() {
        ThreadMsg msg;
        while (PeekMessage(&msg))
            if (!HandleMessage(msg)) return false;
        size_t queued;
        bool ended;
        {
            CriticalSectionLock lock(m_lock);
            queued = m_queue.size();
            ended = m_ended;
        }
        if (ended || queued >= kDecoderMaxQueued) {
            if (!GetMessage(&msg)) return true;
            return HandleMessage(msg);
        }
        m_endReached = false;
        const uint32_t frames = DecodeBlock();
        {
            CriticalSectionLock lock(m_lock);
            if (frames > 0) {
                auto* block = new acmData(static_cast<int64_t>(m_blockCounter) * kMediaUnitsPerFrame,
                                          frames * m_format.channels * 2u, m_pcm.data());
                block->AddRef();
                m_queue.push_back(block);
                m_hasData = true;
                ++m_blockCounter;
                m_passFrames += frames;
            }
            if (m_endReached) m_ended = true;
            if (m_ended) ApplyEndModeLocked();
        }
        m_openEvent.Set();
        return true;
    }

    bool HandleMessage(const ThreadMsg& msg) {
        switch (msg.message) {
            case kDecoderMsgQuit:
                return false;
            case kDecoderMsgSeek: {
                const uint64_t f = (static_cast<uint64_t>(msg.wParam) << 32) | static_cast<uint32_t>(msg.lParam);
                SeekTo(static_cast<int64_t>(f));
                return true;
            }
            case kDecoderMsgEndMode: {
                CriticalSectionLock lock(m_lock);
                if (m_ended || m_restartPending) ApplyEndModeLocked();
                return true;
            }
            default:
                return true;
        }
    }

    void ApplyEndModeLocked() {
        m_ended = true;
        m_restartPending = false;
        if (m_endMode == kEndModeOnce) return;
        // A pass from the start that gave no sound at all would loop for ever.
        if (m_passFrames == 0) return;
        if (m_endMode > 1) --m_endMode;
        m_passFrames = 0;
        if (Reopen()) m_ended = false;
    }

    void ReleaseQueueLocked() {
        for (IAudioDecodeBuffer* b : m_queue) b->Release();
        m_queue.clear();
    }

    std::atomic<bool> m_started{false};
    Event m_openEvent{true, false};
    Event m_seekEvent{true, false};
    std::atomic<bool> m_openOk{false};
    std::atomic<bool> m_hasData{false};
    uint32_t m_endMode = kEndModeOnce;
    std::deque<IAudioDecodeBuffer*> m_queue;
    bool m_ended = false;
    uint32_t m_blockFrames = 0;
    std::atomic<uint32_t> m_blockBytes{0};
    std::vector<int16_t> m_pcm;
    double m_length = 0;
    uint32_t m_blockCounter = 0;
    uint64_t m_passFrames = 0;
    bool m_endReached = false;  // decoder thread only
    bool m_restartPending = false;
    std::u16string m_sourceName;
    bool m_formatSet = false;  // decoder thread only
};

template <class I>
uint32_t VorbisDecoderBase<I>::TimeNowMs() {
    return SteadyMs();
}
