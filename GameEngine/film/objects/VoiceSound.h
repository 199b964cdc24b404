#pragma once
// A voice: a sound that records its loudness while it plays, so that the picture
// or movie it belongs to can move a mouth, and that honours the male-voice setting.

#include <string>

#include "GameEngine/film/objects/SoundObject.h"

namespace FILMOBJ {

class VoiceSound : public SoundObject {
public:
    // male non-zero: plays only while the menu library's male-voice setting is on.
    VoiceSound(uint32_t startFrame, uint32_t endFrame, int male);

    bool Load(const char16_t* name, int loop);
    // The recorded mouth level at that media time (100-ns units); 0 when none.
    uint32_t GetLevelAt(int64_t mediaTime);
    void SetOwnerName(const char16_t* name) { m_ownerName = name ? name : u""; }
    const char16_t* GetOwnerName() const { return m_ownerName.c_str(); }
    // Playing, and not yet attached to a picture or movie.
    bool NeedsOwner() const { return m_playing && !m_attached; }

    void SetAttached(int attached) { m_attached = attached; }
    int GetAttached() const { return m_attached; }
    void SetKey(const char16_t* key) { m_key = key ? key : u""; }
    const char16_t* GetKey() const { return m_key.c_str(); }
    const std::u16string& GetPath() const { return m_path; }
    int IsMale() const { return m_male; }

protected:
    bool MayStart() override;
    void TraceErase(uint32_t frame) override;

private:
    const int m_male;
    int m_attached = 0;
    std::u16string m_ownerName;
    std::u16string m_path;
    std::u16string m_key;
};

}  // namespace FILMOBJ
