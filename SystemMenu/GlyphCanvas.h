#pragma once
// A picture in ordinary memory that texts are drawn into glyph by glyph (the
// engine's 48-pixel glyph cells) and that the screen shows through a texture
// made from it. The engine's glyph drawing does not clip, so every cell is
// checked against the picture before it is drawn: a cell that would reach
// outside is skipped.

#include <cstdint>

#include "common/GraphicResources.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"

namespace MENU {

class GlyphCanvas {
public:
    static constexpr int kCell = 48;
    // The size of the caption pictures the screens draw their texts into.
    static constexpr int kAtlasWidth = 2048;
    static constexpr int kAtlasHeight = 1024;

    // Creates the frame buffer (A8R8G8B8) and the texture from it; false when
    // either cannot be made. The pixels are taken once here.
    bool Create(IEngine* engine, int width, int height);
    void Release();
    bool IsReady() const { return texture.Get() != nullptr; }

    // Clears every pixel to zero.
    void Clear();
    // Draws the glyph of ch with its top-left corner at (x, y); false when the
    // cell does not lie wholly inside the picture (nothing is drawn then).
    bool Draw(int x, int y, char16_t ch);
    // Copies the whole picture to the texture.
    void Upload();
    // Copies the rectangle (inclusive corners, limited to the picture).
    void Upload(int left, int top, int right, int bottom);
    // Device loss and reset of the texture.
    void Invalidate();
    bool Recreate();
    // Makes the texture again from the picture after a device reset; a failure
    // is logged with the owner's name and the screen goes on without it.
    void Recreate(const char16_t* owner);

    ITexture* Texture() const { return texture.Get(); }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    IEngine* engine = nullptr;
    IFaceHolder<IFBuffer> buffer;
    IFaceHolder<ITexture> texture;
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

}  // namespace MENU
