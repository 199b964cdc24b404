/*
 * Shows one full-screen picture, BMP or PNG, chosen by the file's extension. Load decodes it into
 * a frame buffer and builds a texture and a sprite from it. Fade, Reveal and Wipe are called once
 * per frame and step by elapsed time; they share m_animStart as their clock, where 0 means idle.
 * After a device reset the texture is rebuilt from the kept frame buffer, and Render draws the
 * sprite at the current scroll offset and drawn height.
 */
#include "GameEngine/film/screens/BaseSheet.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/screens/PictureArea.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"

namespace MENU {

namespace {
constexpr uint32_t kStreamBuffer = 0x40000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kClearWhite = 0x00FFFFFFu;
}  // namespace

int BaseSheet::Load(const std::u16string& path) {
    Unload();
    m_fileName = path;
    IFaceHolder<IStreamFile> file;
    file.Attach(OpenStreamFile(path.c_str(), kStreamBuffer));
    if (!file) {
        ReportFileProblemf(path, u" Unable to open file %s", u"ファイル「%s」を開けません。", path);
        return 0;
    }
    IFaceHolder<IFBuffer> picture(new FrameBuffer());
    IFaceHolder<ITexture> texture(new DX9Texture());
    IFaceHolder<ISprite> sprite(new DX9Sprite2D());
    // The kind comes from the name: a streamed file is read straight through once.
    const bool bmp = path.size() >= 4 && EqualsNoCaseAscii(std::u16string_view(path).substr(path.size() - 4), u".bmp");
    const bool decoded = (bmp ? picture->LoadBMP(file.Get()) : picture->LoadPNG(file.Get())) &&
                         picture->GetWidth() > 0 && picture->GetHeight() > 0;
    // The stream is closed once decoding ends; the frame buffer keeps the picture for
    // OnResetDevice.
    file.Reset();
    if (!decoded) {
        FILM::LogBilingual(u" Unable to generate frame buffer.\n", u"フレームバッファの作成に失敗しました。\n");
        return 0;
    }
    // The new objects are stored only after all three succeed, so a failed Load leaves the sheet
    // unloaded (Unload ran first).
    if (!texture->CreateFromFrameBuffer(picture.Get(), 1) || !sprite->Create(1, 1)) {
        FILM::LogBilingual(u"%s : Unable to render textures.\n", u"%s : テクスチャの確保に失敗しました。\n",
                           std::u16string(u"BaseSheet"));
        return 0;
    }
    m_frameBuffer = picture;
    m_texture = texture;
    m_sprite = sprite;
    Layout();
    // A fresh sheet starts fully drawn, unscrolled and opaque, with no animation running.
    m_drawnHeight = m_fullHeight;
    m_scrollOffset = 0.0f;
    m_animStart = 0;
    SetAlpha(255);
    m_loaded = 1;
    return 1;
}

int BaseSheet::Unload() {
    // The holders are released either way; the answer tells whether a loaded sheet was dropped.
    if (!m_loaded) {
        m_frameBuffer.Reset();
        m_texture.Reset();
        m_sprite.Reset();
        return 0;
    }
    m_frameBuffer.Reset();
    m_texture.Reset();
    m_sprite.Reset();
    m_loaded = 0;
    m_animStart = 0;
    return 1;
}

void BaseSheet::Layout() {
    PictureArea area = ComputePictureArea();
    m_yOffset = area.yOffset;
    m_width = area.width;
    m_fullHeight = area.height;
    m_drawnHeight = m_fullHeight;
    if (m_sprite && m_texture) {
        // The sprite samples the texture up to the picture's width and height, as GetU and GetV
        // give them.
        m_sprite->SetTexRect(0, 0, 0, m_texture->GetU(float(m_texture->GetWidth())),
                             m_texture->GetV(float(m_texture->GetHeight())));
    }
}

void BaseSheet::SetAlpha(uint32_t alpha) {
    // alpha is taken as 0..255, e.g. 128 gives 0x80FFFFFF, white at half opacity.
    m_colour = (alpha << 24) | 0x00FFFFFFu;
    if (m_sprite) m_sprite->SetColor(m_colour);
}

int BaseSheet::FadeByFrames(int fadeIn, uint32_t elapsed, uint32_t duration) {
    if (!m_loaded) return 0;
    // Once the time is used up, the exact end colour is set and 1 reports the fade done.
    if (elapsed >= duration) {
        m_colour = fadeIn ? kOpaqueWhite : kClearWhite;
        if (m_sprite) m_sprite->SetColor(m_colour);
        return 1;
    }
    // The product is widened to 64 bits so long durations cannot overflow, e.g. 100 of 400 ms
    // gives 63, and a fade-out then sets 192.
    uint32_t alpha = static_cast<uint32_t>(uint64_t(elapsed) * 255u / duration);
    SetAlpha(fadeIn ? alpha : 255u - alpha);
    return 0;
}

int BaseSheet::FadeByTime(int fadeIn, uint32_t durationMs) {
    if (!m_loaded) return 0;
    const uint32_t now = TimeGetTime();
    // The first call starts the clock. Reveal and Wipe set m_animStart before calling here, so
    // their fade-in runs on the same start.
    if (m_animStart == 0) m_animStart = now;
    const uint32_t elapsed = ElapsedMs(now, m_animStart);
    if (elapsed >= durationMs) {
        m_animStart = 0;
        // A duration of 0 with elapsed 1 takes FadeByFrames' finishing branch and sets the end
        // colour.
        return FadeByFrames(fadeIn, 1, 0);
    }
    return FadeByFrames(fadeIn, elapsed, durationMs);
}

int BaseSheet::Reveal(uint32_t durationMs) {
    if (!m_loaded) return 0;
    const uint32_t now = TimeGetTime();
    if (m_animStart == 0) {
        m_animStart = now;
        m_scrollOffset = 0.0f;
    }
    const uint32_t elapsed = ElapsedMs(now, m_animStart);
    if (elapsed >= durationMs) {
        m_drawnHeight = m_fullHeight;
        m_animStart = 0;
        return 1;
    }
    // Drawn height grows in step with time, e.g. 200 of 500 ms on a 600-pixel sheet draws 240.
    m_drawnHeight = m_fullHeight * float(elapsed) / float(durationMs);
    FadeByTime(1, durationMs);
    return 0;
}

int BaseSheet::Wipe(uint32_t durationMs, int fromBottom) {
    if (!m_loaded) return 0;
    const uint32_t now = TimeGetTime();
    if (m_animStart == 0) {
        m_animStart = now;
        // From the bottom, the offset starts at the full height and shrinks as the drawn part
        // grows, so the picture rises into place. Otherwise the top edge moves down and the drawn
        // part shrinks to nothing.
        m_scrollOffset = fromBottom ? m_fullHeight : 0.0f;
    }
    const uint32_t elapsed = ElapsedMs(now, m_animStart);
    if (elapsed >= durationMs) {
        m_animStart = 0;
        if (fromBottom) {
            m_drawnHeight = m_fullHeight;
            m_scrollOffset = 0.0f;
        } else {
            m_drawnHeight = 0.0f;
            m_scrollOffset = m_fullHeight;
        }
        return 1;
    }
    // E.g. 250 of 1000 ms on 600 pixels gives d = 150: offset 450 and height 150 from the bottom,
    // or offset 150 and height 450 from the top.
    const float d = m_fullHeight * float(elapsed) / float(durationMs);
    if (fromBottom) {
        m_scrollOffset = m_fullHeight - d;
        m_drawnHeight = d;
    } else {
        m_scrollOffset = d;
        m_drawnHeight = m_fullHeight - d;
    }
    FadeByTime(1, durationMs);
    return 0;
}

void BaseSheet::ReadClicks() {
    m_clickLeft = InputMouse::GetClick(0);
    m_clickRight = InputMouse::GetClick(1);
}

int32_t BaseSheet::OnLostDevice() {
    if (m_texture) m_texture->Invalidate();
    return 1;
}

int32_t BaseSheet::OnResetDevice(IGfxDevice*) {
    if (!m_loaded) return 1;
    // The picture kept in memory makes the texture again.
    IFaceHolder<ITexture> texture(new DX9Texture());
    if (!texture->CreateFromFrameBuffer(m_frameBuffer.Get(), 1)) {
        FILM::LogBilingual(u"%s : Unable to render textures.\n", u"%s : テクスチャの確保に失敗しました。\n",
                           std::u16string(u"BaseSheet"));
    } else {
        m_texture = texture;
    }
    const float drawn = m_drawnHeight;
    const float full = m_fullHeight;
    Layout();
    // A reset during an animation keeps its proportion of the new height.
    if (full > 0.0f) m_drawnHeight = m_fullHeight * (drawn / full);
    return 1;
}

int32_t BaseSheet::Render() {
    // It answers 1 even when nothing is drawn, so a sheet that is missing or unloaded never counts
    // as a render failure.
    if (!m_loaded || !m_texture || !m_sprite) return 1;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device) return 1;
    IGfxTexture* tex = m_texture->GetD3DTexture();
    if (!tex) return 1;
    ApplySheetStates(device, tex);
    m_sprite->SetRect(-0.5f, m_yOffset + m_scrollOffset - 0.5f, m_width, m_drawnHeight, 1.0f);
    // A hidden or fully wiped sheet still sets the states, and still clears the texture stage
    // afterwards.
    if (m_visible && m_drawnHeight > 0.0f) m_sprite->Draw();
    // Stage 0 is cleared after drawing so that later draws do not sample this sheet's texture.
    device->SetTexture(0, nullptr);
    tex->Release();
    return 1;
}

}  // namespace MENU
