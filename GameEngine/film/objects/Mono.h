#pragma once
// FILMOBJ::Mono: one flat colour over the picture, for the black and white fades.
// It has no texture; the alpha ramp of the object base drives its colour.

#include "GameEngine/film/objects/ObjectBase.h"
#include "common/GraphicResources.h"

namespace FILMOBJ {

class Mono : public FILM::objectBase {
public:
    Mono(uint32_t startFrame, float speedFactor, uint32_t endFrame);

    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }
    // Loads nothing.
    bool LoadFile(const char16_t*) override { return true; }
    // The first call also makes the sprite; until then nothing is drawn.
    void SetSize(float width, float height) override;

    bool IsCreated() const { return m_created; }

protected:
    ~Mono() override = default;

private:
    bool m_created = false;
    IFaceHolder<ISprite> m_sprite;
};

}  // namespace FILMOBJ
