// The message window's life on the device: start and stop, device loss, the
// per-frame upload and drawing, and the text page.

#include "GameEngine/film/msgwindow/Subtitle.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/PanelryExports.h"

namespace FILMOBJ {

namespace {
// Japanese characters step 36 texels on the text page, while English characters step
// kEnglishLetterAdvance plus the letter's kerning.
constexpr int kTextAdvance = 36;
constexpr int kEnglishAdvance = kEnglishLetterAdvance;
// Every ruby character steps 36 texels in either language, so ruby never takes the kerning.
constexpr int kRubyAdvance = 36;
constexpr int kRubyRowOffset = 192;   // ruby rows lie this far below their text rows
constexpr int kLineEndPadding = 12;   // texels added after the last advance
constexpr float kLineHeight = 42.0f;  // screen height of a text line at scale 1
constexpr float kRubyHeight = 18.0f;
constexpr float kRubyRaise = 21.0f;   // a ruby line lifts the lines above it this far
constexpr float kLineStep = 39.0f;
constexpr float kRubyWidth = 829.5f;
// As a share of the 2048-texel page this is 1200 texels of the ruby row; on screen it spans
// kRubyWidth times the layout scale.
constexpr float kRubyTexWidth = 0.5859375f;
constexpr float kBottomLine = 40.0f;  // from the bottom of the picture to the last line's top
}  // namespace

// When there is no NUL, find gives npos and the whole view is kept. For example, u"ab\0cd" yields
// "ab", and a view that starts with NUL yields an empty one, which AddLine refuses.
std::u16string_view Subtitle::UpToNul(std::u16string_view text) {
    const size_t end = text.find(u'\0');
    return end == std::u16string_view::npos ? text : text.substr(0, end);
}

// The option source is only stored here; Start calls it, so each start reads the settings afresh.
Subtitle::Subtitle(IEngine& engine, std::function<SubtitleOptions()> options)
    : m_engine(engine), m_optionSource(std::move(options)), m_pen(engine) {}

Subtitle::~Subtitle() = default;

// True only in full screen with display type 1, the one case where choices are hit through click
// maps instead of window halves.
bool Subtitle::WideFullScreen() const {
    return DX9GraphicBase::IsFullScreen() == 1 && DX9GraphicBase::GetDisplayType() == 1;
}

void Subtitle::LogTextureFailure() {
    m_engine.LogError(m_english ? u"%s : Unable to render textures.\n" : u"%s : テクスチャの確保に失敗しました。\n",
                      u"Subtitle");
}

// The texture object is assigned even when the page is missing or creation fails. In that case ok
// is cleared, so PreRender and Render leave that texture alone although its holder is non-null.
void Subtitle::MakeTexture(IFaceHolder<ITexture>& texture, IFBuffer* page, int& ok) {
    texture.Assign(new DX9Texture());
    if (!page || !texture->CreateFromFrameBuffer(page, 1)) {
        LogTextureFailure();
        ok = 0;
    }
}

// The options and the language are read first, because the page height, the sprite rectangles and
// the layout below depend on them.
void Subtitle::Start() {
    m_options = m_optionSource ? m_optionSource() : SubtitleOptions{};
    m_english = m_engine.GetUseEnglish() != 0;
    m_rubyInUse = m_engine.GetUseAgate() != 0;
    m_textOk = 1;
    m_choiceOk = 1;
    m_visible = 0;
    // AddLine fits a row only while (row + 1) * 48 stays within this height: 256 rows hold five
    // lines (240 rows), and 512 rows hold all ten (480).
    m_textHeight = m_rubyInUse ? 512 : 256;

    m_textPage.Assign(new FrameBuffer());
    // A page that cannot be created is dropped, and MakeTexture then logs and clears the ok flag.
    if (!m_textPage->Create(kTextPageWidth, m_textHeight, kPixelFormatA8R8G8B8)) m_textPage.Reset();
    MakeTexture(m_textTexture, m_textPage.Get(), m_textOk);
    // The fresh page is cleared and marked dirty, so the first PreRender uploads an empty picture.
    BeginPage();
    m_choicePage.Assign(new FrameBuffer());
    if (!m_choicePage->Create(kChoicePageWidth, kChoicePageHeight, kPixelFormatA8R8G8B8)) m_choicePage.Reset();
    MakeTexture(m_choiceTexture, m_choicePage.Get(), m_choiceOk);
    ClearSelectPage();

    for (auto& sprite : m_lineSprites) {
        sprite.Assign(new DX9Sprite2D());
        sprite->Create(0, 1);
    }
    // Ruby sprites exist only while ruby is in use; DrawText checks that flag and null before
    // using them.
    if (m_rubyInUse) {
        for (auto& sprite : m_rubySprites) {
            sprite.Assign(new DX9Sprite2D());
            sprite->Create(0, 1);
        }
    }
    // Choice sprites span 1024 / atlasWidth of the texture, which is the whole page for stacked
    // English and half of it otherwise.
    const float atlasWidth = EnglishStacked() ? 1024.0f : 2048.0f;
    for (int c = 0; c < 2; ++c) {
        ChoiceEntry& e = m_choices[size_t(c)];
        e = ChoiceEntry{};
        for (int k = 0; k < kChoiceLines; ++k) {
            auto& sprite = e.sprites[size_t(k)];
            sprite.Assign(new DX9Sprite2D());
            sprite->Create(1, 1);
            // Line k of choice c starts at row k * 48 + c * 256 of 512; for example, c = 1 and k =
            // 2 give 352/512 = 0.6875. The height 0.09375 is one 48-row line out of 512.
            sprite->SetTexRect(0, 0.0f, float(k * kRowHeight + c * kChoiceBand) / kChoicePageHeight,
                               kChoicePageWidth / atlasWidth, 0.09375f);
        }
    }
    m_selectMode = 0;
    m_hovered = -1;
    // A cursor of -1, -1 does not match a later position, so the first PollSelect runs a fresh hit
    // test.
    m_lastCursor[0] = m_lastCursor[1] = -1.0f;
    m_clickMap.Reset();
    UpdateLayout();
}

// Everything Start made is released and both ok flags are cleared, so Render and PreRender draw
// and upload nothing until the next Start.
void Subtitle::Stop() {
    for (auto& e : m_choices)
        for (auto& sprite : e.sprites) sprite.Reset();
    for (auto& sprite : m_lineSprites) sprite.Reset();
    for (auto& sprite : m_rubySprites) sprite.Reset();
    m_clickMap.Reset();
    m_textPage.Reset();
    m_choicePage.Reset();
    m_textTexture.Reset();
    m_choiceTexture.Reset();
    m_textOk = m_choiceOk = 0;
}

// The display state is read at the time of the call, so this must run again after a mode change.
void Subtitle::UpdateLayout() {
    m_layout = ComputeSubtitleLayout(DX9GraphicBase::IsFullScreen() == 1, DX9GraphicBase::GetDisplayType(),
                                     DX9GraphicBase::IsTypeMiniNote() != 0, m_english);
}

// ---- Device ----

int32_t Subtitle::OnLostDevice() {
    if (m_textTexture) m_textTexture->Invalidate();
    if (m_choiceTexture) m_choiceTexture->Invalidate();
    // With both flags cleared, PreRender skips uploads and Render skips drawing until
    // OnResetDevice sets the flags again.
    m_textOk = m_choiceOk = 0;
    return 1;
}

int32_t Subtitle::OnResetDevice(IGfxDevice*) {
    // A texture that never got its picture (made while the device was away)
    // has nothing to restore from: it is made again from its page.
    auto restore = [](ITexture* texture, IFBuffer* page) {
        if (!texture || !page) return 0;
        // Restore is tried first; if it fails, the texture is rebuilt from its page, and the flag
        // stays 0 only when both fail.
        return texture->Restore() || texture->CreateFromFrameBuffer(page, 1) ? 1 : 0;
    };
    m_textOk = restore(m_textTexture.Get(), m_textPage.Get());
    m_choiceOk = restore(m_choiceTexture.Get(), m_choicePage.Get());
    // A reset follows every display-mode change; the layout follows it.
    UpdateLayout();
    return 1;
}

int32_t Subtitle::PreRender() {
    // Only a page that changed is copied again (a restored texture is refilled by its restore).
    if (m_textOk && m_textTexture && m_textDirty) m_textDirty = !m_textTexture->Update(nullptr);
    if (m_choiceOk && m_choiceTexture && m_choiceDirty) m_choiceDirty = !m_choiceTexture->Update(nullptr);
    return 1;
}

// Binds a page texture to stage 0 so its texels are modulated by the sprite's colour and alpha,
// with stage 1 off. A false result means there is no texture, and the caller draws nothing.
bool Subtitle::BindTexture(IGfxDevice* device, ITexture* texture) {
    IGfxTexture* tex = texture ? texture->GetD3DTexture() : nullptr;
    if (!tex) return false;
    device->SetTexture(0, tex);
    tex->Release();  // the device holds the texture while it is bound
    device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
    device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
    device->SetTextureStageState(1, kGfxTssColorOp, kGfxTopDisable);
    device->SetTextureStageState(1, kGfxTssAlphaOp, kGfxTopDisable);
    return true;
}

int32_t Subtitle::Render() {
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    // Without a device nothing is drawn, yet 1 is still returned.
    if (!device) return 1;
    m_engine.ApplyRenderStates();
    device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    device->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
    device->SetRenderState(kGfxRsBlendOp, kGfxBlendOpAdd);
    // Text appears only when its texture is usable and bound, the engine's draw-message setting is
    // on, and SetVisible has made the window visible.
    if (m_textOk && BindTexture(device, m_textTexture.Get()) && GetDrawMessage() != 0 && m_visible) DrawText();
    if (m_choiceOk) DrawSelect(device);
    device->SetTexture(0, nullptr);
    return 1;
}

void Subtitle::DrawText() {
    const SubtitleLayout& l = m_layout;
    const float s = l.scale;
    const float width = float(l.width);
    const float height = float(m_textHeight);
    // Top of the last line; for example, wide full screen in Japanese gives 720 - (48 + 40) * 1.2
    // - 0.5 = 613.9.
    float y = float(l.height) - (l.bottomMargin + kBottomLine) * s + l.verticalOffset;
    float left = width;
    if (m_options.leftArrangement) {
        // With left arrangement every line starts at the smallest centred x, which belongs to the
        // widest line.
        for (int r = 0; r < m_lineCount; ++r)
            left = std::min(left, (width - float(m_lineWidth[size_t(r)]) * s) / 2.0f - 0.5f);
    }
    // Lines go from the last one upward, so y rises by a line step, plus any ruby raise, for each
    // row.
    for (int r = m_lineCount - 1; r >= 0; --r) {
        const float lineWidth = float(m_lineWidth[size_t(r)]);
        const float x = m_options.leftArrangement ? left : (width - lineWidth * s) / 2.0f - 0.5f;
        ISprite* line = m_lineSprites[size_t(r)].Get();
        if (line) {
            // Row r is read from 3 texel rows into its 48-row band, across lineWidth of the 2048
            // texels; for example, r = 2 on a 256-row page starts at 99/256.
            line->SetTexRect(0, 0.0f, float(r * kRowHeight + 3) / height, lineWidth / kTextPageWidth,
                             kRowHeight / height);
            line->SetRect(x, y, lineWidth * s, kLineHeight * s, 1.0f);
            line->Draw();
        }
        if (m_rubyInUse && m_rubyFlag[size_t(r)]) {
            // The raise comes before the ruby is placed, so the ruby sits above its line and every
            // line above moves up by a further 21 * scale.
            y -= kRubyRaise * s;
            ISprite* ruby = m_rubySprites[size_t(r)].Get();
            if (ruby) {
                ruby->SetTexRect(0, 0.0f, float(r * kRowHeight + kRubyRowOffset + 3) / height, kRubyTexWidth,
                                 kRowHeight / height);
                ruby->SetRect(x, y, kRubyWidth * s, kRubyHeight * s, 1.0f);
                ruby->Draw();
            }
        }
        // Lines are 39 * scale apart but each sprite is 42 * scale tall, so neighbouring lines
        // overlap by 3 * scale.
        y -= kLineStep * s;
    }
}

// ---- Text page ----

void Subtitle::ClearPage(IFBuffer* page) {
    if (!page || !page->GetBits()) return;
    // Only width * 4 bytes of each row are cleared, and rows lie pitch bytes apart, so any bytes
    // past that width are left as they are.
    const size_t rowBytes = size_t(page->GetWidth()) * 4;
    auto* bits = static_cast<uint8_t*>(page->GetBits());
    for (int r = 0; r < page->GetHeight(); ++r) std::memset(bits + size_t(r) * size_t(page->GetPitch()), 0, rowBytes);
}

void Subtitle::BeginPage() {
    // Without a page the count and widths keep their old values; AddLine refuses every line in
    // that case anyway.
    if (!m_textPage) return;
    ClearPage(m_textPage.Get());
    m_textDirty = true;
    m_lineCount = 0;
    m_visible = 0;
    m_lineWidth.fill(0);
    m_rubyWidth.fill(0);
    m_rubyFlag.fill(0);
}

int Subtitle::LetterKerning(char16_t c) const { return FILMOBJ::LetterKerning(c, m_english); }

void Subtitle::RenderLine(std::u16string_view text, std::u16string_view ruby, int hasRuby) {
    AddLine(text, ruby, hasRuby);
}

bool Subtitle::AddLine(std::u16string_view text, std::u16string_view ruby, int hasRuby) {
    text = UpToNul(text);
    const int r = m_lineCount;
    // A row the page has no room for is refused like an eleventh line.
    if (!m_textPage || r >= kMaxLines || text.empty() || (r + 1) * kRowHeight > m_textHeight) return false;
    const size_t row = size_t(r);
    m_rubyFlag[row] = 0;
    const int advance = m_english ? kEnglishAdvance : kTextAdvance;
    int x = 0;
    for (char16_t ch : text) {
        m_pen.Draw(m_textPage.Get(), x, r * kRowHeight, ch);
        // For English "il", 'i' is drawn at 0 and 'l' at 16 - 7 = 9, and x ends at 18, so the
        // width below becomes 30.
        x += advance + LetterKerning(ch);
    }
    if (m_rubyInUse && hasRuby) {
        m_rubyFlag[row] = 1;
        int rx = 0;
        for (char16_t ch : UpToNul(ruby)) {
            // A space steps back before it is drawn: by the full English advance of 16, or by half
            // of the Japanese 36. With the 36 added afterwards, a Japanese space moves the ruby on
            // by 18 texels and an English one by 20.
            if (ch == u' ') rx -= m_english ? advance : advance / 2;
            m_pen.Draw(m_textPage.Get(), rx, r * kRowHeight + kRubyRowOffset, ch);
            rx += kRubyAdvance;
        }
        m_rubyWidth[row] = std::max(m_rubyWidth[row], rx);
    }
    // Texels past the page are not on it: the line is cut at the page's edge.
    m_textDirty = true;
    // The width includes 12 texels of padding but never passes 2048; DrawText uses it for the
    // texture rectangle and for centring.
    m_lineWidth[row] = std::max(m_lineWidth[row], std::min(x + kLineEndPadding, kTextPageWidth));
    ++m_lineCount;
    return true;
}

}  // namespace FILMOBJ
