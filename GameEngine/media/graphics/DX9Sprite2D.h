#pragma once
// The drawing primitive: a pre-transformed quad drawn as a two-triangle strip.
// The caller binds textures and sets the states before Draw.

#include "GameEngine/media/graphics/DX9FVF.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class DX9Sprite2D final : public InterfaceBase<ISprite> {
public:
    DX9Sprite2D();

    int32_t Create(uint32_t flags, int32_t texCoordSets) override;
    int32_t SetRect(float x, float y, float width, float height, float z) override;
    int32_t SetVertices(const float points[4][2], float z) override;
    int32_t SetColor(GfxColor argb) override;
    int32_t SetTexCoords(int32_t set, float uLeft, float vTop, float uRight, float vBottom) override;
    int32_t SetTexRect(int32_t set, float u, float v, float width, float height) override;
    int32_t Draw() override;

    // The vertex array (tests and drawers that read it).
    DX9FVF* Vertices() const { return m_vertices.Get(); }

protected:
    ~DX9Sprite2D() override = default;

private:
    bool m_created = false;
    bool m_hasColor = false;
    bool m_hasSpecular = false;
    IFaceHolder<DX9FVF> m_vertices;
    int32_t m_sets = 0;
};
