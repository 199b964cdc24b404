/*
 * Turns a fade's progress into one vertex colour and shows it on an untextured, screen-sized
 * sprite. Set computes the colour through FadeColour and pushes it to the sprite. Draw draws only
 * while that fade left the sprite visible. Place sizes the quad from the current screen.
 */
#include "GameEngine/film/screens/FadeSprite.h"

#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"

namespace FILM {

uint32_t FadeColour(bool fadeOut, uint32_t elapsed, uint32_t durationMs, bool white, bool* visible, bool* done) {
    const uint32_t base = white ? 0x00FFFFFFu : 0u;
    // A zero duration always lands here, so the division below never sees 0. A finished fade-out
    // is opaque and drawn; a finished fade-in is transparent and hidden.
    if (elapsed >= durationMs) {
        *done = true;
        *visible = fadeOut;
        return fadeOut ? (0xFF000000u | base) : base;
    }
    *done = false;
    // The 64-bit product keeps elapsed * 255 from wrapping. Example: 500 of 1000 ms gives 127,
    // which a fade-in turns into 128.
    uint32_t alpha = static_cast<uint32_t>(uint64_t(elapsed) * 255u / durationMs);
    if (!fadeOut) alpha = 255u - alpha;
    *visible = true;
    return (alpha << 24) | base;
}

bool FadeSprite::Create() {
    IFaceHolder<ISprite> sprite(new DX9Sprite2D());
    // Diffuse colour only; the two coordinate sets are not used by the fade.
    if (!sprite->Create(1, 2)) return false;
    sprite->SetColor(0);
    m_sprite = sprite;
    m_colour = 0;
    m_visible = false;
    Place();
    return true;
}

void FadeSprite::Destroy() {
    m_sprite.Reset();
    m_visible = false;
}

void FadeSprite::Place() {
    if (!m_sprite) return;
    // The half-pixel start and the extra pixel on each side make the quad cover the whole screen.
    m_sprite->SetRect(-0.5f, -0.5f, float(DX9GraphicBase::GetScreenWidth() + 1),
                      float(DX9GraphicBase::GetScreenHeight() + 1), 1.0f);
}

bool FadeSprite::Set(bool fadeOut, uint32_t elapsed, uint32_t durationMs, bool white) {
    bool done = false;
    m_colour = FadeColour(fadeOut, elapsed, durationMs, white, &m_visible, &done);
    if (m_sprite) m_sprite->SetColor(m_colour);
    return done;
}

void FadeSprite::Draw() {
    if (m_visible) DrawColourQuad(m_sprite.Get());
}

}  // namespace FILM
