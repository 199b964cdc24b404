#include "GameEngine/media/movie/wmvLoader.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/gfx/GfxDevice.h"

namespace {

uint32_t High32(int64_t t) { return static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32); }
uint32_t Low32(int64_t t) { return static_cast<uint32_t>(static_cast<uint64_t>(t)); }
int64_t TimeFromMessage(const ThreadMsg& msg) {
    return static_cast<int64_t>((static_cast<uint64_t>(msg.wParam) << 32) |
                                static_cast<uint32_t>(static_cast<uintptr_t>(msg.lParam)));
}

// Lock and unlock of textures and surfaces, so one copy serves both.
template <class Target>
bool LockTarget(Target* target, GfxRect* rect, LockedTarget* locked) {
    void* bits = nullptr;
    uint32_t rowBytes = 0, rows = 0, pitch = 0;
    if (!target || !target->Lock(rect, &bits, &rowBytes, &rows, &pitch)) return false;
    *locked = LockedTarget{static_cast<uint8_t*>(bits), rowBytes, rows, pitch};
    return true;
}

// Every loader alive, for AllFilled.
struct Loaders {
    std::mutex lock;
    std::set<wmvLoader*> all;
};

// Never destroyed: a loader may go after the process's static objects have
// (the engine's shut-down runs from the exit handlers when exit() is called
// during play, after everything made later than their registration is gone).
Loaders& LiveLoaders() {
    static Loaders* loaders = new Loaders;
    return *loaders;
}

}  // namespace

bool wmvLoader::AllFilled() {
    Loaders& l = LiveLoaders();
    std::lock_guard<std::mutex> lock(l.lock);
    for (wmvLoader* loader : l.all)
        if (!loader->Filled()) return false;
    return true;
}

bool wmvLoader::Filled() {
    if (!m_start.IsSet() || m_stopping || m_stopAsked || m_finished || m_openFailed.IsSet()) return true;
    if (!m_ready.IsSet() || !m_opened) return false;
    CriticalSectionLock lock(m_queueLock);
    return m_ended || m_queue.size() >= kQueueAhead;
}

VideoPixelFormat wmvLoader::SubtypeForFormat(uint32_t outputFormat) {
    switch (outputFormat) {
        case kGfxFmtX8R8G8B8:
        case kGfxFmtA8R8G8B8:  // a display with alpha takes the same 32-bit frames
            return VideoPixelFormat::RGB32;
        case kGfxFmtR5G6B5: return VideoPixelFormat::RGB565;
        case kGfxFmtYUY2: return VideoPixelFormat::YUY2;
        case kGfxFmtUYVY: return VideoPixelFormat::UYVY;
        default: return VideoPixelFormat::None;
    }
}

wmvLoader::wmvLoader(const std::u16string& path, uint32_t outputFormat)
    : m_path(path), m_outputFormat(outputFormat), m_env(GetMovieEnvironment()) {
    Loaders& l = LiveLoaders();
    std::lock_guard<std::mutex> lock(l.lock);
    l.all.insert(this);
}

wmvLoader::~wmvLoader() {
    {
        Loaders& l = LiveLoaders();
        std::lock_guard<std::mutex> lock(l.lock);
        l.all.erase(this);
    }
    Shutdown();
    m_current.Reset();
    ClearSamples();
    m_reader.Reset();
    CriticalSectionLock lock(m_openLock);
    m_file.Reset();
}

void wmvLoader::Shutdown() {
    m_stopping = true;
    m_start.Set();
    // A loader whose thread never started has nobody to set the ready event.
    if (!IsStarted()) return;
    m_ready.Wait();
    if (m_opened) PostMessage(kMsgQuit);
    Join();
}

bool wmvLoader::Start(bool deferOpen) {
    if (!deferOpen) m_start.Set();
    return Thread::Start();
}

void wmvLoader::RaiseStreamPriority() {
    CriticalSectionLock lock(m_openLock);
    if (m_file) m_file->SetPriority(15);
}

bool wmvLoader::SetLoop(uint32_t playCount) {
    CriticalSectionLock lock(m_queueLock);
    m_playCount = playCount;
    if (m_start.IsSet() && m_ready.IsSet() && !m_openFailed.IsSet() && m_opened) PostMessage(kMsgPlayCount);
    return true;
}

bool wmvLoader::WaitPlayable() {
    if (!m_start.IsSet()) return false;
    m_ready.Wait();
    return !m_openFailed.IsSet() && m_hasSample;
}

bool wmvLoader::PostTime(uint32_t message, int64_t t) {
    return PostMessage(message, High32(t), static_cast<intptr_t>(Low32(t)));
}

bool wmvLoader::SelectFrame(uint32_t engineTime) {
    if (!WaitPlayable() || m_finished) return false;
    const int64_t t = MovieFramesToMediaTime(engineTime);
    bool changed = false;
    CriticalSectionLock lock(m_queueLock);
    while (!m_queue.empty() && m_queue.front().time <= t + kTimeRounding) {
        m_current.Attach(m_queue.front().sample);
        m_currentTime = m_queue.front().time;
        m_queue.pop_front();
        changed = true;
    }
    // Posting never blocks: the queue grows, and the thread reads the clock
    // messages in one go before it decodes again.
    PostTime(kMsgClock, t);
    return changed;
}

bool wmvLoader::UpdateTexture(ITexture* texture) {
    if (!WaitPlayable() || !m_current) return false;
    return CopyFrameToTexture(texture);
}

bool wmvLoader::UpdateRenderTexture(IRenderTexture* target, ISurface* yuvSurface) {
    if (!WaitPlayable() || !m_current) return false;
    return CopyFrameToSurface(target, yuvSurface);
}

bool wmvLoader::CopyCurrentFrame(const LockedTarget& target, uint32_t* rowsWritten) {
    if (!m_current) return false;
    IFaceHolder<IMediaBuffer> buffer;
    buffer.Attach(m_current->GetBuffer());
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!buffer || !MediaSucceeded(buffer->GetBuffer(&data, &length)) || length < m_rowBytes * m_height)
        return false;
    *rowsWritten = CopyFrameUpright(FrameView{data, m_rowBytes, m_height, m_bottomUp}, target);
    return *rowsWritten != 0;
}

bool wmvLoader::CopyFrameToTexture(ITexture* texture) {
    // Room for the spare rows above and below; Lock clips to the texture.
    GfxRect rect{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height + 2)};
    LockedTarget locked;
    if (!m_current || !LockTarget(texture, &rect, &locked)) return false;
    uint32_t rows = 0;
    bool ok = CopyCurrentFrame(locked, &rows);
    texture->Unlock();
    return ok;
}

bool wmvLoader::CopyFrameToSurface(IRenderTexture* target, ISurface* yuvSurface) {
    GfxRect rect{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height + 2)};
    LockedTarget locked;
    if (!m_current || !target || !LockTarget(yuvSurface, &rect, &locked)) return false;
    uint32_t rows = 0;
    bool ok = CopyCurrentFrame(locked, &rows);
    yuvSurface->Unlock();
    if (!ok || m_bytesPerPixel == 0) return false;

    // Stretch what was written onto the same rectangle of the target, which
    // converts the YUV pixels to the target's format.
    IFaceHolder<IGfxSurface> src, dst;
    src.Attach(yuvSurface->GetD3DSurface());
    dst.Attach(target->GetD3DSurface());
    if (!src || !dst) return false;
    GfxSurfaceDesc srcDesc, dstDesc;
    if (GfxFailed(src->GetDesc(&srcDesc)) || GfxFailed(dst->GetDesc(&dstDesc))) return false;
    const uint32_t cols = std::min({m_width, locked.rowBytes / m_bytesPerPixel, dstDesc.width});
    rows = std::min(rows, dstDesc.height);
    GfxRect area{0, 0, static_cast<int32_t>(cols & ~1u), static_cast<int32_t>(rows)};
    if (area.right <= 0 || area.bottom <= 0) return false;
    IFaceHolder<IGfxDevice> device;
    if (GfxFailed(src->GetDevice(device.Address())) || !device) return false;
    return GfxSucceeded(device->StretchRect(src.Get(), &area, dst.Get(), &area, kGfxTexfNone));
}

bool wmvLoader::Seek(uint32_t engineTime) {
    m_start.Set();
    m_ready.Wait();
    if (m_openFailed.IsSet() || !m_hasSample || !m_opened) return true;
    m_seekDone.Reset();
    PostTime(kMsgSeek, MovieFramesToMediaTime(engineTime));
    return true;
}

bool wmvLoader::Stop() {
    m_stopAsked = true;
    if (!m_start.IsSet()) return true;
    m_ready.Wait();
    if (m_opened && !m_openFailed.IsSet()) PostMessage(kMsgStop);
    return true;
}

int64_t wmvLoader::GetDuration() {
    if (!WaitPlayable()) return 0;
    CriticalSectionLock lock(m_queueLock);
    return m_duration;
}

void wmvLoader::LogOpenFailure() {
    // Named once, in the player's language; the movie object or sheet that
    // asked for it names the same file and is then not heard twice.
    ReportUnopenedFile(m_path);
    if (m_env.debugOutput) m_env.debugOutput(u"CreateError File \"" + m_path + u"\"\n");
}

uint32_t wmvLoader::Run() {
    m_start.Wait();
    if (m_stopping) {
        m_ready.Set();
        return 0;
    }
    {
        CriticalSectionLock lock(m_queueLock);
        m_rewindPending = false;
        m_ended = false;
    }
    m_reader.Attach(new WM9SyncReader());
    m_reader->AddRef();
    if (m_env.createVideoReader) m_reader->SetReaderFactory(m_env.createVideoReader);
    {
        CriticalSectionLock lock(m_openLock);
        if (m_env.openStreamFile) m_file.Attach(m_env.openStreamFile(m_path, kReadAhead));
    }
    IStreamFile* file = m_file.Get();  // kept until the loader is destroyed
    if (!file) {
        LogOpenFailure();
    } else {
        m_reader->SetVideoSubtype(SubtypeForFormat(m_outputFormat));
        const VideoFormatInfo* format = nullptr;
        if (m_reader->Open(file) && m_reader->GetVideoFormat(&format)) {
            uint64_t duration = 0;
            m_reader->GetDuration(&duration);
            {
                CriticalSectionLock lock(m_queueLock);
                m_duration = static_cast<int64_t>(duration);
                m_passes = 0;
                m_timeBase = 0;
                m_lastTime = 0;
                m_samplesThisPass = 0;
            }
            m_videoFormat = *format;
            m_width = format->width;
            m_height = format->height;
            m_bytesPerPixel = format->bytesPerPixel;
            m_rowBytes = format->rowBytes;
            m_bottomUp = format->bottomUp;
            m_seekPending = false;
            m_seekDone.Set();
            m_opened = true;
            while (PumpOnce()) {
            }
        } else if (SubtypeForFormat(m_outputFormat) != VideoPixelFormat::None) {
            // The file is there but holds no movie this program can show (a
            // display format without movie frames is no fault of the file).
            ReportFileProblemf(m_path, u"The movie file %s cannot be played: it is not a movie or it is damaged.",
                               u"ムービーファイル「%s」を再生できません（ムービーではないか、壊れています）。", m_path);
        }
        m_reader->Close();
    }
    if (!m_opened) m_openFailed.Set();
    m_ready.Set();
    ClearSamples();
    m_reader.Reset();
    m_finished = true;
    return 0;
}

bool wmvLoader::PumpOnce() {
    ThreadMsg msg;
    while (Thread::PeekMessage(&msg)) {
        if (!HandleMessage(msg)) return false;
    }
    bool rewind;
    {
        CriticalSectionLock lock(m_queueLock);
        rewind = m_rewindPending;
    }
    if (rewind) Rewind();
    if (!WantsMore()) {
        if (!Thread::GetMessage(&msg)) return true;
        return HandleMessage(msg);
    }
    ReadNextSample();
    m_ready.Set();
    SleepMs(0);
    return true;
}

bool wmvLoader::WantsMore() {
    CriticalSectionLock lock(m_queueLock);
    return !m_ended && m_queue.size() < kQueueAhead;
}

void wmvLoader::ClearSamples() {
    CriticalSectionLock lock(m_queueLock);
    for (QueuedSample& q : m_queue) q.sample->Release();
    m_queue.clear();
}

void wmvLoader::ReadNextSample() {
    WM9SampleData* sample = nullptr;
    if (m_reader->GetNextSample(0, &sample)) {
        CriticalSectionLock lock(m_queueLock);
        m_lastTime = sample->GetTime() + m_timeBase;
        m_queue.push_back(QueuedSample{sample, m_lastTime});
        ++m_samplesThisPass;
        m_readErrors = 0;
        m_hasSample = true;
        return;
    }
    // A read error that keeps coming back ends the pass like the end of the
    // samples, instead of retrying for ever.
    const bool damaged = !m_reader->IsEnd();
    if (damaged && ++m_readErrors < kMaxReadErrors) return;
    m_readErrors = 0;
    // Frames that keep failing, or a movie whose every frame fails (its reader
    // passes over what it cannot decode up to the end), are named once.
    if (damaged || !m_hasSample)
        ReportFileProblemf(m_path, u"The movie file %s is damaged: its frames cannot be decoded.",
                           u"ムービーファイル「%s」が壊れています。フレームをデコードできません。", m_path);
    CriticalSectionLock lock(m_queueLock);
    ++m_passes;
    m_timeBase += m_duration;
    EndOfPassLocked();
}

void wmvLoader::EndOfPassLocked() {
    // A pass that brought no frame, or a movie without length, would loop on the
    // spot: it ends instead.
    if ((m_playCount != 0 && m_playCount <= m_passes) || m_samplesThisPass == 0 || m_duration <= 0) {
        m_ended = true;
        return;
    }
    m_ended = false;
    m_samplesThisPass = 0;
    m_reader->SetRange(0);
}

void wmvLoader::SeekLocked(int64_t t) {
    m_rewindPending = true;
    m_ended = false;
    if (m_duration <= 0) {
        // Nothing to divide by: every seek goes to the start.
        m_passes = 0;
        m_timeBase = 0;
        m_rangeStart = 0;
        return;
    }
    const uint64_t duration = static_cast<uint64_t>(m_duration);
    m_passes = static_cast<uint32_t>(static_cast<uint64_t>(std::max<int64_t>(t, 0)) / duration);
    if (m_playCount != 0 && m_playCount <= m_passes)
        m_timeBase = m_duration * static_cast<int64_t>(m_playCount - 1);
    else
        m_timeBase = m_duration * static_cast<int64_t>(m_passes);
    const int64_t offset = t - m_timeBase;
    m_rangeStart = offset < m_duration ? offset : m_duration - 1;
}

void wmvLoader::Rewind() {
    int64_t start;
    {
        CriticalSectionLock lock(m_queueLock);
        m_lastTime = m_timeBase + m_rangeStart;
        start = m_rangeStart;
        m_rewindPending = false;
        m_samplesThisPass = 0;
    }
    m_reader->SetRange(start);
    if (m_seekPending) {
        m_seekPending = false;
        m_seekDone.Set();
    }
}

bool wmvLoader::HandleMessage(const ThreadMsg& msg) {
    switch (msg.message) {
        case kMsgQuit: return false;
        case kMsgClock: {
            if (m_seekPending) return true;
            const int64_t t = TimeFromMessage(msg);
            CriticalSectionLock lock(m_queueLock);
            // Decoding fell behind the clock: jump ahead by the play speed in seconds.
            // A movie without length has nowhere to jump to and plays on.
            if (!m_ended && m_duration > 0 && t > m_lastTime + MovieFramesToMediaTime(2)) {
                double speed = m_env.playSpeed ? static_cast<double>(m_env.playSpeed()) : 1.0;
                if (!(speed >= 0.0)) speed = 0.0;  // also a speed that is not a number
                const auto ahead = static_cast<int64_t>(std::trunc(std::min(speed, 1000.0) * 24.0));
                SeekLocked(t + MovieFramesToMediaTime(ahead));
            }
            return true;
        }
        case kMsgStop: {
            ThreadMsg next;
            while (Thread::GetMessage(&next)) {
                if (next.message == kMsgQuit) break;
            }
            return false;
        }
        case kMsgPlayCount: {
            CriticalSectionLock lock(m_queueLock);
            if (m_ended) EndOfPassLocked();
            return true;
        }
        case kMsgSeek: {
            ClearSamples();
            CriticalSectionLock lock(m_queueLock);
            SeekLocked(TimeFromMessage(msg));
            m_seekPending = true;
            return true;
        }
        default: return true;
    }
}
