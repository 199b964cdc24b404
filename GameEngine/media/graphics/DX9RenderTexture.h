/*
 * Wraps a render-target texture and its level-0 surface. Create stores a size, rounded to powers
 * of two where the caps demand, and can make the texture at once. Invalidate drops the texture
 * before a device reset, and Restore makes it again.
 */
#pragma once
// A texture the device draws into (default pool; its owner draws it again after
// a device reset).

#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class DX9RenderTexture final : public InterfaceBase<IRenderTexture> {
public:
    DX9RenderTexture() = default;

    float GetU(float x) override;
    float GetV(float y) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t Create(int32_t width, int32_t height, int32_t createNow) override;
    int32_t Invalidate() override;
    int32_t Restore() override;
    IGfxTexture* GetD3DTexture() override;
    IGfxSurface* GetD3DSurface() override;

protected:
    ~DX9RenderTexture() override;

private:
    bool SetSize(int32_t width, int32_t height);
    bool CreateD3DTexture();

    IFaceHolder<IGfxTexture> m_texture;
    IFaceHolder<IGfxSurface> m_surface;
    // Requested size, kept as the caller gave it.
    int32_t m_width = -1, m_height = -1;
    // Size of the device texture, -1 until SetSize succeeds.
    int32_t m_allocWidth = -1, m_allocHeight = -1;
};
