#pragma once
// An array of vertices in memory laid out by a flexible vertex format code,
// with setters for single components. Sprites hold one of four vertices.

#include <cstdint>
#include <vector>

#include "common/IFace.h"
#include "common/InterfaceBase.h"

class DX9FVF final : public InterfaceBase<IFace> {
public:
    DX9FVF() = default;

    bool Create(uint32_t fvf, int32_t count);
    // Sets the code as the vertex format of the graphic base's device.
    bool Apply();
    uint8_t* GetData() { return m_data.data(); }
    int32_t GetStride() const { return m_stride; }
    int32_t GetCount() const { return m_count; }
    uint32_t GetFVF() const { return m_fvf; }
    int32_t GetDiffuseOffset() const { return m_diffuse; }
    int32_t GetSpecularOffset() const { return m_specular; }
    int32_t GetTexCoordOffset(int set) const { return set >= 0 && set < m_sets ? m_texOffset[size_t(set)] : -1; }

    bool SetPosition(int32_t i, float x, float y, float z);
    bool SetDiffuse(int32_t i, uint32_t color);
    bool SetSpecular(int32_t i, uint32_t color);
    bool SetTexCoord2(int32_t i, int32_t set, float u, float v);

protected:
    ~DX9FVF() override = default;

private:
    bool ParseFVF(uint32_t fvf);
    uint8_t* Vertex(int32_t i) { return m_data.data() + size_t(i) * size_t(m_stride); }

    std::vector<uint8_t> m_data;
    uint32_t m_fvf = 0;
    int32_t m_count = 0;
    int32_t m_sets = 0;
    int32_t m_stride = 0;
    uint32_t m_position = 0;
    int32_t m_diffuse = 0;
    int32_t m_specular = 0;
    std::vector<int32_t> m_texOffset;
    std::vector<int32_t> m_texSize;
};
