/*
 * Joins an optional intro decoder and a main decoder into one music sound, handing out the intro's
 * blocks until it ends and then the main part's. m_introFinished decides which part feeds
 * GetNextBuffer and GetBlockSize, and Seek sets it from where the target frame falls. Lengths are
 * sums of both parts, and readiness, openness and end need both parts to agree. OpenPart is left
 * to acmOgg, which reads streamed files with OggVorbisACM, and vacmOgg, which reads file readers
 * with VorbisfileACM.
 */
#include "GameEngine/media/sound/IntroLoopCodec.h"

#include "GameEngine/media/sound/OggVorbisACM.h"
#include "GameEngine/media/sound/SoundFiles.h"
#include "GameEngine/media/sound/VorbisfileACM.h"
#include "platform/core/Diagnostics.h"

namespace {
constexpr int kMusicStreamPriority = 7;

bool IsEmpty(const char16_t* s) { return !s || !*s; }
}  // namespace

bool IntroLoopCodec::Open(const char16_t* mainName, const char16_t* introName) {
    // Open works once: the flag is set before any part opens, so a second call is refused even
    // after a first one that failed.
    if (m_opened) return false;
    m_opened = true;
    if (!IsEmpty(introName)) {
        bool fileOpened = false;
        // An intro that cannot be opened is skipped.
        if (IAudioCodecModule* intro = OpenPart(introName, &fileOpened)) {
            m_intro.Attach(intro);
            m_intro->SetEndMode(kEndModeOnce);
            // Only an opened intro clears the flag; m_introFinished starts true, so without an
            // intro every block comes straight from the main part.
            m_introFinished = false;
        }
    }
    if (IsEmpty(mainName)) return false;
    bool fileOpened = false;
    IAudioCodecModule* main = OpenPart(mainName, &fileOpened);
    if (!main) return false;
    m_main.Attach(main);
    return true;
}

bool IntroLoopCodec::IsReady() {
    if (!m_main) return false;
    return m_main->IsReady() && (!m_intro || m_intro->IsReady());
}

bool IntroLoopCodec::GetFormat(WaveFormat** out) { return m_main && m_main->GetFormat(out); }

bool IntroLoopCodec::SetEndMode(uint32_t mode) {
    if (!m_main) return false;
    // The intro is pinned to play once on every call, so whatever mode is asked for applies to the
    // main part alone and only that part can loop.
    if (m_intro) m_intro->SetEndMode(kEndModeOnce);
    return m_main->SetEndMode(mode);
}

uint32_t IntroLoopCodec::GetEndMode() { return m_main ? m_main->GetEndMode() : 0; }

bool IntroLoopCodec::GetLength(int64_t* out) {
    if (!m_main) return false;
    int64_t mainLength = 0;
    const bool mainEndless = m_main->GetLength(&mainLength);
    if (!m_intro) {
        if (out) *out = mainLength;
        return mainEndless;
    }
    // A looping main part makes the whole sound endless, intro or not.
    if (mainEndless) {
        if (out) *out = kEndlessLength;
        return true;
    }
    int64_t introLength = 0;
    const bool introAnswer = m_intro->GetLength(&introLength);
    // Adding as unsigned makes a sum past the int64_t range wrap rather than be undefined
    // behaviour.
    if (out) *out = static_cast<int64_t>(static_cast<uint64_t>(introLength) + static_cast<uint64_t>(mainLength));
    return introAnswer && mainEndless;
}

bool IntroLoopCodec::Seek(int64_t frame) {
    if (!m_main) return false;
    bool ok = true;
    int64_t mainFrame = frame;
    if (m_intro) {
        int64_t introLength = 0;
        m_intro->GetTotalLength(&introLength);
        if (frame < introLength) {
            // Inside the intro: it plays from there (again, when it had finished)
            // and the main part waits at its beginning.
            ok = m_intro->Seek(frame) && ok;
            m_introFinished = false;
            mainFrame = 0;
        } else {
            // Past the intro: it is over (seeking it to its very end could be refused
            // and let it play from where it stood).
            m_introFinished = true;
            mainFrame = frame - introLength;
        }
    }
    // For a looping main part a target past its length wraps around: intro 300 frames, main 1000,
    // frame 2500 gives mainFrame 2200 and then 200.
    int64_t mainLength = 0;
    if (m_main->GetEndMode() == kEndModeLoop && m_main->GetTotalLength(&mainLength) && mainLength > 0 &&
        mainFrame > mainLength)
        mainFrame %= mainLength;
    return m_main->Seek(mainFrame) && ok;
}

bool IntroLoopCodec::IsDataReady() {
    if (!m_main) return false;
    // The intro counts only while it still feeds blocks; once it has finished, the main part's
    // readiness alone decides.
    return m_main->IsDataReady() && (m_introFinished || !m_intro || m_intro->IsDataReady());
}

bool IntroLoopCodec::WaitSeek() {
    if (!m_main) return false;
    // The main part is always waited for first; the intro's answer only matters while it has not
    // finished.
    const bool mainAnswer = m_main->WaitSeek();
    if (!m_introFinished && m_intro) return m_intro->WaitSeek() && mainAnswer;
    return mainAnswer;
}

bool IntroLoopCodec::IsEnd() {
    if (!m_main) return false;
    // The sound ends only when both parts report their end.
    return m_main->IsEnd() && (!m_intro || m_intro->IsEnd());
}

bool IntroLoopCodec::GetNextBuffer(IAudioDecodeBuffer** out) {
    if (!m_main) return false;
    if (!m_introFinished && m_intro) {
        if (m_intro->GetNextBuffer(out)) return true;
        // No block: the intro is over, unless it only did not answer in time.
        if (!m_intro->IsEnd()) return false;
        m_introFinished = true;
    }
    // A false from an intro that is not at its end leaves it unfinished, so the next call asks it
    // again; once finished, every call goes straight to the main part.
    return m_main->GetNextBuffer(out);
}

bool IntroLoopCodec::GetTotalLength(int64_t* out) {
    if (!m_main) return false;
    int64_t mainLength = 0;
    const bool mainAnswer = m_main->GetTotalLength(&mainLength);
    if (!m_intro) {
        if (out) *out = mainLength;
        return mainAnswer;
    }
    int64_t introLength = 0;
    const bool introAnswer = m_intro->GetTotalLength(&introLength);
    // True only when both parts answer.
    if (out) *out = static_cast<int64_t>(static_cast<uint64_t>(introLength) + static_cast<uint64_t>(mainLength));
    return introAnswer && mainAnswer;
}

bool IntroLoopCodec::IsOpen() {
    if (!m_main) return false;
    return m_main->IsOpen() && (!m_intro || m_intro->IsOpen());
}

uint32_t IntroLoopCodec::GetBlockSize() {
    if (!m_main) return 0;
    // The block size follows the part that is currently handing out blocks.
    if (!m_introFinished && m_intro) return m_intro->GetBlockSize();
    return m_main->GetBlockSize();
}

IAudioCodecModule* acmOgg::OpenPart(const char16_t* name, bool* fileOpened) {
    SoundFileOpener* opener = GetSoundFileOpener();
    IStreamFile* file = opener ? opener->OpenStream(name, 0) : nullptr;
    *fileOpened = file != nullptr;
    if (!file) return nullptr;
    file->SetPriority(kMusicStreamPriority);
    auto* decoder = new OggVorbisACM();
    // This reference is the one returned to the caller; a failed Open drops it again.
    decoder->AddRef();
    decoder->SetSourceName(name);
    const bool ok = decoder->Open(file);
    file->Release();  // the decoder holds its own reference
    if (!ok) {
        decoder->Release();
        return nullptr;
    }
    return decoder;
}

IAudioCodecModule* vacmOgg::OpenPart(const char16_t* name, bool* fileOpened) {
    SoundFileOpener* opener = GetSoundFileOpener();
    std::unique_ptr<SoundFileReader> reader = opener ? opener->OpenReader(name) : nullptr;
    *fileOpened = reader != nullptr;
    if (!reader) return nullptr;
    DebugPrintf(u"Open:%s\n", std::u16string(name));
    auto* decoder = new VorbisfileACM();
    decoder->AddRef();
    decoder->SetSourceName(name);
    // After release the unique_ptr no longer owns the reader; it goes to the decoder's Open either
    // way.
    if (!decoder->Open(reader.release())) {
        decoder->Release();
        return nullptr;
    }
    return decoder;
}
