/*
 * Implements what every script-layer object shares: its time window, loading a streamed file, a
 * four-corner quad with its placement, one running animation, and the device states for drawing.
 * FadeAlpha, MoveTo and ZoomTo only record a start, a length and a mode; Animate, run once per
 * processed frame, applies that mode and clears it once the frame reaches start plus length.
 * SetPosition and SetSize always rebuild all four corners from the top-left corner, so a resize
 * keeps that corner in place. A draw runs SetBlendStates, the sprite's Draw, then UnbindStages,
 * and DrawTextured performs that whole sequence.
 */
#include "GameEngine/film/objects/ObjectBase.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"

namespace FILM {
namespace {
// Read-ahead priorities of an object's stream file: while waiting, once shown.
constexpr int kWaitingStreamPriority = 3;
constexpr int kActiveStreamPriority = 7;
}  // namespace

objectBase::objectBase(uint32_t startFrame, float speedFactor, uint32_t endFrame)
    : m_startFrame(startFrame), m_endFrame(endFrame), m_speedFactor(speedFactor) {}

bool objectBase::IsActive(uint32_t frame) {
    if (frame < m_startFrame) return false;
    if (!m_started) {
        // The first active frame raises the stream's read-ahead priority once; m_started keeps
        // later calls from repeating it.
        if (m_stream) m_stream->SetPriority(kActiveStreamPriority);
        m_started = true;
    }
    return true;
}

bool objectBase::IsFinished(uint32_t frame) {
    // The flag latches: once set it stays true, even if an earlier frame is asked about later, and
    // Finish sets it the same way.
    if (m_endFrame <= frame) m_finished = true;
    return m_finished;
}

bool objectBase::SetSpeed(float factor) {
    m_speedFactor = factor;
    return true;
}

bool objectBase::LoadFile(const char16_t* name) {
    if (!name) return false;
    m_stream.Attach(OpenStreamFile(name, 0));
    if (!m_stream) {
        LogOpenFailure(name);
        return false;
    }
    m_stream->SetPriority(kWaitingStreamPriority);
    // Whatever m_nativeWidth and m_nativeHeight hold at this point become both the source
    // rectangle and the size, and the quad starts at 0,0.
    SetSourceRect(0, 0, m_nativeWidth, m_nativeHeight);
    SetSize(m_nativeWidth, m_nativeHeight);
    SetPosition(0, 0);
    return true;
}

void objectBase::SetOrigin(float x, float y, float scale) {
    m_originX = x;
    m_originY = y;
    m_scale = scale;
}

void objectBase::SetSize(float width, float height) {
    m_width = width;
    m_height = height;
    // Re-placing at the current top-left corner recomputes the other three corners for the new
    // size.
    SetPosition(m_corners[0].x, m_corners[0].y);
}

void objectBase::SetPosition(float x, float y) {
    // Corner order is top-left, top-right, bottom-left, bottom-right: x 10, y 20, width 100,
    // height 50 gives (10,20), (110,20), (10,70), (110,70).
    const float right = x + m_width;
    const float bottom = y + m_height;
    m_corners[0] = {x, y};
    m_corners[1] = {right, y};
    m_corners[2] = {x, bottom};
    m_corners[3] = {right, bottom};
}

void objectBase::MoveBy(float dx, float dy) {
    // A move stops as soon as its next step would land exactly on the target.
    if (m_moveTargetX != m_corners[0].x + dx)
        for (auto& c : m_corners) c.x += dx;
    if (m_moveTargetY != m_corners[0].y + dy)
        for (auto& c : m_corners) c.y += dy;
}

void objectBase::FadeAlpha(uint32_t start, uint32_t end, int reverse) {
    // The subtraction is unsigned, so an end frame before the start gives a very large duration
    // rather than a negative one.
    m_animDuration = end - start;
    m_animStart = start;
    m_animMode = kAnimAlpha;
    m_rampReverse = reverse;
}

void objectBase::MoveTo(uint32_t start, uint32_t end, float x, float y) {
    m_animDuration = end - start;
    m_animStart = start;
    m_animMode = kAnimMove;
    m_moveTargetX = x;
    m_moveTargetY = y;
    if (m_animDuration == 0) {
        // Nothing to spread over: the single step lands on the target.
        m_moveStepX = m_moveStepY = 0;
        return;
    }
    // Each step is the distance times the speed factor over the duration: from x 0 to 100 over 50
    // frames at factor 1 gives 2 per step.
    m_moveStepX = (x - m_corners[0].x) * m_speedFactor / static_cast<float>(m_animDuration);
    m_moveStepY = (y - m_corners[0].y) * m_speedFactor / static_cast<float>(m_animDuration);
}

void objectBase::ZoomTo(uint32_t start, uint32_t end, float zoom) {
    m_animDuration = end - start;
    m_animStart = start;
    m_animMode = kAnimZoom;
    m_zoomTarget = zoom;
}

void objectBase::SetSourceRect(float left, float top, float right, float bottom) {
    m_source[0] = left;
    m_source[1] = top;
    m_source[2] = right;
    m_source[3] = bottom;
}

void objectBase::SetColorARGB(int a, int r, int g, int b) {
    // Red, green and blue keep only their low 8 bits while alpha is shifted as given: (255, 16,
    // 32, 48) gives 0xFF102030.
    SetColor(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r & 255) << 16 |
             static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255));
}

void objectBase::Animate(uint32_t t) {
    // Before the start frame nothing changes and the mode is kept, so the animation waits for its
    // start.
    if (m_animMode == kAnimNone || t < m_animStart) return;
    const uint32_t elapsed = t - m_animStart;
    // An animation without length applies its final value at once.
    const bool instant = m_animDuration == 0;
    switch (m_animMode) {
        case kAnimAlpha: {
            const uint32_t capped = elapsed < m_animDuration ? elapsed : m_animDuration;
            // Example: duration 60, elapsed 30 gives 30 x 255 / 60 = 127; the 64-bit product keeps
            // large elapsed values from overflowing.
            uint32_t a = instant ? 255u : static_cast<uint32_t>(uint64_t(capped) * 255u / m_animDuration);
            if (m_rampReverse) a = 255u - a;
            // Only the alpha byte is replaced; the red, green and blue of the current colour stay.
            SetColor((a << 24) + (m_color & 0x00FFFFFFu));
            break;
        }
        case kAnimMove:
            if (instant) SetPosition(m_moveTargetX, m_moveTargetY);
            else if (!EngineIsPaused()) MoveBy(m_moveStepX, m_moveStepY);
            break;
        case kAnimZoom: {
            const float w = m_width, h = m_height;
            // Past the end (the clock skipped frames) the zoom stops at its target.
            const uint32_t capped = elapsed < m_animDuration ? elapsed : m_animDuration;
            // Interpolates from m_zoom toward the target: m_zoom 1, target 2, elapsed 25 of 100
            // gives 1.25.
            const float z = instant ? m_zoomTarget
                                    : m_zoom + (m_zoomTarget - m_zoom) * static_cast<float>(capped) /
                                                   static_cast<float>(m_animDuration);
            SetZoom(z);
            SetZoomCenter(w, h);
            break;
        }
        default:
            break;
    }
    // Compared in 64 bits so start plus duration cannot wrap; the frame that reaches the end has
    // already applied its step above.
    if (uint64_t(t) >= uint64_t(m_animStart) + m_animDuration) m_animMode = kAnimNone;
}

void objectBase::GetTransformedCorners(float out[4][2]) const {
    for (int i = 0; i < 4; ++i) {
        // Example: corner (10,20) with scale 2 and origin (5,5) gives (25,45).
        out[i][0] = m_corners[i].x * m_scale + m_originX;
        out[i][1] = m_corners[i].y * m_scale + m_originY;
    }
}

void objectBase::SetBlendStates(IGfxTexture* texture) {
    IGfxDevice* d = DX9GraphicBase::GetDevice();
    // Reset before the device check, so UnbindStages after a missing device or an untextured draw
    // unbinds nothing.
    m_stageCount = 0;
    if (!d) return;
    if (texture) {
        d->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
        d->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
        d->SetTexture(0, texture);
        m_stageCount = 1;
    }
    // The first unused stage is disabled, stage 1 after a texture and stage 0 without one, which
    // ends the stage chain there.
    const auto stage = static_cast<uint32_t>(m_stageCount);
    d->SetTextureStageState(stage, kGfxTssColorOp, kGfxTopDisable);
    d->SetTextureStageState(stage, kGfxTssAlphaOp, kGfxTopDisable);
    // Normal mode and any unknown mode blend by source alpha over inverse source alpha.
    uint32_t src = kGfxBlendSrcAlpha, dst = kGfxBlendInvSrcAlpha;
    switch (m_blendMode) {
        case kBlendMultiply:
            src = kGfxBlendDestColor;
            dst = kGfxBlendZero;
            break;
        case kBlendAdd:
        case kBlendAddRevSubtractAlpha:
            src = kGfxBlendOne;
            dst = kGfxBlendOne;
            break;
        default:
            break;
    }
    d->SetRenderState(kGfxRsSrcBlend, src);
    d->SetRenderState(kGfxRsDestBlend, dst);
    // Only the alpha operation changes; separate alpha blending stays off, so
    // mode 3 draws exactly like mode 2.
    d->SetRenderState(kGfxRsBlendOpAlpha,
                      m_blendMode == kBlendAddRevSubtractAlpha ? kGfxBlendOpRevSubtract : kGfxBlendOpAdd);
}

void objectBase::UnbindStages() {
    IGfxDevice* d = DX9GraphicBase::GetDevice();
    if (!d) return;
    // Only stage 0 can be bound here, since SetBlendStates sets the count to 0 or 1.
    for (int s = 0; s < m_stageCount; ++s) d->SetTexture(static_cast<uint32_t>(s), nullptr);
}

void objectBase::PlaceSprite(ISprite* sprite) {
    sprite->SetColor(m_color);
    if (DX9GraphicBase::IsFullScreen() == 1 && DX9GraphicBase::GetDisplayType() == 1) {
        sprite->SetRect(-0.5f, -0.5f, float(DX9GraphicBase::GetScreenWidth() + 1),
                        float(DX9GraphicBase::GetScreenHeight() + 1), 1.0f);
    } else {
        float corners[4][2];
        GetTransformedCorners(corners);
        sprite->SetVertices(corners, 1.0f);
    }
}

void objectBase::DrawTextured(ISprite* sprite, IGfxTexture* texture) {
    SetBlendStates(texture);
    sprite->Draw();
    UnbindStages();
    // The texture's reference is released only after the stage has been unbound.
    if (texture) texture->Release();
}

}  // namespace FILM
