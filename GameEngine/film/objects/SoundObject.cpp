#include "GameEngine/film/objects/SoundObject.h"

#include <algorithm>
#include <cmath>

#include "GameEngine/film/objects/ObjectServices.h"

namespace FILMOBJ {
namespace {
constexpr int32_t kSilent = -10000;
constexpr int32_t kFull = 0;
constexpr float kLevelSilent = -11.0f;
constexpr float kLevelFull = -1.0f;
// Above this speed factor (12 and 24) sounds are muted.
constexpr float kAudibleSpeedLimit = 4.0f;
// A guarded seek into the last frames of a sound is refused.
constexpr int64_t kSeekTailFrames = 22;

int32_t ClampVolume(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kSilent, kFull)); }
}  // namespace

bool MakeSoundPath(const char16_t* name, std::u16string* out) {
    out->clear();
    if (!name || !*name) return true;
    std::u16string path = std::u16string(name) + u".ogg";
    if (!FILM::IsUsableDataName(path, SoundObject::kMaxPath)) return false;
    *out = std::move(path);
    return true;
}

SoundObject::SoundObject(uint32_t startFrame, uint32_t endFrame, int32_t volumeFactor)
    : m_startFrame(startFrame), m_endFrame(endFrame), m_volumeFactor(volumeFactor) {}

SoundObject::~SoundObject() {
    Stop();
    CriticalSectionLock lock(m_lock);
    m_player.Reset();
    m_codec.Reset();
}

bool SoundObject::LoadCodec(IBGMACM* codec, bool trackLevels, const std::u16string& mainPath,
                            const std::u16string& introPath, int loop) {
    m_codec.Assign(codec);
    m_player.Assign(new DX8WaveBase(trackLevels));
    if (!m_codec->Open(mainPath.c_str(), introPath.c_str())) {
        FILM::LogOpenFailure(mainPath);
        return false;
    }
    if (!m_player->SetSource(m_codec.Get()) || !m_player->Prepare()) return false;
    m_codec->SetEndMode(loop ? kEndModeLoop : kEndModeOnce);
    m_player->SetPosition(0);
    m_loaded = true;
    return true;
}

bool SoundObject::IsReady() {
    CriticalSectionLock lock(m_lock);
    return m_loaded && m_codec->IsReady();
}

bool SoundObject::Start() {
    if (m_playing || !MayStart()) return false;
    CriticalSectionLock lock(m_lock);
    // A decoder still opening does not refuse the start: the player carries its
    // commands out in order, so the start follows the preparation, which waits
    // for the decoder, and the sound begins as soon as it can.
    if (!m_loaded) return false;
    if (!m_player->Play(m_volume)) return false;
    m_playing = true;
    return true;
}

bool SoundObject::Play(uint32_t frame) {
    if (frame < m_startFrame || m_playing || !m_loaded) return false;
    Start();
    return true;
}

bool SoundObject::Stop() {
    CriticalSectionLock lock(m_lock);
    if (!m_loaded || !m_playing) return false;
    m_playing = false;
    m_player->Stop();
    return true;
}

bool SoundObject::Pause() {
    if (!m_playing) return false;
    CriticalSectionLock lock(m_lock);
    if (!m_paused) m_player->Pause();
    m_paused = true;
    return true;
}

bool SoundObject::PauseAt(uint32_t frame) {
    if (frame < m_startFrame || !m_loaded || m_paused) return false;
    return Pause();
}

bool SoundObject::Resume() {
    if (m_paused) {
        CriticalSectionLock lock(m_lock);
        m_player->Resume();
        m_paused = false;
    }
    return true;
}

bool SoundObject::SetSpeed(float factor) {
    m_speed = factor;
    CriticalSectionLock lock(m_lock);
    if (factor > kAudibleSpeedLimit) {
        m_fastMute = 1;
        SetMute(1);
    } else {
        m_fastMute = 0;
        SetMute(FILM::MenuMute());
    }
    return m_player && m_player->SetSpeed(factor);
}

bool SoundObject::SetVolume(float level) {
    // The ends of the user's scale are exact: level 0 (-11) is silence and level 10
    // (-1) is full volume; between them the level scales by the kind's factor.
    if (level == kLevelSilent) m_volume = kSilent;
    else if (level == kLevelFull) m_volume = kFull;
    else m_volume = ClampVolume(static_cast<int64_t>(std::trunc(double(level) * m_volumeFactor)));
    CriticalSectionLock lock(m_lock);
    if (m_player) m_player->SetVolumeFade(m_volume, 0);
    return true;
}

bool SoundObject::SetVolumeOffset(float decibels) {
    if (!m_playing) return false;
    m_volumeOffset = static_cast<int32_t>(std::trunc(double(decibels) * 100.0));
    CriticalSectionLock lock(m_lock);
    m_player->SetVolumeFade(ClampVolume(int64_t(m_volume) + m_volumeOffset), 0);
    return true;
}

bool SoundObject::CheckErase(uint32_t frame) {
    if (frame < m_endFrame) return false;
    TraceErase(frame);
    return true;
}

void SoundObject::SetMute(int on) {
    // Each object adds at most one to the player's mute count.
    CriticalSectionLock lock(m_lock);
    if (!m_player) return;
    if (on && !m_muted) {
        m_player->SetMute(true);
        m_muted = true;
    } else if (!on && m_muted) {
        m_player->SetMute(false);
        m_muted = false;
    }
}

bool SoundObject::Seek(uint32_t frame, int guarded) {
    // Before the window there is nothing to skip: the sound starts from its beginning.
    const int64_t relative = frame > m_startFrame ? int64_t(frame) - int64_t(m_startFrame) : 0;
    if (guarded) {
        if (!m_playing || CheckErase(frame)) return false;
        CriticalSectionLock lock(m_lock);
        int64_t length = kEndlessLength;
        m_player->GetLength(&length);
        // A looping sound reports all bits set and so never seeks here.
        if (length - kSeekTailFrames > relative) return m_player->Seek(relative);
        return false;
    }
    Start();
    if (!m_playing) return false;
    CriticalSectionLock lock(m_lock);
    return m_player->Seek(relative);
}

}  // namespace FILMOBJ
