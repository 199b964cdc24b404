#pragma once
// The sounds the engine object owns besides those of the script layers: the
// story music that plays across scripts (a new track fades the old one out over
// 48 frames), the system music of the title and the menus, eight channels of
// system sound effects, and the motion device's cue. Story music, effects and
// the cue run on the engine thread; the system music on whichever thread runs
// the title side or the in-game menus (never both at once).

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "GameEngine/film/engine/EngineParts.h"
#include "platform/core/Sync.h"

namespace FILMOBJ {
class BgmSound;
}

namespace FILM {

class EngineSounds;
// The engine's one set of sounds.
EngineSounds& EngineSoundsInstance();

class EngineSounds final : public IEngineSounds {
public:
    static constexpr int kSeChannels = 8;
    static constexpr uint32_t kBgmFadeFrames = 48;

    // What the sounds need of the engine: the file of a system sound-effect kind
    // (empty for kinds without one) and the play speed factor.
    struct Host {
        std::function<std::u16string(int kind)> seFile;
        std::function<float()> speedFactor;
    };

    EngineSounds() = default;
    ~EngineSounds() override;
    void SetHost(Host host) { m_host = std::move(host); }

    // ---- Story music (engine thread) ----
    // A music request of a script: the object is made and loaded for its frames.
    int QueueBgm(std::u16string_view name, float volumeOffset, FILMOBJ::BgmSound* sound);
    int StartQueuedBgm(uint32_t t);
    void SetBgmContinues(std::u16string_view name);
    int StopBgmNow(uint32_t t, int fade);
    int CheckBgmEndAt(uint32_t t, int fromScriptEnd);
    const std::u16string& GetBgmName() const { return m_bgmName; }
    FILMOBJ::BgmSound* GetCurrentTrack() const { return m_current.sound; }
    FILMOBJ::BgmSound* GetFadingTrack() const { return m_fading.sound; }
    size_t GetQueuedCount() const { return m_queue.size(); }

    // ---- System music (title side and menus) ----
    int PlaySystemBgm(std::u16string_view name);
    int StopSystemBgm();
    int PauseBgm();
    int ResumeBgm();
    int SetSystemBgmFade(float level);
    FILMOBJ::BgmSound* GetSystemBgm() const { return m_systemBgm; }

    // ---- System sound effects ----
    FILMOBJ::BgmSound* GetSeChannel(int i) const { return m_se[i]; }
    void PauseSe();
    void ResumeSe();

    // ---- Motion cue ----
    int SomMove(int value, uint32_t endFrame);
    void SetSomActive(int on) { m_somActive = on; }
    int IsSomActive() const { return m_somActive; }

    // ---- The engine's seam ----
    void PlaySystemSe(int kind) override;
    void PlaySe(const char16_t* file) override;
    void SetBgmVolume(float volume) override;
    void SetMute(int mute) override;
    void PauseMusic(uint32_t t) override;
    void ResumeMusic() override;
    void SetBgmSpeed(float factor) override;
    void FadeBgmStep(uint32_t t) override;
    void CheckBgmEnd(uint32_t t, int scriptEnd) override { CheckBgmEndAt(t, scriptEnd); }
    void ClearBgmName() override { m_bgmName.clear(); }
    void StopBgm(uint32_t t, bool fade) override { StopBgmNow(t, fade ? 1 : 0); }
    void SomPause() override;
    void SomResume() override;
    void SomStop() override;
    void SomCheckEnd(uint32_t t) override;
    void ReleaseFinishedSe() override;
    void ResetForRun() override;
    void StopAllMusic() override;
    // Engine exit: every effect channel and the system music go at once.
    void StopEverything();

private:
    struct Track {
        FILMOBJ::BgmSound* sound = nullptr;
        float volumeOffset = 0.0f;
    };
    // Deletes on the deferred-release thread (the menu library's display flag,
    // which would ask for deletion on the spot, is never set on this platform).
    static void DeferredDelete(FILMOBJ::BgmSound* sound);
    static void StopAndDelete(Track& track);
    float Speed() const { return m_host.speedFactor ? m_host.speedFactor() : 1.0f; }

    Host m_host;
    // The effect channels and the system music are also paused and resumed by
    // the main thread around a display switch while the engine thread may free
    // finished effects: both sides go through this lock.
    CriticalSection m_sharedLock;
    std::u16string m_bgmName;
    uint32_t m_fadeStart = 0;
    Track m_fading;
    Track m_current;
    int m_continues = 0;
    std::deque<Track> m_queue;
    FILMOBJ::BgmSound* m_se[kSeChannels] = {};
    FILMOBJ::BgmSound* m_systemBgm = nullptr;
    uint32_t m_somEnd = 0;
    int m_somActive = 0;
    int m_somValue = 0;
};

}  // namespace FILM
