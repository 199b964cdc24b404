#pragma once
// Streamed files: a ring buffer of the bytes ahead of the reader, refilled by the
// prefetch thread (StreamEngine.h). A stream reaches that thread with the first
// read that needs its ring: that read loads the first piece itself, as a plain
// read would, and the thread loads the bytes after it while the reader works.
// Readers copy from the ring and wait only when it runs dry; a request of half a ring or more that finds the ring
// drained reads straight from the file into the caller's buffer, so large
// reads cost what a plain read costs. Such a reader has its stream to itself
// from then on: the prefetch thread leaves the ring alone (its bytes would only
// be copied twice, and each refill would make the reader wait for the file)
// until a smaller read finds the ring drained and asks for refills again.
// Only uncompressed data can be streamed.
//
// Locks: the reader side (read, seek, tell, available) and the fill side
// (refill, seek) each have their own; a seek takes the reader side first. The
// reader waits for data holding only the reader-side lock, so refills proceed.

#include <atomic>
#include <cstdint>
#include <memory>

#include "GameEngine/frame/files/FileReader.h"
#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "common/InterfaceBase.h"
#include "platform/core/RingBuffer.h"
#include "platform/core/Sync.h"

class CStreamEngine;

class StreamFileBase : public InterfaceBase<IFace> {
public:
    static constexpr uint32_t kDefaultRingSize = 0x40000;
    static constexpr int32_t kDefaultWeight = 8;
    // A refill loads and commits its span in pieces of this size.
    static constexpr uint32_t kRefillPiece = 0x20000;
    // Tries of a read straight from the file for the lock of a refill that
    // stops after its piece (a few tens of microseconds of spinning at most).
    static constexpr int kThroughSpins = 2000;

    // ringSize 0 means kDefaultRingSize.
    StreamFileBase(std::unique_ptr<FileReader> reader, uint32_t ringSize);

    // Opens the reader; false when it cannot open or the data is compressed (or a
    // loose file's header has another tag).
    bool Open();
    // Prefetch thread (and a reader's first read that needs the ring): loads
    // up to `most` bytes when at least an eighth of the
    // ring is free (less when a read straight from the file stops it between
    // two pieces). False when nothing was due, also while the reader reads
    // straight from the file. Commits only bytes actually read;
    // the end of the file, a short file or a read error end the stream.
    bool Refill(uint32_t most);
    // Under the fill-side lock only; Seek takes both locks.
    bool SeekTo(uint64_t position);
    bool Seek(uint64_t position);
    // Waits until n bytes arrived or the stream ended; returns what was copied.
    // Wakes the prefetch thread when it frees room for a refill or must wait.
    uint32_t Read(void* buffer, uint32_t n);
    uint64_t Tell();
    uint32_t GetAvailable();
    bool SetPriority(int level);

    int32_t GetWeight() const { return m_weight.load(); }
    // The fill position reached the end of the file (or reading failed).
    bool IsAtEnd() const { return m_end.load(); }
    bool HasFailed() const { return m_failed.load(); }
    uint32_t GetRingSize() const { return m_ring.GetSize(); }
    const FileReader& GetReader() const { return *m_reader; }

    // Registration with the prefetch thread: only the first call succeeds.
    bool MarkRegistered() { return m_registered.exchange(1) == 0; }
    bool IsRegistered() const { return m_registered.load() != 0; }
    void SetEngine(CStreamEngine* engine);
    // The prefetch thread the stream registers with when its ring is first
    // needed (none: the reader loads each piece itself).
    void SetHome(CStreamEngine* engine) { m_home = engine; }
    CStreamEngine* GetEngine();

protected:
    ~StreamFileBase() override = default;

private:
    void WakeEngine();
    // Reads up to n bytes from the file straight into `out` when the ring is
    // empty and the stream has not ended (under the fill-side lock, with the
    // reader-side lock held); 0 when the ring has bytes after all.
    uint32_t ReadThrough(uint8_t* out, uint32_t n);
    // The reader's first need of the ring (reader-side lock held): loads a
    // piece and registers with the home prefetch thread.
    void StartReadAhead();
    // Loads a piece when no refill holds the fill side; false when one does
    // (or nothing was due).
    bool LoadPieceIfIdle();
    // SeekTo's work, without the wake-up.
    bool MoveTo(uint64_t position);

    CriticalSection m_readLock;
    CriticalSection m_fillLock;
    std::atomic<int32_t> m_registered{0};
    CStreamEngine* m_engine = nullptr;  // under m_readLock
    CStreamEngine* m_home = nullptr;    // under m_readLock once the stream is handed out
    std::atomic<int32_t> m_weight{kDefaultWeight};
    Event m_dataEvent{false, false};
    RingBuffer m_ring;
    uint32_t m_threshold;
    uint64_t m_readPosition = 0;  // under m_readLock (and m_fillLock to change on seek)
    uint64_t m_fillPosition = 0;  // under m_fillLock
    std::atomic<bool> m_end{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_throughWaiting{false};  // a read straight from the file waits for the fill lock
    std::atomic<bool> m_readsThrough{false};    // the reader reads straight from the file: no refills
    std::unique_ptr<FileReader> m_reader;
};

// What callers get: a reference-counted IStreamFile over its base. Destroying it
// unregisters the base from the prefetch thread, which drops its own reference
// when it has handled that.
class StreamFile : public InterfaceBase<IStreamFile> {
public:
    explicit StreamFile(StreamFileBase* base);

    const char16_t* GetName() override;
    uint32_t Read(void* buffer, uint32_t size) override;
    bool Seek(uint64_t position) override;
    bool SeekRelative(int64_t delta) override;
    uint64_t Tell() override;
    uint64_t GetSize() override;
    uint32_t GetAttribute() override;
    FileHandleValue GetHandle() override;
    bool SetPriority(int level) override;
    uint32_t GetAvailable() override;

    StreamFileBase* GetBase() const { return m_base.Get(); }

protected:
    ~StreamFile() override;

private:
    IFaceHolder<StreamFileBase> m_base;
};

// A streamed game file with one reference, or null. ringSize 0 = 0x40000 bytes;
// a loose file always gets 0x40000. Needs the prefetch thread running.
IStreamFile* OpenStreamFile(const char16_t* path, uint32_t ringSize);
IStreamFile* OpenStreamFileEx(const char16_t* path, int attributeFilter, uint32_t ringSize);
