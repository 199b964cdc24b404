/*
 * Draws one untextured sprite over the layer. The sprite is made on the first SetSize and placed
 * by the object base; Render draws nothing until then.
 */
#include "GameEngine/film/objects/Mono.h"

#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"

namespace FILMOBJ {

Mono::Mono(uint32_t startFrame, float speedFactor, uint32_t endFrame)
    : objectBase(startFrame, speedFactor, endFrame), m_sprite(new DX9Sprite2D()) {}

void Mono::SetSize(float width, float height) {
    if (!m_created) {
        // The first size is stored as the native size and the sprite is placed at the origin;
        // later calls only resize.
        m_created = true;
        m_nativeWidth = width;
        m_nativeHeight = height;
        SetPosition(0, 0);
        m_sprite->Create(1, 1);
    }
    objectBase::SetSize(width, height);
}

int32_t Mono::Render() {
    if (!m_created) return 1;
    FILM::ApplyRenderStates();
    SetBlendStates(nullptr);
    PlaceSprite(m_sprite.Get());
    m_sprite->Draw();
    return 1;
}

}  // namespace FILMOBJ
