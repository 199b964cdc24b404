#pragma once
// Music (a main part that loops, with an optional intro played once) and sound
// effects of the script engine.

#include "GameEngine/film/objects/SoundObject.h"

namespace FILMOBJ {

class BgmSound : public SoundObject {
public:
    // Kinds: music decoded from file readers (traced as "BGM"), effects from
    // streamed files ("SE").
    static constexpr int kKindEffect = 0;
    static constexpr int kKindMusic = 1;

    BgmSound(uint32_t startFrame, uint32_t endFrame, int kind);

    // Opens mainName + ".ogg" with the optional introName + ".ogg" before it; loop
    // non-zero repeats the main part for ever.
    bool Load(const char16_t* mainName, const char16_t* introName, int loop);
    void SetEnd(uint32_t frame) { m_endFrame = frame; }
    // True (and stopped) once the player ran out of data.
    bool IsFinished();
    int GetKind() const { return m_kind; }

protected:
    void TraceErase(uint32_t frame) override;

private:
    const int m_kind;
};

}  // namespace FILMOBJ
