/*
 * Plays one decoded sound on a thread of its own. Owner calls only post numbered commands (a fade
 * also queues its parameters), while the thread builds a two-half looping secondary buffer from
 * the decoder's format. Each time play reaches the start of one half, the thread refills the other
 * from blocks taken ahead from the decoder. Every command is counted in a process-wide counter,
 * readable through PendingCommands, until carried out. Volume follows a ramp stepped every 50 ms,
 * mutes nest, and speed changes move the buffer's frequency or hand filling to a compressor. The
 * expected order is SetSource, Prepare, then Play, and GetLength is the one call that waits for
 * the thread.
 */
#include "GameEngine/media/sound/DX8WaveBase.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/media/sound/DX8SoundBase.h"
#include "GameEngine/media/sound/VorbisDecoderBase.h"
#include "platform/core/Clock.h"

std::atomic<uint32_t> DX8WaveBase::s_blockWaitMs{1000};
std::atomic<uint32_t> DX8WaveBase::s_queryWaitMs{5000};
std::atomic<uint32_t> DX8WaveBase::s_pendingCommands{0};

namespace {
// Frames in each half of the buffer; with a block align of 4 one half is 88200 bytes and the whole
// buffer 176400.
constexpr uint32_t kHalfFrames = 22050;
// While a fade runs, its volume is moved on every 50 ms of the clock.
constexpr uint64_t kEnvelopeStepMs = 50;
// How long Prepare waits for the decoder to finish opening before it gives up and leaves the
// player without a buffer.
constexpr uint32_t kPrepareWaitMs = 10000;
// Attempts to restore a lost buffer before a lock or a play is given up.
constexpr int kRestoreTries = 8;

// The speed factor travels bit for bit in a message's integer parameter; BitsFloat turns it back
// on the thread.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Rebuilds the 64-bit value that Seek and SetPosition split into two halves; only the low 32 bits
// of low are kept, so -1, sent as high 0xFFFFFFFF and low 0xFFFFFFFF, comes back as -1.
int64_t JoinFrame(uintptr_t high, intptr_t low) {
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | static_cast<uint32_t>(low));
}
}  // namespace

void DX8WaveBase::SetBlockWaitLimit(uint32_t ms) { s_blockWaitMs = ms; }
uint32_t DX8WaveBase::PendingCommands() { return s_pendingCommands.load(); }
void DX8WaveBase::SetQueryWaitLimit(uint32_t ms) { s_queryWaitMs = ms; }

// The thread starts here, so commands may be posted as soon as the object exists; the query event
// starts unset.
DX8WaveBase::DX8WaveBase(bool trackLevels) : m_trackLevels(trackLevels) {
    m_queryEvent.Reset();
    SetPriority(kThreadPriorityNormal);
    Start();
}

DX8WaveBase::~DX8WaveBase() {
    // Quit silences and stops the buffer on the thread, and Run releases everything there; the
    // releases after Join only catch what the thread left.
    Post(kWaveMsgQuit);
    Join();
    ReleaseBlocks();
    ReleaseBuffer();
}

// ---- Owner side -------------------------------------------------------------

bool DX8WaveBase::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Counted before posting, so the thread can never carry out a command not yet counted.
    ++s_pendingCommands;
    // A message that cannot be posted is counted off again, so the counter never waits on a
    // command the thread will not see.
    if (PostMessage(message, wParam, lParam)) return true;
    --s_pendingCommands;
    return false;
}

bool DX8WaveBase::SetSource(IAudioCodecModule* decoder) {
    // The reference added here travels in the message and is adopted by DoSetSource; if posting
    // fails it is dropped at once. A null decoder clears the source.
    if (decoder) decoder->AddRef();
    if (!Post(kWaveMsgSetSource, 0, reinterpret_cast<intptr_t>(decoder)) && decoder) decoder->Release();
    return true;
}

bool DX8WaveBase::Prepare() {
    Post(kWaveMsgPrepare);
    return true;
}

bool DX8WaveBase::Play(int32_t volume) {
    // Counted before posting, so the thread can never take a start not yet counted.
    {
        CriticalSectionLock lock(m_stateLock);
        ++m_startsPending;
    }
    // A start that cannot be posted is counted off, so IsFinished does not stay false for it.
    if (!Post(kWaveMsgPlay, 0, volume)) {
        CriticalSectionLock lock(m_stateLock);
        --m_startsPending;
    }
    return true;
}

bool DX8WaveBase::Stop() {
    Post(kWaveMsgStop);
    return true;
}

bool DX8WaveBase::SetSpeed(float factor) {
    Post(kWaveMsgSpeed, 0, static_cast<intptr_t>(FloatBits(factor)));
    return true;
}

bool DX8WaveBase::SetVolumeFade(int32_t target, uint32_t durationMs) {
    {
        CriticalSectionLock lock(m_stateLock);
        // The start time is taken on the owner's side, so a fade's clock runs from this call
        // rather than from when the thread reaches it; each message takes one queued fade, in
        // order.
        m_fades.push_back({target, TimeGetTime(), durationMs});
    }
    Post(kWaveMsgFade);
    return true;
}

bool DX8WaveBase::Seek(int64_t frame) {
    // Split into high and low 32 bits for the two message parameters; JoinFrame joins them on the
    // thread.
    const uint64_t f = static_cast<uint64_t>(frame);
    Post(kWaveMsgSeek, static_cast<uintptr_t>(f >> 32), static_cast<intptr_t>(f & 0xFFFFFFFFu));
    return true;
}

bool DX8WaveBase::Pause() {
    Post(kWaveMsgPause);
    return true;
}

bool DX8WaveBase::Resume() {
    Post(kWaveMsgResume);
    return false;
}

bool DX8WaveBase::SetPosition(int64_t position) {
    const uint64_t p = static_cast<uint64_t>(position);
    Post(kWaveMsgSetPosition, static_cast<uintptr_t>(p >> 32), static_cast<intptr_t>(p & 0xFFFFFFFFu));
    return true;
}

bool DX8WaveBase::SetMute(bool on) {
    Post(kWaveMsgMute, 0, on ? 1 : 0);
    return true;
}

bool DX8WaveBase::GetLength(int64_t* out) {
    // One query at a time: callers queue on this mutex, and each query gets a fresh sequence
    // number.
    std::lock_guard<std::mutex> caller(m_queryCaller);
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_queryLock);
        seq = ++m_querySeq;
    }
    // Reset before posting; a stale set from an earlier query is caught anyway by the sequence
    // check below.
    m_queryEvent.Reset();
    if (!Post(kWaveMsgGetLength, seq)) return false;
    const uint32_t start = SteadyMs();
    for (;;) {
        // The limit, read afresh each round, bounds the whole wait rather than each wake-up; with
        // no answer in time the result is false and out is left alone.
        const uint32_t spent = SteadyMs() - start;
        const uint32_t limit = s_queryWaitMs.load();
        if (spent >= limit || !m_queryEvent.Wait(limit - spent)) return false;
        std::lock_guard<std::mutex> lock(m_queryLock);
        if (m_answerSeq == seq) {
            if (out) *out = m_answerValue;
            return m_answer;
        }
        m_queryEvent.Reset();  // the late answer of an earlier query
    }
}

bool DX8WaveBase::IsFinished() {
    CriticalSectionLock lock(m_stateLock);
    // No start may still wait in the queue, and the end counter must be 3: DoStop sets it at once,
    // OnNotify advances it once per notification from the refill that meets the end onwards.
    return m_startsPending == 0 && m_endCounter >= 3;
}

uint32_t DX8WaveBase::GetLevelAt(int64_t time) {
    CriticalSectionLock lock(m_stateLock);
    return m_levels.GetLevelAt(time);
}

// ---- Player thread ----------------------------------------------------------

uint32_t DX8WaveBase::Run() {
    // Runs until Quit; afterwards buffer, blocks, decoder and compressor are released on this
    // thread, and the levels are cleared under the state lock because GetLevelAt reads them from
    // the owner.
    while (PumpOnce()) {
    }
    ReleaseBuffer();
    ReleaseBlocks();
    m_decoder.Reset();
    m_compressor.Clear();
    CriticalSectionLock lock(m_stateLock);
    m_levels.Reset(0);
    return 0;
}

bool DX8WaveBase::DrainMessages() {
    ThreadMsg msg;
    // Handles every queued message; false as soon as one is Quit, leaving any after it unhandled.
    while (PeekMessage(&msg))
        if (!HandleCommand(msg)) return false;
    return true;
}

bool DX8WaveBase::PumpOnce() {
    // Without a buffer there is nothing to refill, so the thread sleeps until a message comes,
    // then handles all that are queued.
    if (!m_buffer) {
        m_activity = Activity::WaitingForEvents;
        ThreadMsg msg;
        const bool got = GetMessage(&msg);
        m_activity = Activity::Busy;
        if (got && !HandleCommand(msg)) return false;
        if (!DrainMessages()) return false;
    } else {
        // The buffer's notifications and the owner's commands wake the thread;
        // the clock only while a fade moves the volume.
        const uint64_t due = NextEnvelopeStepMicros();
        m_activity = due == kNoDueMicros ? Activity::WaitingForEvents : Activity::WaitingForFadeStep;
        Waitable* objects[3] = {m_notify[0].get(), m_notify[1].get(), Queue()};
        // Waits on both half events and the message queue; with kNoDueMicros no fade step is due
        // and only these objects can wake it.
        const uint32_t r = WaitForObjectsUntil(objects, 3, due);
        m_activity = Activity::Busy;
        if (r == kWaitObject0 || r == kWaitObject0 + 1) {
            OnNotify(r - kWaitObject0);
        } else if (r == kWaitObject0 + 2) {
            if (!DrainMessages()) return false;
        }
    }
    {
        CriticalSectionLock lock(m_stateLock);
        // Every pass, whatever woke it, gives the ramp a chance to move, so a fade progresses even
        // when notifications or commands come faster than its step.
        StepEnvelope();
    }
    ++m_passes;
    return true;
}

uint64_t DX8WaveBase::NextEnvelopeStepMicros() {
    CriticalSectionLock lock(m_stateLock);
    // A paused sound's envelope does not move.
    if (m_paused || !m_ramp.IsActive()) return kNoDueMicros;
    // The next wake-up is one step, 50 ms, from now.
    return GetClockSource()->NowMicros() + kEnvelopeStepMs * 1000;
}

void DX8WaveBase::StepEnvelope() {
    // A paused sound keeps its volume; the pause does not count towards a fade.
    if (!m_paused && m_ramp.Step(TimeGetTime())) ApplyVolume();
}

bool DX8WaveBase::HandleCommand(const ThreadMsg& msg) {
    const bool goOn = CarryOut(msg);
    // A query is counted off before its answer wakes the asker (DoGetLength).
    if (msg.message != kWaveMsgGetLength) --s_pendingCommands;
    return goOn;
}

bool DX8WaveBase::CarryOut(const ThreadMsg& msg) {
    switch (msg.message) {
        case kWaveMsgQuit:
            // A playing buffer is silenced and stopped before the thread ends.
            if (m_buffer && !m_stopped) {
                m_buffer->SetVolume(kSoundVolumeMin);
                m_buffer->Stop();
            }
            return false;
        case kWaveMsgSetSource: DoSetSource(reinterpret_cast<IAudioCodecModule*>(msg.lParam)); break;
        case kWaveMsgPrepare: DoPrepare(); break;
        case kWaveMsgPlay:
            DoPlay(static_cast<int32_t>(msg.lParam));
            // Counted off only after DoPlay has cleared the end counter, so IsFinished cannot see
            // the old counter in between.
            TakeStart();
            break;
        case kWaveMsgStop: DoStop(); break;
        case kWaveMsgSpeed: DoSpeed(BitsFloat(static_cast<uint32_t>(msg.lParam))); break;
        case kWaveMsgFade: DoFade(); break;
        case kWaveMsgSeek: DoSeek(JoinFrame(msg.wParam, msg.lParam)); break;
        case kWaveMsgPause: DoPause(); break;
        case kWaveMsgResume: DoResume(); break;
        case kWaveMsgGetLength: DoGetLength(static_cast<uint32_t>(msg.wParam)); break;
        case kWaveMsgSetPosition: m_startPosition = JoinFrame(msg.wParam, msg.lParam); break;
        case kWaveMsgMute: DoMute(msg.lParam != 0); break;
        default: break;  // unused numbers are ignored
    }
    return true;
}

void DX8WaveBase::DoSetSource(IAudioCodecModule* decoder) {
    // The old buffer goes with the old source, whose format it was made for; Prepare has to run
    // again before Play does anything.
    ReleaseBuffer();
    ReleaseBlocks();
    m_decoder.Attach(decoder);  // takes over the reference the owner added
    m_seekPending = false;
    m_compressor.Reset();
}

void DX8WaveBase::DoPrepare() {
    if (!m_decoder) return;
    const uint32_t start = SteadyMs();
    // Polls IsReady with DecoderBackoff between rounds for up to kPrepareWaitMs; a decoder not
    // ready by then, or with no format, leaves the player without a buffer, so Play does nothing.
    for (uint32_t round = 0; !m_decoder->IsReady(); ++round) {
        if (SteadyMs() - start > kPrepareWaitMs) return;
        DecoderBackoff(round);
    }
    WaveFormat* format = nullptr;
    if (m_decoder->GetFormat(&format) && format) {
        m_format = *format;
        CreateBuffer();
    }
}

bool DX8WaveBase::CreateBuffer() {
    // An existing buffer is kept as it is.
    if (m_buffer) return true;
    // A zero block align would give an empty buffer, so creation is refused.
    if (m_format.blockAlign == 0) return false;
    m_half = m_format.blockAlign * kHalfFrames;
    SoundBufferDesc desc;
    desc.flags = kSoundBufferLocSoftware | kSoundBufferCtrlFrequency | kSoundBufferCtrlVolume |
                 kSoundBufferCtrlPositionNotify | kSoundBufferGlobalFocus | kSoundBufferGetCurrentPosition2;
    // Two halves of m_half bytes; the events fire when play reaches offset 0 and offset m_half,
    // the starts of half 0 and half 1.
    desc.bufferBytes = 2 * m_half;
    desc.format = &m_format;
    IFaceHolder<ISoundBuffer> buffer;
    if (!DX8SoundBase::CreateSecondaryBuffer(&desc, buffer.Address())) return false;
    IFaceHolder<ISoundNotify> notify;
    if (!SoundSucceeded(buffer->QueryNotify(notify.Address()))) return false;
    auto e0 = std::make_unique<Event>(false, false);
    auto e1 = std::make_unique<Event>(false, false);
    SoundNotifyPosition positions[2] = {{0, e0.get()}, {m_half, e1.get()}};
    if (!SoundSucceeded(notify->SetNotificationPositions(2, positions))) return false;
    // Events and buffer are installed only after every step succeeded; on an earlier failure the
    // locals release what was made and m_buffer stays empty.
    m_notify[0] = std::move(e0);
    m_notify[1] = std::move(e1);
    m_buffer = std::move(buffer);
    return true;
}

void DX8WaveBase::ReleaseBuffer() {
    if (m_buffer) m_buffer->Stop();
    m_buffer.Reset();
    m_notify[0].reset();
    m_notify[1].reset();
}

void DX8WaveBase::ReleaseBlocks() {
    m_current.Reset();
    m_read = nullptr;
    m_left = 0;
    // Each pending block holds one reference, released here.
    for (IAudioDecodeBuffer* b : m_pending) b->Release();
    m_pending.clear();
    m_pendingBytes = 0;
}

void DX8WaveBase::FetchAhead() {
    // Blocks for the next refill, taken without any lock held: the decoder may make
    // us wait, the owner must not.
    if (!m_decoder) return;
    // With skipping on, three halves' worth of input are taken ahead instead of one.
    const uint32_t need = m_skipping ? m_half * 3 : m_half;
    const uint32_t start = SteadyMs();
    // Stops once enough bytes are queued, the decoder has ended, or the block wait limit has
    // passed; an empty answer backs off and tries again.
    for (uint32_t round = 0; m_left + m_pendingBytes < need; ++round) {
        IAudioDecodeBuffer* block = nullptr;
        if (m_decoder->GetNextBuffer(&block) && block) {
            uint32_t size = 0;
            block->GetSize(&size);
            m_pending.push_back(block);
            m_pendingBytes += size;
            continue;
        }
        if (m_decoder->IsEnd()) break;
        if (SteadyMs() - start > s_blockWaitMs.load()) break;
        DecoderBackoff(round);
    }
}

// Reached from the fill path under the state lock, so it never waits: with the queue empty it asks
// the decoder only once that decoder has ended, else reports an underrun that the caller fills
// with silence.
DX8WaveBase::Take DX8WaveBase::TakeNextBlock() {
    m_current.Reset();
    m_read = nullptr;
    m_left = 0;
    for (;;) {
        if (m_pending.empty()) {
            if (!m_decoder) return Take::End;
            // Only an ended decoder answers at once; otherwise nothing is waited for here.
            if (!m_decoder->IsEnd()) return Take::Underrun;
            IAudioDecodeBuffer* block = nullptr;
            if (!m_decoder->GetNextBuffer(&block) || !block) return Take::End;
            uint32_t size = 0;
            block->GetSize(&size);
            m_pending.push_back(block);
            m_pendingBytes += size;
        }
        IAudioDecodeBuffer* block = m_pending.front();
        m_pending.pop_front();
        m_current.Attach(block);
        uint32_t size = 0;
        void* data = nullptr;
        block->GetSize(&size);
        // Kept from going below zero should a block's size differ from what FetchAhead counted.
        m_pendingBytes -= std::min(m_pendingBytes, size);
        // A block without data or of size 0 is dropped and the next one taken.
        if (!block->GetData(&data) || size == 0) continue;
        m_read = static_cast<const uint8_t*>(data);
        m_left = size;
        // Levels are sampled as each block enters play, for GetLevelAt.
        if (m_trackLevels) m_levels.Sample(static_cast<const int16_t*>(data), size, m_decoder->GetBlockSize());
        return Take::Block;
    }
}

uint32_t DX8WaveBase::ReadBytes(uint8_t* dst, uint32_t bytes, bool* ended) {
    uint32_t done = 0;
    // Copies across block boundaries; stops short on an underrun, or at the end with *ended set,
    // and returns what it copied.
    while (done < bytes) {
        if (m_left == 0) {
            const Take t = TakeNextBlock();
            if (t == Take::End) {
                *ended = true;
                break;
            }
            if (t == Take::Underrun) break;
            continue;
        }
        const uint32_t n = std::min(bytes - done, m_left);
        std::memcpy(dst + done, m_read, n);
        m_read += n;
        m_left -= n;
        done += n;
    }
    return done;
}

void DX8WaveBase::FillRegion(uint8_t* dst, uint32_t bytes) {
    // Once the data has ended, every later region is written as zero bytes.
    if (m_endOfData) {
        std::memset(dst, 0, bytes);
        return;
    }
    bool ended = false;
    if (m_skipping) {
        // The compressor takes bytes / 4 as its count and draws its input back through this
        // player.
        m_compressor.Fill(dst, bytes / 4, *this, &ended);
    } else {
        const uint32_t got = ReadBytes(dst, bytes, &ended);
        // After an underrun or the end, the rest of the region is zeroed.
        std::memset(dst + got, 0, bytes - got);
    }
    if (ended) m_endOfData = true;
}

void DX8WaveBase::Refill(uint32_t half) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    // The half's region starts at half × m_half: with m_half 88200, half 1 locks bytes 88200 to
    // 176399. A lost buffer is restored and locked again up to kRestoreTries times; any other
    // failure leaves the half as it was.
    SoundResult r = m_buffer->Lock(half * m_half, m_half, &p1, &n1, &p2, &n2, 0);
    for (int tries = 0; r == kSoundErrBufferLost && tries < kRestoreTries; ++tries) {
        if (!SoundSucceeded(m_buffer->Restore())) return;
        r = m_buffer->Lock(half * m_half, m_half, &p1, &n1, &p2, &n2, 0);
    }
    if (!SoundSucceeded(r)) return;
    FillRegion(static_cast<uint8_t*>(p1), n1);
    // The second pointer is used only when the locked region wraps past the buffer's end.
    if (p2 && n2) FillRegion(static_cast<uint8_t*>(p2), n2);
    m_buffer->Unlock(p1, n1, p2, n2);
}

// Runs under the state lock on a stopped buffer: clears the end bookkeeping, drops stale half
// events, fills half 0 and rewinds, so play starts in half 0 and the first notification expected
// is for half 0.
void DX8WaveBase::Restart() {
    m_current.Reset();
    m_read = nullptr;
    m_left = 0;
    m_compressor.Reset();
    m_endCounter = 0;
    m_endOfData = false;
    m_expectedHalf = 0;
    m_notify[0]->Reset();
    m_notify[1]->Reset();
    Refill(0);
    m_buffer->SetCurrentPosition(0);
    m_seekPending = false;
}

void DX8WaveBase::PlayLooping() {
    SoundResult r = m_buffer->Play(kSoundPlayLooping);
    for (int tries = 0; r == kSoundErrBufferLost && tries < kRestoreTries; ++tries) {
        if (!SoundSucceeded(m_buffer->Restore())) return;
        r = m_buffer->Play(kSoundPlayLooping);
    }
}

void DX8WaveBase::ApplyVolume() {
    CriticalSectionLock lock(m_volumeLock);
    if (!m_buffer) return;
    // Any outstanding mute keeps minimum volume, else the ramp's current volume applies; it takes
    // its own lock because DoMute calls it without the state lock.
    m_buffer->SetVolume(m_muteCount > 0 ? kSoundVolumeMin : m_ramp.Current());
}

void DX8WaveBase::ApplyFrequency() {
    if (!m_buffer) return;
    // Example: 44100 samples a second at factor 1.5 gives 66150 Hz, then clamped to the device's
    // frequency range.
    const double hz = static_cast<double>(m_format.samplesPerSec) * m_frequencyFactor;
    const uint32_t f = static_cast<uint32_t>(std::clamp(hz, static_cast<double>(kSoundFrequencyMin),
                                                        static_cast<double>(kSoundFrequencyMax)));
    m_buffer->SetFrequency(f);
}

void DX8WaveBase::DoPlay(int32_t volume) {
    if (!m_buffer) return;
    // A seek not yet waited for would let blocks of the old position through.
    if (m_seekPending && m_decoder) m_decoder->WaitSeek();
    m_current.Reset();
    m_left = 0;
    FetchAhead();
    CriticalSectionLock lock(m_stateLock);
    // The ramp jumps to the start volume; the buffer is silenced and stopped before Restart
    // rewinds and refills it.
    m_ramp.SetNow(volume);
    m_buffer->SetVolume(kSoundVolumeMin);
    m_buffer->Stop();
    m_stopped = true;
    Restart();
    ApplyVolume();
    ApplyFrequency();
    // A paused player is made ready but not started; DoResume starts it.
    if (!m_paused) PlayLooping();
    m_stopped = false;
    m_playing = true;
}

void DX8WaveBase::TakeStart() {
    // After DoPlay: a player without a buffer stays finished, one that started has
    // already cleared its end counter.
    CriticalSectionLock lock(m_stateLock);
    if (m_startsPending > 0) --m_startsPending;
}

void DX8WaveBase::DoStop() {
    CriticalSectionLock lock(m_stateLock);
    if (m_buffer && !m_stopped) {
        m_buffer->SetVolume(kSoundVolumeMin);
        m_buffer->Stop();
    }
    m_stopped = true;
    m_playing = false;
    // A counter of 3 makes IsFinished true at once, provided no start is pending.
    m_endCounter = 3;
}

void DX8WaveBase::DoSpeed(float factor) {
    // Ignored without a buffer, for a factor not above zero (NaN included), for the speed already
    // set, or for formats other than 16 bits.
    if (!m_buffer || !(factor > 0.0f) || factor == m_requestedSpeed || m_format.bitsPerSample != 16) return;
    const SpeedPlan plan = ComputeSpeedPlan(factor, m_format.samplesPerSec);
    CriticalSectionLock lock(m_stateLock);
    m_requestedSpeed = plan.requested;
    m_frequencyFactor = plan.frequencyFactor;
    m_skipping = plan.skipping;
    if (plan.skipping)
        m_compressor.Configure(plan.blockFrames, plan.crossfadeFrames, plan.skippedFrames);
    else
        m_compressor.Clear();
    ApplyFrequency();
}

void DX8WaveBase::DoFade() {
    CriticalSectionLock lock(m_stateLock);
    if (m_fades.empty()) return;
    const Fade f = m_fades.front();
    m_fades.pop_front();
    m_ramp.Start(f.target, f.duration, f.start);
    // Stepped at once rather than after the waiting commands, so whatever was posted
    // after the fade (a query included) finds it begun, and a fade of no duration
    // already landed.
    StepEnvelope();
}

void DX8WaveBase::DoPause() {
    CriticalSectionLock lock(m_stateLock);
    m_paused = true;
    // The pause time lets DoResume push the fade back by the paused span; the buffer keeps its
    // play position.
    m_pauseTime = TimeGetTime();
    if (m_buffer && m_playing && !m_stopped) m_buffer->Stop();
}

void DX8WaveBase::DoResume() {
    const bool active = m_buffer && m_playing && !m_stopped;
    // A seek taken while playing makes resume wait for it, take blocks anew and restart the buffer
    // from its start.
    const bool restart = active && m_seekPending;
    if (restart) {
        if (m_decoder) m_decoder->WaitSeek();
        m_current.Reset();
        m_left = 0;
        FetchAhead();
    }
    CriticalSectionLock lock(m_stateLock);
    if (active) {
        if (restart) Restart();
        PlayLooping();
    }
    // Example: paused for 300 ms in the middle of a 1000 ms fade, the fade ends 300 ms later than
    // planned. The flag is cleared whether or not a pause was in force.
    if (m_paused) m_ramp.Delay(TimeGetTime() - m_pauseTime);
    m_paused = false;
    StepEnvelope();  // a fade held by the pause goes on from here
}

void DX8WaveBase::DoSeek(int64_t frame) {
    // Pause and resume bracket the seek, so a seek on a paused sound leaves it unpaused. A decoder
    // that refuses the seek leaves the blocks and the pending flag as they were.
    DoPause();
    if (m_decoder && m_decoder->Seek(frame)) {
        m_seekPending = true;
        // What was taken ahead belongs to the old position.
        ReleaseBlocks();
        if (m_trackLevels) {
            CriticalSectionLock lock(m_stateLock);
            // The frame becomes 100-ns units, rounded: frame 1 gives (10000000 + 12) / 24 =
            // 416667, frame 24 gives 10000000.
            m_levels.Reset((frame * 10000000 + 12) / 24);
        }
    }
    DoResume();
}

void DX8WaveBase::DoGetLength(uint32_t seq) {
    int64_t value = 0;
    const bool answer = m_decoder ? m_decoder->GetLength(&value) : false;
    {
        std::lock_guard<std::mutex> lock(m_queryLock);
        m_answerSeq = seq;
        m_answer = answer;
        m_answerValue = value;
    }
    // Counted off before the event is set, so an asker woken by the answer already sees the
    // counter without it.
    --s_pendingCommands;
    m_queryEvent.Set();
}

void DX8WaveBase::DoMute(bool on) {
    {
        CriticalSectionLock lock(m_volumeLock);
        // Mutes nest: two SetMute(true) calls need two SetMute(false) calls before the volume
        // comes back.
        m_muteCount += on ? 1 : -1;
    }
    ApplyVolume();
}

void DX8WaveBase::OnNotify(uint32_t half) {
    // A notification out of turn is ignored, so each half is refilled at most once per lap.
    if (half != m_expectedHalf) return;
    m_expectedHalf = 1 - half;
    FetchAhead();
    CriticalSectionLock lock(m_stateLock);
    // Play has just entered the notified half, so the other one is refilled: a notification for
    // half 0 refills half 1. After the data has ended each such refill advances the end counter,
    // up to 3.
    Refill((half + 1) % 2);
    if (m_endOfData) m_endCounter = std::min(3, m_endCounter + 1);
}
