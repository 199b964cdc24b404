#pragma once
// A render module that shows one picture (PNG, or BMP when the file begins with
// "BM") fitted into the screen: scaled with bilinear filtering to the largest size
// that keeps its shape, centred, with black bars. For the play command and other
// simple screens; the picture survives device resets (managed texture).

#include "common/DXGraphicModule.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class PictureView final : public InterfaceBase<DXGraphicModule> {
public:
    PictureView() = default;

    // Decodes the picture and makes its texture on the graphic base's device.
    bool Load(IFile* file);
    bool IsLoaded() const { return m_texture.Get() != nullptr; }
    // Where the picture lands on the screen (x, y, width, height).
    void GetPlacement(float* x, float* y, float* width, float* height) const;

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

protected:
    ~PictureView() override = default;

private:
    void Layout();

    IFaceHolder<IFBuffer> m_picture;
    IFaceHolder<ITexture> m_texture;
    IFaceHolder<ISprite> m_sprite;
    float m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};
