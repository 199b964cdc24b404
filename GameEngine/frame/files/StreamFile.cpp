#include "GameEngine/frame/files/StreamFile.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Diagnostics.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/StreamEngine.h"

// ---- StreamFileBase ----------------------------------------------------------

StreamFileBase::StreamFileBase(std::unique_ptr<FileReader> reader, uint32_t ringSize)
    : m_ring(ringSize ? ringSize : kDefaultRingSize),
      m_threshold(m_ring.GetSize() / 8),
      m_reader(std::move(reader)) {}

bool StreamFileBase::Open() {
    CriticalSectionLock lock(m_fillLock);
    if (!m_reader || !m_reader->Open()) return false;
    FourCC tag = m_reader->GetTag();
    if (tag.code == 0 || tag == kFourCCNone) return true;
    // Only data stored as it is can be read ahead in a ring.
    m_reader->NameProblem(u"it is stored compressed and cannot be streamed; it is left out",
                          u"圧縮して格納されているため、ストリーム再生できません");
    return false;
}

void StreamFileBase::SetEngine(CStreamEngine* engine) {
    CriticalSectionLock lock(m_readLock);
    m_engine = engine;
}

CStreamEngine* StreamFileBase::GetEngine() {
    CriticalSectionLock lock(m_readLock);
    return m_engine;
}

void StreamFileBase::WakeEngine() {
    if (CStreamEngine* e = GetEngine()) e->Wake();
}

bool StreamFileBase::Refill(uint32_t most) {
    // Looked at before the lock too: a reader that reads straight from the
    // file holds the lock for its whole read, and the prefetch thread would
    // only wait for it to learn that nothing is due.
    if (m_readsThrough) return false;
    CriticalSectionLock lock(m_fillLock);
    uint32_t writable = m_ring.GetWritableSize();
    if (writable < m_threshold || m_end || m_readsThrough) return false;
    uint64_t size = m_reader->GetStoredSize();
    uint64_t left = m_fillPosition < size ? size - m_fillPosition : 0;
    const uint32_t n = uint32_t(std::min<uint64_t>(std::min(writable, most), left));

    // The span is loaded a piece at a time, each committed and announced at
    // once, so a waiting reader starts on the first piece while the next one
    // loads. A reader that wants to read straight from the file stops the
    // refill after the current piece, or before the first: its bytes would
    // only be copied twice.
    uint32_t loaded = 0;
    bool cut = false;
    while (loaded < n && !m_throughWaiting) {
        const uint32_t piece = std::min(n - loaded, kRefillPiece);
        uint8_t *first = nullptr, *second = nullptr;
        uint32_t firstLen = 0, secondLen = 0;
        if (!m_ring.ReserveWrite(piece, &first, &firstLen, &second, &secondLen)) break;
        uint32_t got = uint32_t(m_reader->Read(first, firstLen));
        if (got == firstLen && secondLen) got += uint32_t(m_reader->Read(second, secondLen));
        m_ring.CommitWrite(got);
        m_fillPosition += got;
        loaded += got;
        // A short read means the file is shorter than its entry says, or
        // reading failed: the stream ends there, so a waiting reader gets what
        // there is.
        if (got < piece || m_reader->HasError()) {
            cut = true;
            break;
        }
        if (m_fillPosition < size) m_dataEvent.Set();
    }
    if (cut) {
        m_failed = true;
        DebugPrintf(u"Streamed file %s ended early at %d bytes\n", m_reader->GetName(), m_fillPosition);
    }
    if (cut || m_fillPosition >= size) {
        m_end = true;
        m_dataEvent.Set();
    }
    return loaded > 0 || n == 0 || cut;
}

bool StreamFileBase::SeekTo(uint64_t position) {
    CriticalSectionLock lock(m_fillLock);
    if (position >= m_reader->GetStoredSize()) return false;
    bool ok = MoveTo(position);
    // Wake the prefetch thread only now that the new state is in place. Its
    // pass skips ended streams without taking the fill lock, so a wake-up sent
    // before the end flag was cleared could be spent on a pass that still saw
    // the old end, and the thread would sleep while the reader waits for bytes.
    WakeEngine();
    return ok;
}

bool StreamFileBase::MoveTo(uint64_t position) {
    if (position == m_readPosition) return true;
    if (position > m_readPosition) {
        uint64_t ahead = position - m_readPosition;
        if (ahead < m_ring.GetReadableSize()) {
            // Inside the buffered bytes: no file access.
            if (!m_ring.SkipRead(uint32_t(ahead))) return false;
            m_readPosition = position;
            return true;
        }
    }
    // Both sides are idle here (the reader-side lock keeps reads out, the
    // fill-side lock refills), so the ring cannot be reserved.
    if (!m_ring.Reset()) return false;
    m_readPosition = m_fillPosition = position;
    if (!m_reader->Seek(position)) {
        // The file cannot be positioned: end the stream here so a reader gets
        // a short count instead of waiting for bytes that never come.
        m_failed = true;
        m_end = true;
        m_dataEvent.Set();
        return false;
    }
    m_failed = false;
    m_end = false;
    return true;
}

bool StreamFileBase::Seek(uint64_t position) {
    CriticalSectionLock lock(m_readLock);
    return SeekTo(position);
}

uint32_t StreamFileBase::Read(void* buffer, uint32_t n) {
    CriticalSectionLock lock(m_readLock);
    if (!m_reader || !buffer) return 0;
    uint64_t size = m_reader->GetStoredSize();
    uint64_t left = m_readPosition < size ? size - m_readPosition : 0;
    n = uint32_t(std::min<uint64_t>(n, left));
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    // The prefetch thread is woken once, at the end, when this read freed
    // enough of the ring for a refill (or before it waits for one). A read that
    // went straight to the file leaves it asleep: its reader takes more at a
    // time than the ring holds ahead of it, so bytes loaded ahead would only
    // be copied twice.
    const bool refillWasDue = m_ring.GetWritableSize() >= m_threshold;
    bool readThrough = false;
    for (;;) {
        const uint32_t readable = m_ring.GetReadableSize();
        const uint32_t take = std::min(readable, n - copied);
        if (take > 0) {
            const uint8_t *first = nullptr, *second = nullptr;
            uint32_t firstLen = 0, secondLen = 0;
            if (!m_ring.ReserveRead(take, &first, &firstLen, &second, &secondLen)) return copied;
            std::memcpy(out + copied, first, firstLen);
            if (secondLen) std::memcpy(out + copied + firstLen, second, secondLen);
            m_ring.CommitRead(take);
            copied += take;
            m_readPosition += take;
        }
        if (copied == n) break;
        // The end flag is set only after the last bytes were committed, so an
        // empty ring after it means the stream has nothing more.
        if (m_end) {
            if (m_ring.GetReadableSize() == 0) break;
            continue;
        }
        // A large request on a drained ring goes straight to the file: the
        // bytes are copied once, as by a plain read.
        if (take == readable && n - copied >= m_ring.GetSize() / 2) {
            const uint32_t direct = ReadThrough(out + copied, n - copied);
            copied += direct;
            readThrough = readThrough || direct > 0;
            // Otherwise a refill landed or the stream ended meanwhile.
            continue;
        }
        // The reader needs the ring: refills are due again.
        m_readsThrough = false;
        if (!IsRegistered()) {
            // The first time, the reader loads the first piece itself, as a
            // plain read would, and hands the stream to the prefetch thread
            // for the bytes after it.
            StartReadAhead();
            continue;
        }
        // Caught up with the prefetch thread: when it is not loading this
        // stream just now, the reader loads the next piece itself rather than
        // wait for the thread to wake, and wakes it for the bytes after.
        const bool loaded = LoadPieceIfIdle();
        WakeEngine();
        if (!loaded) m_dataEvent.Wait();
    }
    if (!refillWasDue && !readThrough && m_ring.GetWritableSize() >= m_threshold) WakeEngine();
    return copied;
}

void StreamFileBase::StartReadAhead() {
    Refill(kRefillPiece);
    if (m_home && !m_home->Register(this)) m_home = nullptr;
}

bool StreamFileBase::LoadPieceIfIdle() {
    if (!m_fillLock.TryEnter()) return false;
    const bool loaded = Refill(kRefillPiece);
    m_fillLock.Leave();
    return loaded;
}

uint32_t StreamFileBase::ReadThrough(uint8_t* out, uint32_t n) {
    // A refill that holds the file now stops after its current piece, which
    // takes microseconds: the lock is taken spinning.
    m_throughWaiting = true;
    CriticalSectionLock lock(m_fillLock, kThroughSpins);
    m_throughWaiting = false;
    // A refill may have landed (or ended the stream) since the ring was seen
    // empty: those bytes come first.
    if (m_end || m_ring.GetReadableSize() != 0) return 0;
    // With the ring empty the next byte of the file is the reader's.
    const uint64_t size = m_reader->GetStoredSize();
    const uint32_t got = uint32_t(m_reader->Read(out, n));
    m_fillPosition += got;
    m_readPosition += got;
    m_readsThrough = true;
    if (got < n || m_reader->HasError()) {
        m_failed = true;
        m_end = true;
        DebugPrintf(u"Streamed file %s ended early at %d bytes\n", m_reader->GetName(), m_fillPosition);
    } else if (m_fillPosition >= size) {
        m_end = true;
    }
    return got;
}

uint64_t StreamFileBase::Tell() {
    CriticalSectionLock lock(m_readLock);
    return m_readPosition;
}

uint32_t StreamFileBase::GetAvailable() {
    CriticalSectionLock lock(m_readLock);
    uint64_t size = m_reader->GetStoredSize();
    uint64_t left = m_readPosition < size ? size - m_readPosition : 0;
    return uint32_t(std::min<uint64_t>(m_ring.GetReadableSize(), left));
}

bool StreamFileBase::SetPriority(int level) {
    if (level < 0 || level > 15) return false;
    m_weight = level + 1;
    return true;
}

// ---- StreamFile --------------------------------------------------------------

StreamFile::StreamFile(StreamFileBase* base) { m_base.Assign(base); }

StreamFile::~StreamFile() {
    StreamFileBase* base = m_base.Get();
    if (base->IsRegistered())
        if (CStreamEngine* engine = base->GetEngine()) engine->Unregister(base);
    m_base.Reset();
}

const char16_t* StreamFile::GetName() { return m_base->GetReader().GetName().c_str(); }
uint32_t StreamFile::Read(void* buffer, uint32_t size) { return m_base->Read(buffer, size); }
bool StreamFile::Seek(uint64_t position) { return m_base->Seek(position); }

bool StreamFile::SeekRelative(int64_t delta) {
    uint64_t pos = m_base->Tell();
    if (delta < 0 && uint64_t(-(delta + 1)) + 1 > pos) return false;
    return m_base->Seek(pos + uint64_t(delta));
}

uint64_t StreamFile::Tell() { return m_base->Tell(); }
uint64_t StreamFile::GetSize() { return m_base->GetReader().GetStoredSize(); }
uint32_t StreamFile::GetAttribute() { return m_base->GetReader().GetAttribute(); }
FileHandleValue StreamFile::GetHandle() { return m_base->GetReader().GetHandle(); }
bool StreamFile::SetPriority(int level) { return m_base->SetPriority(level); }
uint32_t StreamFile::GetAvailable() { return m_base->GetAvailable(); }

// ---- Opening -----------------------------------------------------------------

namespace {

IStreamFile* WrapStream(std::unique_ptr<FileReader> reader, uint32_t ringSize) {
    if (!reader) return nullptr;
    IFaceHolder<StreamFileBase> base(new StreamFileBase(std::move(reader), ringSize));
    if (!base->Open()) return nullptr;
    // The stream reaches the prefetch thread with its first read that needs
    // the ring; a reader that only ever takes large reads never needs it.
    CStreamEngine& engine = GetStreamEngine();
    if (!engine.IsRunning()) {
        DebugPrintf(u"Streamed file %s: the prefetch thread is not running\n",
                    base->GetReader().GetName().c_str());
        return nullptr;
    }
    base->SetHome(&engine);
    auto* file = new StreamFile(base.Get());
    file->AddRef();
    return file;
}

}  // namespace

IStreamFile* OpenStreamFile(const char16_t* path, uint32_t ringSize) { return OpenStreamFileEx(path, -1, ringSize); }

IStreamFile* OpenStreamFileEx(const char16_t* path, int filter, uint32_t ringSize) {
    std::u16string p;
    if (!PrepareDataPath(path, &p)) return nullptr;
    if (ringSize == 0) ringSize = StreamFileBase::kDefaultRingSize;
    bool localFirst = GetUseLocalFileFirst();
    if (localFirst)
        if (IStreamFile* f = WrapStream(MakeLooseReader(p), StreamFileBase::kDefaultRingSize)) return f;
    if (IStreamFile* f = WrapStream(FindFileInPacks(p, filter), ringSize)) return f;
    return localFirst ? nullptr : WrapStream(MakeLooseReader(p), StreamFileBase::kDefaultRingSize);
}
