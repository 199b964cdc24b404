// Textures.

#include "GameEngine/media/graphics/DX9Texture.h"

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/PixelRegions.h"
#include "GameEngine/media/graphics/TextureCaps.h"

DX9Texture::~DX9Texture() {
    m_texture.Reset();
    m_source.Reset();
}

// Coordinates divide by the allocated size, which may exceed the requested one. With an allocated
// width of 8 for a 7-pixel YUV picture, GetU(7) gives 0.875.
float DX9Texture::GetU(float x) { return m_texture ? x / float(m_allocWidth) : 0.0f; }
float DX9Texture::GetV(float y) { return m_texture ? y / float(m_allocHeight) : 0.0f; }
int32_t DX9Texture::GetWidth() { return m_texture ? m_allocWidth : -1; }
int32_t DX9Texture::GetHeight() { return m_texture ? m_allocHeight : -1; }

// Unlike the surface, there is no power-of-two padding. YUV widths round up to even, and the
// result must fit the texture caps, or the call fails with the allocated size unchanged.
bool DX9Texture::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    int32_t bpp = 0;
    bool yuv = false;
    GetFormatPixelInfo(m_format, &bpp, &yuv);
    m_width = width, m_height = height;
    int64_t allocW = yuv ? (int64_t(width) + 1) & ~int64_t(1) : width;
    const TextureCaps& caps = GetTextureCaps();
    if (allocW > int64_t(caps.maxWidth) || height > int64_t(caps.maxHeight)) return false;
    m_allocWidth = int32_t(allocW), m_allocHeight = height;
    return true;
}

// When the caps report dynamic textures, the texture is dynamic in the default pool, which a
// device reset loses; otherwise it goes in the managed pool. The allocated size is then taken from
// the driver, and a format other than the one asked for is refused.
bool DX9Texture::CreateD3DTexture() {
    m_texture.Reset();
    m_locked = false;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device || m_allocWidth <= 0 || m_allocHeight <= 0) return false;
    bool dynamic = GetTextureCaps().dynamic;
    IGfxTexture* tex = nullptr;
    if (GfxFailed(device->CreateTexture(uint32_t(m_allocWidth), uint32_t(m_allocHeight), 1,
                                        dynamic ? kGfxUsageDynamic : 0, m_format,
                                        dynamic ? kGfxPoolDefault : kGfxPoolManaged, &tex)))
        return false;
    m_texture.Attach(tex);
    GfxSurfaceDesc desc;
    if (GfxFailed(tex->GetLevelDesc(0, &desc)) || desc.format != m_format) {
        m_texture.Reset();
        return false;
    }
    m_allocWidth = int32_t(desc.width), m_allocHeight = int32_t(desc.height);
    m_content = GfxRect{0, 0, m_width - 1, m_height - 1};
    return true;
}

// Returns an empty holder when there is no texture or the level cannot be had. The holder's
// reference ends with it, so callers use it within one expression.
IFaceHolder<IGfxSurface> DX9Texture::Level() {
    IFaceHolder<IGfxSurface> level;
    if (m_texture) m_texture->GetSurfaceLevel(0, level.Address());
    return level;
}

// Every creation starts by dropping the Direct3D texture, so a creation that
// fails leaves none behind (never the old storage under the new format or
// size), nor a source to restore it from.
int32_t DX9Texture::Create(int32_t width, int32_t height, int32_t pixelFormatId, int32_t createNow) {
    Invalidate();
    m_source.Reset();
    // Format first, since SetSize pads the width by it.
    if (!MapPixelFormatId(pixelFormatId, &m_format)) return 0;
    if (!SetSize(width, height)) return 0;
    return createNow ? (CreateD3DTexture() ? 1 : 0) : 1;
}

int32_t DX9Texture::CreateFromFrameBuffer(IFBuffer* fb, int32_t) {
    Invalidate();
    // A null buffer is refused before anything of it is used.
    if (!fb || !MapPixelFormatId(fb->GetFormat(), &m_format)) {
        m_source.Reset();
        return 0;
    }
    // Kept as the source so Restore can refill the texture; it is dropped again on any failure
    // below.
    m_source.Assign(fb);
    if (!SetSize(fb->GetWidth(), fb->GetHeight()) || !CreateD3DTexture()) {
        m_source.Reset();
        return 0;
    }
    // A null region is passed, and the upload result is not checked.
    Update(nullptr);
    return 1;
}

int32_t DX9Texture::Invalidate() {
    m_texture.Reset();
    m_locked = false;
    return 1;
}

int32_t DX9Texture::Restore() {
    // An existing texture counts as restored and yields 1; without a source nothing can be
    // rebuilt.
    if (m_texture) return 1;
    if (!m_source) return 0;
    if (!CreateD3DTexture()) return 0;
    Update(nullptr);
    return 1;
}

int32_t DX9Texture::Update(GfxRect* region) {
    if (!m_source || !m_texture) return 0;
    return UploadRegion(Level().Get(), m_source.Get(), m_format, region, m_content) ? 1 : 0;
}

int32_t DX9Texture::Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch) {
    if (m_locked || !m_texture) return 0;
    // Locks level 0 through a temporary surface, and only one lock is open at a time.
    if (!LockRegion(Level().Get(), m_format, m_allocWidth, m_allocHeight, region, bits, rowBytes, rows, pitch))
        return 0;
    m_locked = true;
    return 1;
}

int32_t DX9Texture::Unlock() {
    if (!m_locked || !m_texture) return 0;
    // Unlocks level 0 through the texture itself rather than through the surface Lock used.
    if (GfxFailed(m_texture->UnlockRect(0))) return 0;
    m_locked = false;
    return 1;
}

// The caller gets its own reference and must release it.
IGfxTexture* DX9Texture::GetD3DTexture() {
    if (!m_texture) return nullptr;
    m_texture->AddRef();
    return m_texture.Get();
}
