#pragma once
// The voices attached to a picture or movie: up to ten entries, filled from the
// first slot, one per voice key. Pictures also keep the mouth frames of a key in
// its entry and cycle them while the voice sounds. The voices themselves are not
// owned here.

#include <cstdint>
#include <memory>
#include <string>

#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"

namespace FILM {
class objectBase;
}

namespace FILMOBJ {

class VoiceSound;

// Mouth frames A, B and C of one voice key, and the mouth region on the picture
// (x and y of the first opaque pixel of frame A; 0 until scanned).
struct MouthPart {
    IFaceHolder<IFBuffer> frames[3];
    int x = 0, y = 0, width = 0, height = 0;
};

struct VoiceEntry {
    VoiceSound* voice = nullptr;
    std::u16string key;
    uint32_t startFrame = 0;
    MouthPart* part = nullptr;
    int counter = 0;
    int shown = 0;
};

class VoiceSlots {
public:
    static constexpr int kMaxVoices = 10;

    // The entry of this key gets the voice and start frame; otherwise, with a
    // voice, the first free slot gets a new entry (*created set). Null when nothing
    // was stored.
    VoiceEntry* Attach(VoiceSound* voice, const char16_t* key, uint32_t startFrame, bool* created);
    // For each entry with a voice: the target loads the key's mouth frames and
    // takes the voice; the voice's owner becomes the target's name.
    void CopyTo(FILM::objectBase* target, const char16_t* targetName) const;
    void Clear();

    template <class F>
    void ForEach(F call) {
        for (auto& e : m_entries)
            if (e) call(*e);
    }
    int Count() const;
    const VoiceEntry* Get(int i) const { return m_entries[i].get(); }

private:
    std::unique_ptr<VoiceEntry> m_entries[kMaxVoices];
};

}  // namespace FILMOBJ
