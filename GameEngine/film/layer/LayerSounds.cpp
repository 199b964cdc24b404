// The sounds a script layer owns: the voices of "[PlayVoice]", tied to the
// picture or movie that started last so that it can move a mouth, eight
// sound-effect channels for "[PlaySe]" and the ending-music channel of
// "[EndBGM]". Released sounds go to the deferred-release thread; the layer
// forgets them at once.

#include "GameEngine/film/layer/BaseLayer.h"
#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/media/sound/DX8WaveBase.h"

namespace FILMOBJ {

namespace {
// Kinds of the menu library's master volume.
constexpr int kVolumeVoice = 0;
constexpr int kVolumeEffect = 1;
}  // namespace

void BaseLayer::DiscardSound(FILM::deletableObj* sound) {
    if (sound) FILM::objDelete::Instance().PostDelete(sound);
}

VoiceSound* BaseLayer::GetVoice(size_t index) const {
    if (index >= m_voices.size()) return nullptr;
    auto it = m_voices.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return *it;
}

BgmSound* BaseLayer::GetChannel(int channel) const {
    return channel >= 0 && channel <= kEndMusicChannel ? m_channels[size_t(channel)] : nullptr;
}

// ---- Voices ----

void BaseLayer::TieVoice(VoiceSound* voice, uint32_t frame) {
    FILM::objectBase* owner = m_objects.Find(m_currentObject.c_str());
    if (!owner) return;
    owner->AttachVoice(voice, voice->GetKey(), frame);
    voice->SetOwnerName(m_currentObject.c_str());
    voice->SetAttached(1);
}

void BaseLayer::DetachVoice(VoiceSound* voice) {
    const std::u16string owner = voice->GetOwnerName();
    if (owner.empty()) return;
    if (FILM::objectBase* object = m_objects.Find(owner.c_str())) object->AttachVoice(nullptr, voice->GetKey(), 0);
}

int BaseLayer::UpdateVoices(uint32_t t) {
    for (VoiceSound* voice : m_voices) {
        voice->SetVolume(FILM::MenuMasterVolume(kVolumeVoice));
        voice->SetSpeed(m_speed);
        if (voice->Play(t))
            TieVoice(voice, t);
        else if (voice->NeedsOwner())
            TieVoice(voice, voice->GetStartFrame());
    }
    return 1;
}

int BaseLayer::EraseFinishedVoice(uint32_t t) {
    for (auto it = m_voices.begin(); it != m_voices.end(); ++it) {
        VoiceSound* voice = *it;
        if (!voice->CheckErase(t)) continue;
        voice->Stop();
        DetachVoice(voice);
        m_voices.erase(it);
        DiscardSound(voice);
        return 1;
    }
    return 0;
}

void BaseLayer::ReleaseVoices() {
    for (VoiceSound* voice : m_voices) {
        DetachVoice(voice);
        DiscardSound(voice);
    }
    m_voices.clear();
}

void BaseLayer::DeleteVoices() {
    // Detached first all the same: a picture that kept the pointer would read
    // the deleted voice when it next moves a mouth.
    for (VoiceSound* voice : m_voices) {
        DetachVoice(voice);
        delete voice;
    }
    m_voices.clear();
}

int BaseLayer::PauseVoices(uint32_t t) {
    for (VoiceSound* voice : m_voices) voice->PauseAt(t);
    return 1;
}

int BaseLayer::ResumeVoices() {
    for (VoiceSound* voice : m_voices) voice->Resume();
    return 1;
}

int BaseLayer::SetVoiceSpeed(float factor) {
    for (VoiceSound* voice : m_voices) voice->SetSpeed(factor);
    return 1;
}

int BaseLayer::SeekVoices(uint32_t t, int flag) {
    for (VoiceSound* voice : m_voices) voice->Seek(t, flag);
    return 1;
}

void BaseLayer::SetVoiceVolume(float volume) {
    for (VoiceSound* voice : m_voices) voice->SetVolume(volume);
}

// ---- Channels ----

void BaseLayer::UpdateSoundChannels(uint32_t t) {
    ForEachChannel([&](BgmSound* sound) {
        sound->SetVolume(FILM::MenuMasterVolume(kVolumeEffect));
        sound->SetSpeed(m_speed);
        sound->Play(t);
    });
}

void BaseLayer::StopSoundChannel(int channel) {
    if (channel < 0) return;
    BgmSound*& slot = m_channels[size_t(channel >= kEndMusicChannel ? kEndMusicChannel : channel)];
    if (!slot) return;
    BgmSound* sound = std::exchange(slot, nullptr);
    sound->Stop();
    DiscardSound(sound);
}

void BaseLayer::ReleaseFinishedChannels(uint32_t t) {
    for (int c = 0; c <= kEndMusicChannel; ++c) {
        BgmSound* sound = m_channels[size_t(c)];
        // Finished when its end frame has come or its data ran out.
        if (sound && (sound->CheckErase(t) || sound->IsFinished())) StopSoundChannel(c);
    }
}

void BaseLayer::StopAllSoundChannels() {
    for (int c = 0; c <= kEndMusicChannel; ++c) StopSoundChannel(c);
}

void BaseLayer::SetSeVolume(float volume) {
    ForEachChannel([&](BgmSound* sound) { sound->SetVolume(volume); });
}

void BaseLayer::SetMute(int mute) {
    for (VoiceSound* voice : m_voices) voice->SetMute(mute);
    ForEachChannel([&](BgmSound* sound) { sound->SetMute(mute); });
}

void BaseLayer::ReleaseSounds() {
    DeleteVoices();
    StopAllSoundChannels();
}

}  // namespace FILMOBJ
