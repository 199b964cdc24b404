#pragma once
// How the menus' sprites take their pictures from textures: rectangles given
// in the texture's own pixels, and the texture bound for drawing.

#include <cstdint>

#include "common/GraphicResources.h"

namespace MENU {

// Sets texture coordinate set 0 of the sprite to the rectangle from (x, y) of
// size w x h in the texture's pixels; the sprite's result, 0 without a sprite
// or a texture.
inline int32_t SetTexturePixels(ISprite* sprite, ITexture* texture, float x, float y, float w, float h) {
    if (!sprite || !texture) return 0;
    return sprite->SetTexRect(0, texture->GetU(x), texture->GetV(y), texture->GetU(w), texture->GetV(h));
}

// The same for the whole texture.
inline int32_t SetWholeTexture(ISprite* sprite, ITexture* texture) {
    if (!sprite || !texture) return 0;
    return SetTexturePixels(sprite, texture, 0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
}

// Sets the texture on stage 0 of the device for the sprites drawn next. The
// device keeps its own reference while the texture is bound. False without a
// device or a texture (nothing is bound then).
inline bool BindTexture(IGfxDevice* device, ITexture* texture) {
    if (!device || !texture) return false;
    IGfxTexture* bound = texture->GetD3DTexture();
    device->SetTexture(0, bound);
    if (bound) bound->Release();
    return true;
}

}  // namespace MENU
