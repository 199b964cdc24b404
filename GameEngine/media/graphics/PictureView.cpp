// A picture fitted into the screen.

#include "GameEngine/media/graphics/PictureView.h"

#include <algorithm>

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"

// The picture, texture and sprite members change only after every step succeeds, so a failed load
// keeps the previous picture.
bool PictureView::Load(IFile* file) {
    if (!file) return false;
    char magic[2] = {0, 0};
    bool bmp = file->Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
    // Rewinds after the two-byte sniff so that the decoder reads the file from its start.
    if (!file->Seek(0)) return false;
    IFaceHolder<IFBuffer> picture(new FrameBuffer());
    if (!(bmp ? picture->LoadBMP(file) : picture->LoadPNG(file))) return false;
    // An empty picture is refused; Layout divides by its width and height.
    if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return false;
    IFaceHolder<ITexture> texture(new DX9Texture());
    if (!texture->CreateFromFrameBuffer(picture.Get(), 1)) return false;
    IFaceHolder<ISprite> sprite(new DX9Sprite2D());
    if (!sprite->Create(0, 1)) return false;
    m_picture = picture;
    m_texture = texture;
    m_sprite = sprite;
    Layout();
    return true;
}

// Scales by the smaller ratio and centres the result. On a 1920 x 1080 screen, an 800 x 600
// picture has ratios 2.4 and 1.8, so the scale is 1.8, the size 1440 x 1080, and the position x
// 240, y 0.
void PictureView::Layout() {
    if (!m_texture) return;
    float sw = float(DX9GraphicBase::GetScreenWidth()), sh = float(DX9GraphicBase::GetScreenHeight());
    float pw = float(m_picture->GetWidth()), ph = float(m_picture->GetHeight());
    float scale = std::min(sw / pw, sh / ph);
    m_w = pw * scale, m_h = ph * scale;
    m_x = (sw - m_w) / 2, m_y = (sh - m_h) / 2;
    // Pixel centres sit at whole coordinates: the quad starts half a pixel before.
    m_sprite->SetRect(m_x - 0.5f, m_y - 0.5f, m_w, m_h, 1.0f);
    // Texture coordinates end at the texture's U and V for the picture's width and height, so only
    // the picture's own pixels are sampled.
    m_sprite->SetTexRect(0, 0, 0, m_texture->GetU(pw), m_texture->GetV(ph));
}

void PictureView::GetPlacement(float* x, float* y, float* width, float* height) const {
    if (x) *x = m_x;
    if (y) *y = m_y;
    if (width) *width = m_w;
    if (height) *height = m_h;
}

int32_t PictureView::OnLostDevice() {
    // Default-pool storage (dynamic textures) goes before the reset.
    if (m_texture) m_texture->Invalidate();
    return 1;
}

// After a successful restore the layout is recomputed, because the screen size may have changed at
// the reset. A failed restore reports 0.
int32_t PictureView::OnResetDevice(IGfxDevice*) {
    if (!m_texture) return 1;
    if (!m_texture->Restore()) return 0;
    Layout();
    return 1;
}

// With no device or no texture, nothing is drawn and the call still reports success.
int32_t PictureView::Render() {
    IGfxDevice* d = DX9GraphicBase::GetDevice();
    if (!d || !m_texture) return 1;
    IGfxTexture* tex = m_texture->GetD3DTexture();
    if (!tex) return 1;
    // Enables source-alpha blending with linear filtering and clamped edges, modulates stage 0 and
    // turns stage 1 off, so only this texture affects the quad.
    d->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    d->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    d->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
    for (GfxSamplerState s : {kGfxSampMagFilter, kGfxSampMinFilter}) d->SetSamplerState(0, s, kGfxTexfLinear);
    for (GfxSamplerState s : {kGfxSampAddressU, kGfxSampAddressV}) d->SetSamplerState(0, s, kGfxTaddressClamp);
    d->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
    d->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
    d->SetTextureStageState(1, kGfxTssColorOp, kGfxTopDisable);
    d->SetTextureStageState(1, kGfxTssAlphaOp, kGfxTopDisable);
    d->SetTexture(0, tex);
    int32_t ok = m_sprite->Draw();
    // The texture is unbound after drawing so the device no longer refers to it.
    d->SetTexture(0, nullptr);
    tex->Release();
    return ok;
}
