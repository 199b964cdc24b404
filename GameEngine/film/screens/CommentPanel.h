#pragma once
// The picture of the comment dialog over the game: a framed panel in the middle
// of the content area with the prompt and the text typed so far (its end when
// it is longer than the line), drawn with the engine's glyphs. Registered above
// everything while the dialog is open.

#include <cstdint>
#include <functional>
#include <string>

#include "common/DXGraphicModule.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

namespace FILM {

class CommentPanel final : public InterfaceBaseNoRef<DXGraphicModule> {
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 144;
    static constexpr int kDrawKey = 10001;
    static constexpr uint32_t kBackground = 0xFFE8E8E8u;
    static constexpr uint32_t kFrame = 0xFF404040u;
    static constexpr uint32_t kEditBox = 0xFFFFFFFFu;

    // Draws one glyph into a 32-bit picture (the engine's font); none draws no text.
    using GlyphDrawer = std::function<void(void* bits, int x, int y, int pitch, char16_t ch)>;
    void SetGlyphDrawer(GlyphDrawer drawer) { m_drawGlyph = std::move(drawer); }
    void SetGlyphSize(int width, int height) {
        m_glyphWidth = width;
        m_glyphHeight = height;
    }

    // Makes the panel's picture for the prompt and the text; false on failure.
    bool Update(const std::u16string& prompt, const std::u16string& text);
    void Discard();
    // Where the panel lands: centred on the content area.
    void GetPlacement(float* x, float* y) const;

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

protected:
    void Start() override {}
    void Stop() override {}

private:
    void DrawLine(uint32_t* bits, int pitch, int x, int y, int maxChars, const std::u16string& text);

    GlyphDrawer m_drawGlyph;
    int m_glyphWidth = 24;
    int m_glyphHeight = 24;
    IFaceHolder<IFBuffer> m_picture;
    IFaceHolder<ITexture> m_texture;
    IFaceHolder<ISprite> m_sprite;
};

}  // namespace FILM
