/*
 * Holds the engine's own sounds in four groups. Story music is a chain. Requests queue behind one
 * another, StartQueuedBgm promotes the front of the queue to current once its start frame is
 * reached, and the previous current track moves to m_fading, where FadeBgmStep lowers its volume
 * until it is deleted. System music and the eight effect channels go through m_sharedLock, because
 * the main thread also pauses and resumes them. The motion cue mirrors its state into the menu
 * library's somMove and somStop calls.
 */
#include "GameEngine/film/screens/EngineSounds.h"

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "platform/core/Text.h"

namespace FILM {

using FILMOBJ::BgmSound;

namespace {
constexpr int kMusicKind = 2;
constexpr int kEffectKind = 1;
constexpr int kSystemSeKinds = 7;
}  // namespace

EngineSounds& EngineSoundsInstance() {
    // Never destroyed: shut-down stops everything explicitly while the sound
    // base still runs (StopEverything), and late threads may still reach it.
    static EngineSounds* sounds = new EngineSounds;
    return *sounds;
}

EngineSounds::~EngineSounds() { StopEverything(); }

void EngineSounds::DeferredDelete(BgmSound* sound) {
    // Released objects are handed to the deferred-delete queue rather than freed here.
    if (sound) objDelete::Instance().PostDelete(sound);
}

void EngineSounds::StopAndDelete(Track& track) {
    if (!track.sound) return;
    track.sound->Stop();
    DeferredDelete(track.sound);
    // Resetting the track clears its volume offset as well as the pointer, so a stale offset never
    // carries over.
    track = Track{};
}

// ---- Story music ----

int EngineSounds::QueueBgm(std::u16string_view name, float volumeOffset, BgmSound* sound) {
    // Names compare without ASCII case. A request for the music already named is not queued again;
    // its object is only used for its end frame and then released.
    if (!m_bgmName.empty() && EqualsNoCaseAscii(name, m_bgmName)) {
        // The same track goes on playing (or waits to start); it takes over the
        // new request's end.
        FILMOBJ::BgmSound* same = m_queue.empty() ? m_current.sound : m_queue.back().sound;
        if (same && sound) same->SetEnd(sound->GetEndFrame());
        DeferredDelete(sound);
        return 1;
    }
    m_bgmName.assign(name);
    m_queue.push_back(Track{sound, volumeOffset});
    return 1;
}

int EngineSounds::StartQueuedBgm(uint32_t t) {
    if (m_queue.empty()) return 0;
    Track& next = m_queue.front();
    // An empty request is dropped from the queue but still counts as work done.
    if (!next.sound) {
        m_queue.pop_front();
        return 1;
    }
    next.sound->SetVolume(MenuLib().getMasterVolume(kMusicKind));
    next.sound->SetVolumeOffset(next.volumeOffset);
    next.sound->SetSpeed(Speed());
    next.sound->Play(t);
    // A track whose start frame is still ahead stays at the front of the queue. It is prepared and
    // played again on each call until t reaches its start.
    if (next.sound->GetStartFrame() > t) return 1;
    Track started = next;
    m_queue.pop_front();
    if (m_current.sound) {
        // Only one track fades at a time: any older fade is cut off before the current track takes
        // its place.
        StopAndDelete(m_fading);
        m_fading = m_current;
        m_fadeStart = t;
    }
    m_current = started;
    return 1;
}

void EngineSounds::SetBgmContinues(std::u16string_view name) {
    m_continues = !m_bgmName.empty() && EqualsNoCaseAscii(name, m_bgmName) ? 1 : 0;
}

void EngineSounds::FadeBgmStep(uint32_t t) {
    if (!m_fading.sound) return;
    const uint32_t d = t - m_fadeStart;
    if (d <= kBgmFadeFrames) {
        // The offset drops by up to 60 over 48 frames. At d = 24 the drop is 24 * -60 / 48 = -30,
        // and at d = 48 it is -60. The next step after that deletes the track.
        m_fading.sound->SetVolumeOffset(m_fading.volumeOffset + float(int(d) * -60 / int(kBgmFadeFrames)));
        return;
    }
    StopAndDelete(m_fading);
}

int EngineSounds::StopBgmNow(uint32_t t, int fade) {
    StopAndDelete(m_fading);
    // With a fade, the current track moves to the fading slot, and queued requests stay queued.
    // Without a fade, the current track and every queued request are released.
    if (fade) {
        m_fading = m_current;
        m_fadeStart = t;
        m_current = Track{};
    } else {
        StopAndDelete(m_current);
        for (Track& queued : m_queue) DeferredDelete(queued.sound);
        m_queue.clear();
    }
    m_current = Track{};
    return 1;
}

int EngineSounds::CheckBgmEndAt(uint32_t t, int fromScriptEnd) {
    if (!m_current.sound) return 0;
    // A track marked to continue by SetBgmContinues is never ended here, even after its end frame.
    if (m_current.sound->GetEndFrame() > t || m_continues) return 0;
    m_bgmName.clear();
    // At a script's end the fade start is 0. For example, at t = 1000 the next FadeBgmStep finds d
    // = 1000, which is more than 48, and stops the track at once.
    StopBgmNow(fromScriptEnd ? 0 : t, 1);
    return 1;
}

void EngineSounds::SetBgmVolume(float volume) {
    if (m_current.sound) m_current.sound->SetVolume(volume);
    if (m_fading.sound) m_fading.sound->SetVolume(volume);
    if (m_systemBgm) m_systemBgm->SetVolume(volume);
}

void EngineSounds::SetMute(int mute) {
    if (m_current.sound) m_current.sound->SetMute(mute);
    if (m_fading.sound) m_fading.sound->SetMute(mute);
    if (m_systemBgm) m_systemBgm->SetMute(mute);
}

void EngineSounds::PauseMusic(uint32_t t) {
    if (m_current.sound) m_current.sound->PauseAt(t);
    if (m_fading.sound) m_fading.sound->PauseAt(t);
}

// The master music level is read again on resume, so a volume change made while paused takes
// effect.
void EngineSounds::ResumeMusic() {
    const float level = MenuLib().getMasterVolume(kMusicKind);
    for (Track* track : {&m_current, &m_fading}) {
        if (!track->sound) continue;
        track->sound->SetVolume(level);
        track->sound->Resume();
    }
}

void EngineSounds::SetBgmSpeed(float factor) {
    if (m_current.sound) m_current.sound->SetSpeed(factor);
    if (m_fading.sound) m_fading.sound->SetSpeed(factor);
    for (Track& queued : m_queue)
        if (queued.sound) queued.sound->SetSpeed(factor);
}

void EngineSounds::ResetForRun() {
    StopAllMusic();
    m_bgmName.clear();
    m_fadeStart = 0;
    m_continues = 0;
    m_somEnd = 0;
    m_somActive = 0;
    m_somValue = 0;
}

void EngineSounds::StopAllMusic() {
    for (Track* track : {&m_current, &m_fading}) {
        if (!track->sound) continue;
        track->sound->Stop();
        // These objects are deleted here directly, not through the deferred queue.
        delete track->sound;
        *track = Track{};
    }
    for (Track& queued : m_queue) delete queued.sound;
    m_queue.clear();
}

// ---- System music ----

int EngineSounds::PlaySystemBgm(std::u16string_view name) {
    CriticalSectionLock lock(m_sharedLock);
    // A system track already playing is kept, and the new request fails with 0.
    if (name.empty() || m_systemBgm) return 0;
    auto* music = new BgmSound(0, 0, BgmSound::kKindMusic);
    // The name selects two files: the loop with "_loop" appended and the intro with "_int"
    // appended.
    const std::u16string loop = std::u16string(name) + u"_loop";
    const std::u16string intro = std::u16string(name) + u"_int";
    if (!music->Load(loop.c_str(), intro.c_str(), 1)) {
        delete music;
        return 0;
    }
    music->SetSpeed(1.0f);
    music->SetVolume(MenuLib().getMasterVolume(kMusicKind));
    music->SetMute(MenuLib().getMute());
    music->Play(0);
    m_systemBgm = music;
    return 1;
}

int EngineSounds::StopSystemBgm() {
    CriticalSectionLock lock(m_sharedLock);
    if (!m_systemBgm) return 0;
    m_systemBgm->Stop();
    delete m_systemBgm;
    m_systemBgm = nullptr;
    return 1;
}

int EngineSounds::PauseBgm() {
    CriticalSectionLock lock(m_sharedLock);
    return m_systemBgm ? (m_systemBgm->Pause(), 1) : 0;
}

int EngineSounds::ResumeBgm() {
    CriticalSectionLock lock(m_sharedLock);
    return m_systemBgm ? (m_systemBgm->Resume(), 1) : 0;
}

int EngineSounds::SetSystemBgmFade(float level) {
    CriticalSectionLock lock(m_sharedLock);
    return m_systemBgm ? (m_systemBgm->SetVolumeOffset(level), 1) : 0;
}

// ---- System sound effects ----

void EngineSounds::PlaySystemSe(int kind) {
    // Kinds outside 0..6, or any kind at all when no host lookup is set, play nothing.
    if (kind < 0 || kind >= kSystemSeKinds || !m_host.seFile) return;
    const std::u16string file = m_host.seFile(kind);
    if (file.empty()) return;
    PlaySe(file.c_str());
}

void EngineSounds::PlaySe(const char16_t* file) {
    CriticalSectionLock lock(m_sharedLock);
    if (!file || !*file) return;
    // The first free channel takes the effect. When all eight are busy, the effect is not played.
    for (BgmSound*& channel : m_se) {
        if (channel) continue;
        auto* effect = new BgmSound(0, 0, BgmSound::kKindEffect);
        if (!effect->Load(file, nullptr, 0)) {
            // A file that does not load: the next free channel tries it again.
            delete effect;
            continue;
        }
        effect->SetVolume(MenuLib().getMasterVolume(kEffectKind));
        effect->SetSpeed(1.0f);
        effect->Play(0);
        channel = effect;
        return;
    }
}

void EngineSounds::ReleaseFinishedSe() {
    CriticalSectionLock lock(m_sharedLock);
    for (BgmSound*& channel : m_se) {
        // Only finished channels are freed, and each freed slot becomes available to PlaySe again.
        if (!channel || !channel->IsFinished()) continue;
        DeferredDelete(channel);
        channel = nullptr;
    }
}

void EngineSounds::PauseSe() {
    CriticalSectionLock lock(m_sharedLock);
    for (BgmSound* channel : m_se)
        if (channel) channel->Pause();
}

void EngineSounds::ResumeSe() {
    CriticalSectionLock lock(m_sharedLock);
    for (BgmSound* channel : m_se)
        if (channel) channel->Resume();
}

void EngineSounds::StopEverything() {
    CriticalSectionLock lock(m_sharedLock);
    // Everything here is stopped and deleted on the spot, not deferred.
    StopAllMusic();
    StopSystemBgm();
    for (BgmSound*& channel : m_se) {
        if (!channel) continue;
        channel->Stop();
        delete channel;
        channel = nullptr;
    }
}

// ---- Motion cue ----

int EngineSounds::SomMove(int value, uint32_t endFrame) {
    m_somEnd = endFrame;
    m_somActive = 1;
    m_somValue = value;
    return MenuLib().somMove(value);
}

void EngineSounds::SomStop() {
    m_somEnd = 0;
    m_somActive = 0;
    m_somValue = 0;
    MenuLib().somStop();
}

void EngineSounds::SomCheckEnd(uint32_t t) {
    // The end is only checked while the menu library's cue flag is 1.
    if (MenuLib().getSomFlag() == 1 && m_somActive && m_somEnd <= t) SomStop();
}

void EngineSounds::SomPause() {
    // The pause holds the device still; the cue itself is kept for the resume.
    if (m_somActive) MenuLib().somStop();
}

void EngineSounds::SomResume() {
    // The stored value restarts the same cue that SomPause stopped.
    if (m_somActive) MenuLib().somMove(m_somValue);
}

}  // namespace FILM
