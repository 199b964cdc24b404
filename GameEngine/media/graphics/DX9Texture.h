/*
 * Holds a one-level device texture sized from a requested width and height, with an optional frame
 * buffer source. Create or CreateFromFrameBuffer set format and size and can make the texture.
 * Invalidate drops only the device texture, and Restore rebuilds it and refills it from the
 * source. Each Lock must be paired with Unlock.
 */
#pragma once
// A one-level texture that sprites draw with; optionally filled from a frame
// buffer that it keeps as its source (refilled after a device reset).

#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class DX9Texture final : public InterfaceBase<ITexture> {
public:
    DX9Texture() = default;

    float GetU(float x) override;
    float GetV(float y) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t Create(int32_t width, int32_t height, int32_t pixelFormatId, int32_t createNow) override;
    int32_t CreateFromFrameBuffer(IFBuffer* fb, int32_t ignored) override;
    int32_t Invalidate() override;
    int32_t Restore() override;
    int32_t Update(GfxRect* region) override;
    int32_t Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch) override;
    int32_t Unlock() override;
    IGfxTexture* GetD3DTexture() override;

protected:
    ~DX9Texture() override;

private:
    bool SetSize(int32_t width, int32_t height);
    bool CreateD3DTexture();
    IFaceHolder<IGfxSurface> Level();

    // Set only between a successful Lock and Unlock; dropping the texture clears it.
    bool m_locked = false;
    IFaceHolder<IGfxTexture> m_texture;
    // Source picture; its presence is what lets Restore rebuild.
    IFaceHolder<IFBuffer> m_source;
    GfxFormat m_format = kGfxFmtUnknown;
    int32_t m_width = -1, m_height = -1;
    // Driver-reported size, -1 until SetSize succeeds.
    int32_t m_allocWidth = -1, m_allocHeight = -1;
    // Requested pixels with inclusive corners, empty until a texture is made.
    GfxRect m_content{0, 0, -1, -1};
};
