/*
 * Loads a voice's Ogg file into a player that tracks levels, with no intro part. Reports the
 * recorded mouth level under the lock. A male voice starts only while the menu library's
 * male-voice setting is on.
 */
#include "GameEngine/film/objects/VoiceSound.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/media/sound/IntroLoopCodec.h"

namespace FILMOBJ {
namespace {
constexpr int32_t kVoiceVolumeFactor = 150;
}

VoiceSound::VoiceSound(uint32_t startFrame, uint32_t endFrame, int male)
    : SoundObject(startFrame, endFrame, kVoiceVolumeFactor), m_male(male) {}

bool VoiceSound::Load(const char16_t* name, int loop) {
    CriticalSectionLock lock(m_lock);
    // A second load is refused and logged with an empty name.
    if (m_loaded) {
        FILM::LogOpenFailure(u"");
        return false;
    }
    // MakeSoundPath fails only for a non-empty name, so name is never null here.
    if (!MakeSoundPath(name, &m_path)) {
        FILM::LogOpenFailure(std::u16string(name) + u".ogg");
        return false;
    }
    return LoadCodec(new acmOgg(), true, m_path, u"", loop);
}

uint32_t VoiceSound::GetLevelAt(int64_t mediaTime) {
    CriticalSectionLock lock(m_lock);
    return m_player ? m_player->GetLevelAt(mediaTime) : 0;
}

bool VoiceSound::MayStart() { return !m_male || FILM::MenuMenVoice() != 0; }

void VoiceSound::TraceErase(uint32_t frame) { FILM::TraceLine(Format(u"%d:Erase_Voice\n", frame)); }

}  // namespace FILMOBJ
