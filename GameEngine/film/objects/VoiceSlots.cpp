/*
 * Keeps up to ten voice entries by key. Attach updates the entry of a key or fills the first free
 * slot. CopyTo hands each voiced entry to another object. Clear frees the entries but leaves the
 * voices themselves alone.
 */
#include "GameEngine/film/objects/VoiceSlots.h"

#include "GameEngine/film/objects/ObjectBase.h"
#include "GameEngine/film/objects/VoiceSound.h"

namespace FILMOBJ {

VoiceEntry* VoiceSlots::Attach(VoiceSound* voice, const char16_t* key, uint32_t startFrame, bool* created) {
    *created = false;
    const std::u16string k = key ? key : u"";
    for (auto& e : m_entries) {
        // A matching key takes the new voice and start frame, even when the voice is null.
        if (e && e->key == k) {
            e->voice = voice;
            e->startFrame = startFrame;
            return e.get();
        }
        if (!e) {
            // A free slot is filled only when there is a voice to store.
            if (!voice) return nullptr;
            e = std::make_unique<VoiceEntry>();
            e->voice = voice;
            e->key = k;
            e->startFrame = startFrame;
            *created = true;
            return e.get();
        }
    }
    // All ten slots are taken and none has this key.
    return nullptr;
}

void VoiceSlots::CopyTo(FILM::objectBase* target, const char16_t* targetName) const {
    for (const auto& e : m_entries) {
        if (!e || !e->voice) continue;
        target->SelectVoice(e->key.c_str());
        target->AttachVoice(e->voice, e->key.c_str(), e->startFrame);
        e->voice->SetOwnerName(targetName);
    }
}

void VoiceSlots::Clear() {
    for (auto& e : m_entries) e.reset();
}

int VoiceSlots::Count() const {
    int n = 0;
    for (const auto& e : m_entries) n += e ? 1 : 0;
    return n;
}

}  // namespace FILMOBJ
