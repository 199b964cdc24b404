/*
 * Builds and draws the comment dialog's picture. Update paints a framed panel, with the prompt
 * line and an edit line, into a CPU frame buffer. It then makes a new texture from that buffer and
 * creates the sprite once. Render draws that texture centred on the screen. A device loss and
 * reset only invalidate and restore the current texture. Discard drops all three resources, so the
 * next Update starts from a fresh buffer.
 */
#include "GameEngine/film/screens/CommentPanel.h"

#include <algorithm>

#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/screens/PictureArea.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"

namespace FILM {

namespace {
constexpr int kMargin = 12;
constexpr int kPixelFormatArgb = 0x208888;

void FillRect(uint32_t* bits, int pitch, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) bits[y * pitch + x] = colour;
}
}  // namespace

void CommentPanel::DrawLine(uint32_t* bits, int pitch, int x, int y, int maxChars, const std::u16string& text) {
    if (!m_drawGlyph || maxChars <= 0) return;
    // The end of a long text stays in view, as in an edit box that scrolls.
    const size_t first = text.size() > size_t(maxChars) ? text.size() - size_t(maxChars) : 0;
    // The glyph drawer takes its pitch in bytes, while bits is indexed in 32-bit pixels, hence
    // pitch * 4.
    for (size_t i = first; i < text.size(); ++i, x += m_glyphWidth) m_drawGlyph(bits, x, y, pitch * 4, text[i]);
}

bool CommentPanel::Update(const std::u16string& prompt, const std::u16string& text) {
    // The frame buffer is made once and repainted on each call. A failure here leaves any earlier
    // texture and sprite as they were.
    if (!m_picture) {
        IFaceHolder<IFBuffer> picture(new FrameBuffer());
        if (!picture->Create(kWidth, kHeight, kPixelFormatArgb)) return false;
        m_picture = picture;
    }
    auto* bits = static_cast<uint32_t*>(m_picture->GetBits());
    const int pitch = m_picture->GetPitch() / 4;
    // A pitch narrower than the panel would make the fills below write past each row.
    if (!bits || pitch < kWidth) return false;
    FillRect(bits, pitch, 0, 0, kWidth, kHeight, kFrame);
    FillRect(bits, pitch, 2, 2, kWidth - 2, kHeight - 2, kBackground);
    // With the default 24-pixel glyphs, lineHeight is 24 and editTop is 48. The edit frame spans x
    // 10..750 and y 46..74, and the box inside it spans x 12..748 and y 48..72.
    const int lineHeight = std::max(m_glyphHeight, 8);
    const int editTop = kMargin * 2 + lineHeight;
    FillRect(bits, pitch, kMargin - 2, editTop - 2, kWidth - kMargin + 2, editTop + lineHeight + 2, kFrame);
    FillRect(bits, pitch, kMargin, editTop, kWidth - kMargin, editTop + lineHeight, kEditBox);
    // (760 - 24) / 24 gives 30 characters per line. The max with 1 guards a glyph width of zero.
    const int maxChars = (kWidth - 2 * kMargin) / std::max(m_glyphWidth, 1);
    DrawLine(bits, pitch, kMargin, kMargin, maxChars, prompt);
    DrawLine(bits, pitch, kMargin, editTop, maxChars, text);

    // A new texture is made for every update. It replaces the held one only after it has been
    // created, so a failed update keeps showing the last good picture.
    IFaceHolder<ITexture> texture(new DX9Texture());
    if (!texture->CreateFromFrameBuffer(m_picture.Get(), 1)) return false;
    if (!m_sprite) {
        IFaceHolder<ISprite> sprite(new DX9Sprite2D());
        if (!sprite->Create(1, 1)) return false;
        sprite->SetColor(0xFFFFFFFFu);
        m_sprite = sprite;
    }
    m_texture = texture;
    // The texture coordinates are scaled with the texture's own U and V, which allows for a
    // texture larger than the panel.
    m_sprite->SetTexRect(0, 0, 0, m_texture->GetU(float(kWidth)), m_texture->GetV(float(kHeight)));
    return true;
}

void CommentPanel::Discard() {
    m_sprite.Reset();
    m_texture.Reset();
    m_picture.Reset();
}

void CommentPanel::GetPlacement(float* x, float* y) const {
    *x = float(DX9GraphicBase::GetScreenWidth() / 2 - kWidth / 2);
    *y = float(DX9GraphicBase::GetScreenHeight() / 2 - kHeight / 2);
}

int32_t CommentPanel::OnLostDevice() {
    if (m_texture) m_texture->Invalidate();
    return 1;
}

int32_t CommentPanel::OnResetDevice(IGfxDevice*) {
    if (m_texture) m_texture->Restore();
    return 1;
}

int32_t CommentPanel::Render() {
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device || !m_texture || !m_sprite) return 1;
    IGfxTexture* tex = m_texture->GetD3DTexture();
    if (!tex) return 1;
    MENU::ApplySheetStates(device, tex);
    float x = 0, y = 0;
    GetPlacement(&x, &y);
    // The half-pixel shift lines the texels up with screen pixels under the Direct3D 9
    // rasterisation rules.
    m_sprite->SetRect(x - 0.5f, y - 0.5f, float(kWidth), float(kHeight), 1.0f);
    m_sprite->Draw();
    device->SetTexture(0, nullptr);
    tex->Release();
    return 1;
}

}  // namespace FILM
