#pragma once
// Texture coordinates from pixels: the menus' sprites take their pictures from
// rectangles of a texture given in that texture's own pixels.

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

}  // namespace MENU
