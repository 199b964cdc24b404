#pragma once
// Decodes one movie on a thread of its own, keeps a few frames ahead of the
// engine clock, and copies the frame that belongs to the current engine time into
// a texture, or into a YUV surface that the device stretches onto a render
// texture. Movies may loop, play n times, be sought, and catch up when decoding
// falls behind the clock. The movie's sound is not played.
//
// Owner side: the thread that renders. Engine times are frames of the engine
// clock; movie times are 100-ns units counted from the movie's start, passes
// included.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "GameEngine/media/movie/FrameCopy.h"
#include "GameEngine/media/movie/MovieEnvironment.h"
#include "GameEngine/media/movie/WM9SampleData.h"
#include "GameEngine/media/movie/WM9SyncReader.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/video/VideoFormat.h"

class wmvLoader : public Thread {
public:
    // Thread messages of the loader.
    static constexpr uint32_t kMsgQuit = 0x8000;
    static constexpr uint32_t kMsgClock = 0x8001;      // the clock reached a time (high, low 32 bits)
    static constexpr uint32_t kMsgStop = 0x8002;       // read nothing more, wait for kMsgQuit
    static constexpr uint32_t kMsgPlayCount = 0x8003;  // the play count changed
    static constexpr uint32_t kMsgSeek = 0x8004;       // seek to a time (high, low 32 bits)

    static constexpr size_t kQueueAhead = 6;           // decoded frames held ahead
    static constexpr uint32_t kReadAhead = 0x80000;    // read-ahead of the movie's stream file
    static constexpr uint32_t kMaxReadErrors = 4;      // failed reads in a row that end a pass
    // Movie files keep their sample times in whole milliseconds, so a frame
    // meant for a moment of the engine clock can carry a time up to half a
    // millisecond after it (frame 1 of a 24 frames a second movie at 42 ms for
    // 41.67 ms). A frame counts as due that much early, or a movie with the
    // clock's own frame rate would show every third frame one clock frame late,
    // where the next one has already come: one frame repeated, one skipped.
    static constexpr int64_t kTimeRounding = 5000;     // 100-ns units

    // The reader format for a device format; None for formats the loader does not
    // play (the movie then does not open).
    static VideoPixelFormat SubtypeForFormat(uint32_t outputFormat);

    wmvLoader(const std::u16string& path, uint32_t outputFormat);
    ~wmvLoader() override;

    // Ends the thread and waits for it (the destructor does this; a class derived
    // from the loader calls it in its own destructor, before its part is gone).
    void Shutdown();

    // Starts the thread; unless deferOpen the movie opens at once, else at the
    // first Seek.
    bool Start(bool deferOpen);
    void RaiseStreamPriority();
    // 0 repeats without end, n plays n passes. TRUE.
    bool SetLoop(uint32_t playCount);
    // Makes the latest frame whose time has come at engineTime current (see
    // kTimeRounding); true when the current frame changed.
    bool SelectFrame(uint32_t engineTime);
    bool UpdateTexture(ITexture* texture);
    bool UpdateRenderTexture(IRenderTexture* target, ISurface* yuvSurface);
    bool CopyFrameToTexture(ITexture* texture);
    bool CopyFrameToSurface(IRenderTexture* target, ISurface* yuvSurface);
    bool Seek(uint32_t engineTime);
    bool Stop();
    // The length of one pass, 100-ns units; 0 when the movie is not playing.
    int64_t GetDuration();

    uint32_t Run() override;

    // Whether every loader that plays holds as many decoded frames ahead as it
    // keeps, or all to its movie's end (tests that drive the clock by hand
    // wait for it, so a movie never falls behind their clock).
    static bool AllFilled();

    // Observers for tests and diagnostics (owner side).
    bool IsOpenFailed() { return m_openFailed.IsSet(); }
    bool IsFinished() const { return m_finished.load(); }
    int64_t CurrentFrameTime() const { return m_currentTime; }
    bool HasCurrentFrame() const { return !m_current.IsNull(); }

protected:
    virtual void ClearSamples();
    virtual void Rewind();
    virtual bool WantsMore();
    virtual void ReadNextSample();

private:
    struct QueuedSample {
        WM9SampleData* sample;  // one reference
        int64_t time;
    };

    // Nothing left to decode until the clock moves on: not started, stopped,
    // failed, finished, or its queue full or at the movie's end.
    bool Filled();
    bool PumpOnce();
    bool HandleMessage(const ThreadMsg& msg);
    // Under the queue lock: the reader met the end of a pass.
    void EndOfPassLocked();
    // Under the queue lock: the bookkeeping of a seek to movie time t.
    void SeekLocked(int64_t t);
    bool PostTime(uint32_t message, int64_t t);
    // Owner side: waits until the thread has something to say; false when the
    // movie cannot deliver frames.
    bool WaitPlayable();
    bool CopyCurrentFrame(const LockedTarget& target, uint32_t* rowsWritten);
    void LogOpenFailure();

    const std::u16string m_path;
    const uint32_t m_outputFormat;
    MovieEnvironment m_env;

    // Frame geometry.
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bytesPerPixel = 0;
    uint32_t m_rowBytes = 0;
    bool m_bottomUp = false;
    VideoFormatInfo m_videoFormat;

    Event m_ready{true, false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_hasSample{false};

    CriticalSection m_openLock;  // guards m_file
    IFaceHolder<IStreamFile> m_file;
    IFaceHolder<WM9SyncReader> m_reader;  // the loader thread's
    int64_t m_duration = 0;

    CriticalSection m_queueLock;  // guards everything down to m_timeBase
    std::deque<QueuedSample> m_queue;
    bool m_ended = false;
    int64_t m_lastTime = 0;
    bool m_rewindPending = false;
    int64_t m_rangeStart = 0;
    uint32_t m_playCount = 1;
    uint32_t m_passes = 0;
    int64_t m_timeBase = 0;
    uint32_t m_samplesThisPass = 0;

    // Loader thread only.
    bool m_seekPending = false;
    uint32_t m_readErrors = 0;
    Event m_seekDone{true, false};

    // Owner thread only.
    IFaceHolder<WM9SampleData> m_current;
    int64_t m_currentTime = 0;

    Event m_openFailed{true, false};
    Event m_start{true, false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_finished{false};
};
