// Sprites.

#include "GameEngine/media/graphics/DX9Sprite2D.h"

#include "GameEngine/media/graphics/DX9GraphicBase.h"

// Starts with an empty vertex array, so m_vertices is never null.
DX9Sprite2D::DX9Sprite2D() { m_vertices.Assign(new DX9FVF()); }

// Flag bit 1 adds a diffuse colour and bit 2 a specular one, and texCoordSets must be 0 to 7. The
// state flags are cleared first and the new four-vertex array is built in a local holder. A failed
// call therefore leaves the sprite not created but keeps the old array. For example, flags 1 with
// 2 sets gives XYZRHW plus diffuse plus 2 shifted into the texture-count bits.
int32_t DX9Sprite2D::Create(uint32_t flags, int32_t texCoordSets) {
    m_created = m_hasColor = m_hasSpecular = false;
    uint32_t fvf = kGfxFvfXyzRhw;
    bool color = flags & 1, specular = flags & 2;
    if (color) fvf |= kGfxFvfDiffuse;
    if (specular) fvf |= kGfxFvfSpecular;
    if (texCoordSets < 0 || texCoordSets > 7) return 0;
    fvf |= uint32_t(texCoordSets) << kGfxFvfTexCountShift;
    IFaceHolder<DX9FVF> vertices(new DX9FVF());
    if (!vertices->Create(fvf, 4)) return 0;
    m_vertices = vertices;
    m_hasColor = color, m_hasSpecular = specular;
    m_sets = texCoordSets;
    m_created = true;
    return 1;
}

int32_t DX9Sprite2D::SetRect(float x, float y, float width, float height, float z) {
    if (!m_created) return 0;
    // Vertices go in strip order (x,y), (x+w,y), (x,y+h), (x+w,y+h), so triangles 0-1-2 and 1-2-3
    // cover the rectangle.
    m_vertices->SetPosition(0, x, y, z);
    m_vertices->SetPosition(1, x + width, y, z);
    m_vertices->SetPosition(2, x, y + height, z);
    m_vertices->SetPosition(3, x + width, y + height, z);
    return 1;
}

int32_t DX9Sprite2D::SetVertices(const float points[4][2], float z) {
    if (!m_created || !points) return 0;
    // Points are taken in the same strip order as SetRect and are not reordered.
    for (int i = 0; i < 4; ++i) m_vertices->SetPosition(i, points[i][0], points[i][1], z);
    return 1;
}

int32_t DX9Sprite2D::SetColor(GfxColor argb) {
    // Refused when the sprite was created without the diffuse flag.
    if (!m_created || !m_hasColor) return 0;
    for (int i = 0; i < 4; ++i) m_vertices->SetDiffuse(i, argb);
    return 1;
}

int32_t DX9Sprite2D::SetTexCoords(int32_t set, float uLeft, float vTop, float uRight, float vBottom) {
    if (!m_created || set < 0 || set >= m_sets) return 0;
    m_vertices->SetTexCoord2(0, set, uLeft, vTop);
    m_vertices->SetTexCoord2(1, set, uRight, vTop);
    m_vertices->SetTexCoord2(2, set, uLeft, vBottom);
    m_vertices->SetTexCoord2(3, set, uRight, vBottom);
    return 1;
}

int32_t DX9Sprite2D::SetTexRect(int32_t set, float u, float v, float width, float height) {
    ISprite* self = this;
    // Turns a width and height into right and bottom: u 0.25 with width 0.5 gives uRight 0.75.
    return self->SetTexCoords(set, u, v, u + width, v + height);
}

int32_t DX9Sprite2D::Draw() {
    if (!m_created) return 0;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    // Draws nothing when there is no device or when Apply on the vertex array fails. The four
    // vertices are passed from memory as two strip triangles.
    if (!device || !m_vertices->Apply()) return 0;
    return GfxSucceeded(device->DrawPrimitiveUP(kGfxPrimTriangleStrip, 2, m_vertices->GetData(),
                                                uint32_t(m_vertices->GetStride())))
               ? 1
               : 0;
}
