// Render textures.

#include "GameEngine/media/graphics/DX9RenderTexture.h"

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/TextureCaps.h"

// Drops the device texture and its surface through Invalidate.
DX9RenderTexture::~DX9RenderTexture() { Invalidate(); }

// Texture coordinates divide by the allocated size, not the requested one. With an allocated width
// of 128, GetU(100) gives 0.78125. Without a device texture the result is 0.
float DX9RenderTexture::GetU(float x) { return m_texture ? x / float(m_allocWidth) : 0.0f; }
float DX9RenderTexture::GetV(float y) { return m_texture ? y / float(m_allocHeight) : 0.0f; }
// Sizes report the allocated texture, or -1 while none exists.
int32_t DX9RenderTexture::GetWidth() { return m_texture ? m_allocWidth : -1; }
int32_t DX9RenderTexture::GetHeight() { return m_texture ? m_allocHeight : -1; }

// Records the requested size, then rounds each side up through NextPow2AtLeast2 when the caps
// allow only powers of two. A rounded side beyond the caps' maximum is refused, and the allocated
// size changes only on success.
bool DX9RenderTexture::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    const TextureCaps& caps = GetTextureCaps();
    m_width = width, m_height = height;
    uint32_t w = uint32_t(width), h = uint32_t(height);
    if (caps.pow2Only) w = NextPow2AtLeast2(w), h = NextPow2AtLeast2(h);
    if (w > caps.maxWidth || h > caps.maxHeight) return false;
    m_allocWidth = int32_t(w), m_allocHeight = int32_t(h);
    return true;
}

// Needs a size from SetSize first. The texture is a render target in the display format and the
// default pool, so a device reset loses it and Restore must make it again. A driver that hands
// back another format is refused, and the allocated size is taken from the driver's level
// description. Level 0's surface is kept for GetD3DSurface.
bool DX9RenderTexture::CreateD3DTexture() {
    Invalidate();
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device || m_allocWidth <= 0) return false;
    GfxFormat format = DX9GraphicBase::GetDisplayFormat();
    IGfxTexture* tex = nullptr;
    if (GfxFailed(device->CreateTexture(uint32_t(m_allocWidth), uint32_t(m_allocHeight), 1, kGfxUsageRenderTarget,
                                        format, kGfxPoolDefault, &tex)))
        return false;
    m_texture.Attach(tex);
    GfxSurfaceDesc desc;
    if (GfxFailed(tex->GetLevelDesc(0, &desc)) || desc.format != format) {
        Invalidate();
        return false;
    }
    m_allocWidth = int32_t(desc.width), m_allocHeight = int32_t(desc.height);
    if (GfxFailed(tex->GetSurfaceLevel(0, m_surface.Address()))) {
        Invalidate();
        return false;
    }
    return true;
}

int32_t DX9RenderTexture::Create(int32_t width, int32_t height, int32_t createNow) {
    Invalidate();  // never the old texture under the new size
    if (!SetSize(width, height)) return 0;
    // With createNow zero only the size is stored, and Restore makes the device texture later.
    return createNow ? (CreateD3DTexture() ? 1 : 0) : 1;
}

int32_t DX9RenderTexture::Invalidate() {
    m_surface.Reset();
    m_texture.Reset();
    return 1;
}

int32_t DX9RenderTexture::Restore() {
    // Rebuilds only a texture dropped by Invalidate; a texture that still exists yields 0.
    if (m_texture) return 0;
    return CreateD3DTexture() ? 1 : 0;
}

IGfxTexture* DX9RenderTexture::GetD3DTexture() {
    if (!m_texture) return nullptr;
    // Adds a reference for the caller, who must release it.
    m_texture->AddRef();
    return m_texture.Get();
}

IGfxSurface* DX9RenderTexture::GetD3DSurface() {
    if (!m_surface) return nullptr;
    m_surface->AddRef();
    return m_surface.Get();
}
