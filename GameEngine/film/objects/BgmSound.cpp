/*
 * Music and sound-effect objects built on SoundObject. Load picks a decoder by kind and passes
 * both paths to LoadCodec. IsFinished polls the player under m_lock and stops the object once the
 * player has run out of data.
 */
#include "GameEngine/film/objects/BgmSound.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/media/sound/IntroLoopCodec.h"

namespace FILMOBJ {
namespace {
constexpr int32_t kMusicVolumeFactor = 175;
}

BgmSound::BgmSound(uint32_t startFrame, uint32_t endFrame, int kind)
    : SoundObject(startFrame, endFrame, kMusicVolumeFactor), m_kind(kind) {}

bool BgmSound::Load(const char16_t* mainName, const char16_t* introName, int loop) {
    CriticalSectionLock lock(m_lock);
    std::u16string mainPath, introPath;
    if (m_loaded) {
        FILM::LogOpenFailure(u"");
        return false;
    }
    if (!MakeSoundPath(mainName, &mainPath) || !MakeSoundPath(introName, &introPath)) {
        FILM::LogOpenFailure(mainName ? std::u16string(mainName) + u".ogg" : std::u16string());
        return false;
    }
    // Music gets a vacmOgg and any other kind an acmOgg; LoadCodec receives either one as an
    // IBGMACM.
    IBGMACM* codec = m_kind == kKindMusic ? static_cast<IBGMACM*>(new vacmOgg()) : new acmOgg();
    return LoadCodec(codec, false, mainPath, introPath, loop);
}

bool BgmSound::IsFinished() {
    // The playing check takes no lock. Only the player query is locked, and Stop is called after
    // that lock is released.
    if (!m_playing) return false;
    bool ended;
    {
        CriticalSectionLock lock(m_lock);
        ended = m_player->IsFinished();
    }
    if (!ended) return false;
    Stop();
    return true;
}

void BgmSound::TraceErase(uint32_t frame) {
    FILM::TraceLine(Format(u"%d:Erase_%s\n", frame, m_kind == kKindMusic ? u"BGM" : u"SE"));
}

}  // namespace FILMOBJ
