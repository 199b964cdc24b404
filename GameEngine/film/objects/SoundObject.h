#pragma once
// What the music and voice objects share: a streaming player over an Ogg Vorbis
// codec, a time window on the layer's clock, the user's volume with an offset,
// the play speed (muted above speed 4), the menu library's mute, and a lock that
// serialises every call into the player. Deleted through deletableObj, directly
// or on the deferred release thread.

#include <cstdint>
#include <string>

#include "GameEngine/film/objdelete/DeletableObj.h"
#include "GameEngine/media/sound/AudioCodec.h"
#include "GameEngine/media/sound/DX8WaveBase.h"
#include "common/IFaceHolder.h"
#include "platform/core/Sync.h"

namespace FILMOBJ {

class SoundObject : public FILM::deletableObj {
public:
    ~SoundObject() override;

    // Starts playing now, or as soon as the decoder has opened; false when
    // already playing or not loaded.
    bool Start();
    // Starts once the frame reaches the start frame.
    bool Play(uint32_t frame);
    bool Stop();
    bool Pause();
    bool PauseAt(uint32_t frame);
    bool Resume();
    bool SetSpeed(float factor);
    // level: the menu library's master volume of the kind, -11 (silent) to -1 (full).
    bool SetVolume(float level);
    bool SetVolumeOffset(float decibels);
    // True once the frame reaches the end frame (with a trace line).
    bool CheckErase(uint32_t frame);
    void SetMute(int on);
    // Guarded: only while playing, inside the window, and not into the last 22
    // frames. Unguarded: starts first.
    bool Seek(uint32_t frame, int guarded);

    bool IsLoaded() const { return m_loaded; }
    // The decoder has finished opening (Start needs it).
    bool IsReady();
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    bool IsMuted() const { return m_muted; }
    int32_t GetVolume() const { return m_volume; }
    int32_t GetVolumeOffset() const { return m_volumeOffset; }
    uint32_t GetStartFrame() const { return m_startFrame; }
    uint32_t GetEndFrame() const { return m_endFrame; }
    // The player (tests and the engine's diagnostics).
    DX8WaveBase* GetPlayer() const { return m_player.Get(); }

    // Longest file name including ".ogg", in code units.
    static constexpr size_t kMaxPath = 127;

protected:
    SoundObject(uint32_t startFrame, uint32_t endFrame, int32_t volumeFactor);

    // Whether the sound may start now (voices check the male-voice setting).
    virtual bool MayStart() { return true; }
    // The trace line of CheckErase.
    virtual void TraceErase(uint32_t frame) = 0;

    // Opens codec on (main, intro) and prepares a player over it; logs mainPath on
    // failure. Under the lock.
    bool LoadCodec(IBGMACM* codec, bool trackLevels, const std::u16string& mainPath,
                   const std::u16string& introPath, int loop);

    CriticalSection m_lock;
    bool m_loaded = false;
    IFaceHolder<DX8WaveBase> m_player;
    IFaceHolder<IBGMACM> m_codec;
    bool m_paused = false;
    bool m_playing = false;
    int32_t m_volume = 0;
    int32_t m_volumeOffset = 0;
    uint32_t m_startFrame;
    uint32_t m_endFrame;
    float m_speed = 1.0f;
    int m_fastMute = 0;
    bool m_muted = false;

private:
    const int32_t m_volumeFactor;
};

// name + ".ogg" when it is a usable data name that fits; empty for a null name;
// false when refused.
bool MakeSoundPath(const char16_t* name, std::u16string* out);

}  // namespace FILMOBJ
