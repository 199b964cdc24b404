#pragma once
// FILMOBJ::Movie: a WMV movie inside a script layer. A movie loader decodes the
// file on its own thread; once per drawn frame the object uploads the sample that
// belongs to the layer's current frame into a texture, or, where the device can
// convert YUV video only through a surface, into a YUV surface stretched onto a
// render texture. Keeps up to ten attached voices and hands them on at its end.

#include <memory>

#include "GameEngine/film/objects/ObjectBase.h"
#include "GameEngine/film/objects/VoiceSlots.h"
#include "GameEngine/media/movie/wmvLoader.h"
#include "common/GraphicResources.h"

namespace FILMOBJ {

class Movie : public FILM::objectBase {
public:
    Movie(uint32_t startFrame, float speedFactor, uint32_t endFrame);

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override { return 1; }
    bool IsActive(uint32_t frame) override;
    // At the end frame the loader is stopped.
    bool IsFinished(uint32_t frame) override;
    bool Pause(uint32_t frame) override;
    bool Resume(uint32_t frame) override;
    // Opens name + ".wmv"; the size must be set before.
    bool LoadFile(const char16_t* name) override;
    void Seek(uint64_t frame) override;
    void AttachVoice(VoiceSound* voice, const char16_t* key, uint32_t startFrame) override;
    void CopyVoicesTo(FILM::objectBase* target, const char16_t* targetName) override;

    // Observers.
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    bool IsPausedFlag() const { return m_paused; }
    bool IsFrameReady() const { return m_frameReady != 0; }
    bool UsesSurfacePath() const { return m_surfacePath != 0; }
    const VoiceSlots& GetVoices() const { return m_voices; }
    wmvLoader* GetLoader() const { return m_loader.get(); }

    static constexpr size_t kMaxPath = 127;

protected:
    ~Movie() override;
    // The loader of a movie file (tests observe theirs).
    virtual std::unique_ptr<wmvLoader> NewLoader(const std::u16string& path, uint32_t videoFormat) {
        return std::make_unique<wmvLoader>(path, videoFormat);
    }

private:
    bool CreateTargets();
    void Upload(bool ok);
    void LogLoadImageFailure();

    bool m_loaded = false;
    VoiceSlots m_voices;
    int m_surfacePath = 0;
    int m_yuvTexture = 0;
    std::unique_ptr<wmvLoader> m_loader;
    IFaceHolder<ITexture> m_texture;
    IFaceHolder<IRenderTexture> m_renderTexture;
    IFaceHolder<ISurface> m_surface;
    IFaceHolder<ISprite> m_sprite;
    bool m_paused = false;
    bool m_playing = false;
    int m_frameReady = 0;
    int m_targetsCreated = 0;
    GfxFormat m_videoFormat = kGfxFmtUnknown;
    std::u16string m_path;
};

}  // namespace FILMOBJ
