// Vertex arrays.

#include "GameEngine/media/graphics/DX9FVF.h"

#include <cstring>

#include "GameEngine/media/graphics/DX9GraphicBase.h"

// Lays out the vertex in a fixed order: position first (12 bytes, or 16 with the reciprocal w),
// then diffuse and specular at 4 bytes each, then each texture set at the size named by its
// two-bit code. Example: XYZ with diffuse and one two-float set puts diffuse at 12, the set at 16,
// and gives stride 24.
bool DX9FVF::ParseFVF(uint32_t code) {
    m_position = code & kGfxFvfPositionMask;
    if (m_position == kGfxFvfXyz) m_stride = 12;
    else if (m_position == kGfxFvfXyzRhw) m_stride = 16;
    else return false;
    code &= ~kGfxFvfPositionMask;
    // An offset of 0 marks a missing colour; position always comes first, so a present colour
    // never sits at 0.
    m_diffuse = m_specular = 0;
    if (code & kGfxFvfDiffuse) m_diffuse = m_stride, m_stride += 4, code &= ~kGfxFvfDiffuse;
    if (code & kGfxFvfSpecular) m_specular = m_stride, m_stride += 4, code &= ~kGfxFvfSpecular;
    m_sets = int32_t((code & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift);
    if (m_sets > 8) return false;
    m_texOffset.assign(size_t(m_sets), 0);
    m_texSize.assign(size_t(m_sets), 0);
    static const int32_t kBytes[4] = {8, 12, 16, 4};
    for (int32_t i = 0; i < m_sets; ++i) {
        // Size codes 0, 1, 2 and 3 give 2, 3, 4 and 1 floats, per kBytes.
        int32_t sizeCode = int32_t((code >> (16 + 2 * i)) & 3);
        m_texOffset[size_t(i)] = m_stride;
        m_texSize[size_t(i)] = sizeCode;
        m_stride += kBytes[sizeCode];
    }
    // Any bit in 0–7 or 12–15 left after the known flags are removed rejects the code; the layout
    // fields are already written by then.
    return (code & 0xF0FF) == 0;
}

bool DX9FVF::Create(uint32_t fvf, int32_t count) {
    m_count = count;
    m_fvf = fvf;
    // On failure the array is emptied and the count set to 0, while m_fvf keeps the rejected code.
    if (count < 0 || count > (1 << 20) || !ParseFVF(fvf)) {
        m_data.clear();
        m_count = 0;
        return false;
    }
    m_data.assign(size_t(m_stride) * size_t(count), 0);
    return true;
}

bool DX9FVF::Apply() {
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    return device && GfxSucceeded(device->SetFVF(m_fvf));
}

bool DX9FVF::SetPosition(int32_t i, float x, float y, float z) {
    if (i < 0 || i >= m_count) return false;
    float v[4] = {x, y, z, 1.0f};
    // For the pretransformed position this also writes w = 1 as the fourth float.
    std::memcpy(Vertex(i), v, m_position == kGfxFvfXyzRhw ? 16 : 12);
    return true;
}

bool DX9FVF::SetDiffuse(int32_t i, uint32_t color) {
    if (!m_diffuse || i < 0 || i >= m_count) return false;
    std::memcpy(Vertex(i) + m_diffuse, &color, 4);
    return true;
}

bool DX9FVF::SetSpecular(int32_t i, uint32_t color) {
    if (!m_specular || i < 0 || i >= m_count) return false;
    std::memcpy(Vertex(i) + m_specular, &color, 4);
    return true;
}

bool DX9FVF::SetTexCoord2(int32_t i, int32_t set, float u, float v) {
    // Only sets stored as two floats (size code 0) can be written here.
    if (i < 0 || i >= m_count || set < 0 || set >= m_sets || m_texSize[size_t(set)] != 0) return false;
    float uv[2] = {u, v};
    std::memcpy(Vertex(i) + m_texOffset[size_t(set)], uv, 8);
    return true;
}
