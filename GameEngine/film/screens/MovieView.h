#pragma once
// A movie file played over the picture area through a movie loader: the logo
// movie and a moving title background. The owner sets the view time (frames of
// the engine clock) every step; each changed frame is copied once into a YUV
// texture, or through a YUV surface onto a render texture where the device has
// no YUV textures.

#include <cstdint>
#include <memory>
#include <string>

#include "common/DXGraphicModule.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class wmvLoader;

namespace MENU {

class MovieView : public InterfaceBaseNoRef<DXGraphicModule> {
public:
    // The frame copy's size: 800 x 450 with spare rows.
    static constexpr int kFrameWidth = 800;
    static constexpr int kFrameHeight = 452;

    MovieView();
    ~MovieView() override;

    // Opens the movie and starts its loader: loop non-zero repeats without end,
    // 0 plays once. 1 on success.
    int Load(const std::u16string& path, int loop);
    // Stops the loader and releases it and every graphic object; 0 when not loaded.
    int Unload();
    void SetTime(uint32_t frames) { m_viewTime = frames; }
    // 1 once the movie's length in frames is at most `frames`.
    int IsAtEnd(uint32_t frames);
    void ReadClicks();
    int NoClick() const { return m_clickLeft == 0 && m_clickRight == 0 ? 1 : 0; }

    bool IsLoaded() const { return m_loaded != 0; }
    int IsFrameShown() const { return m_frameShown; }
    uint32_t GetViewTime() const { return m_viewTime; }

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

protected:
    void Start() override {}
    void Stop() override {}

private:
    bool MakeDeviceObjects();
    void Layout();

    int m_useYuvSurface = 0;
    int m_yuvTextureSupported = 0;
    IFaceHolder<ITexture> m_texture;
    IFaceHolder<IRenderTexture> m_renderTexture;
    IFaceHolder<ISurface> m_yuvSurface;
    IFaceHolder<ISprite> m_sprite;
    std::unique_ptr<wmvLoader> m_loader;
    int m_loaded = 0;
    float m_yOffset = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    uint32_t m_viewTime = 0;
    int m_clickLeft = 0;
    int m_clickRight = 0;
    int m_frameShown = 0;
    int m_deviceObjectsMade = 0;
    uint32_t m_yuvFormat = 0;
};

}  // namespace MENU
