// The held-back frame of the software device.

#include "platform/gfx/soft/FrameRecord.h"

#include <cstring>

namespace gfxsoft {

void FrameRecord::Reset() {
    for (FrameOp& op : m_ops) {
        if (op.texture) op.texture->Release();
        if (op.source) op.source->Release();
    }
    m_ops.clear();
    m_states.clear();
    m_vertices.clear();
    m_rects.clear();
    m_signature.clear();
    m_clean = false;
}

void FrameRecord::AddClear(uint32_t count, const GfxRect* rects, GfxColor color, uint32_t width, uint32_t height) {
    bool whole = rects == nullptr;
    for (uint32_t i = 0; rects && i < count && !whole; ++i)
        whole = rects[i].left <= 0 && rects[i].top <= 0 && rects[i].right >= int32_t(width) &&
                rects[i].bottom >= int32_t(height);
    if (whole) {
        // Nothing drawn before shows through: the frame starts here.
        Reset();
        m_clean = true;
    }
    FrameOp op;
    op.kind = FrameOp::kClear;
    op.color = color;
    op.wholeTarget = whole;
    if (!whole) {
        op.rectFirst = uint32_t(m_rects.size());
        op.rectCount = rects ? count : 0;
        m_rects.insert(m_rects.end(), rects, rects + op.rectCount);
    }
    Put(op.kind);
    Put(color);
    Put(uint8_t(whole));
    Put(op.rectCount);
    if (op.rectCount) PutBytes(reinterpret_cast<const uint8_t*>(Rects(op)), sizeof(GfxRect) * op.rectCount);
    m_ops.push_back(op);
}

void FrameRecord::AddDraw(const DeviceStates& states, SoftTexture* texture, GfxPrimitiveType type, uint32_t count,
                          const uint8_t* vertices, uint32_t stride, uint32_t vertexCount) {
    FrameOp op;
    op.kind = FrameOp::kDraw;
    op.type = type;
    op.count = count;
    op.stride = stride;
    // Consecutive draws mostly share their states: a copy is kept (and
    // signed) only when they changed.
    const bool newStates = m_states.empty() || std::memcmp(&m_states.back(), &states, sizeof(DeviceStates)) != 0;
    if (newStates) m_states.push_back(states);
    op.statesIndex = uint32_t(m_states.size() - 1);
    const size_t bytes = size_t(stride) * vertexCount;
    op.vertexOffset = m_vertices.size();
    m_vertices.insert(m_vertices.end(), vertices, vertices + bytes);
    op.texture = texture;
    op.read = texture ? texture->Level() : nullptr;
    if (texture) texture->AddRef();
    // The stamp stands for the texture and its pixels both: no other content
    // of any surface has the same one.
    const uint64_t textureStamp = op.read ? op.read->Stamp() : 0;
    Put(op.kind);
    Put(type);
    Put(count);
    Put(stride);
    Put(textureStamp);
    Put(uint8_t(newStates));
    if (newStates) Put(states);
    PutBytes(vertices, bytes);
    m_ops.push_back(op);
}

void FrameRecord::AddStretch(SoftSurface* source, const GfxRect& sourceRect, const GfxRect& destRect,
                             GfxTextureFilter filter) {
    FrameOp op;
    op.kind = FrameOp::kStretch;
    op.source = source;
    op.read = source;
    source->AddRef();
    const uint64_t sourceStamp = source->Stamp();
    op.sourceRect = sourceRect;
    op.destRect = destRect;
    op.filter = filter;
    Put(op.kind);
    Put(sourceStamp);
    Put(sourceRect);
    Put(destRect);
    Put(filter);
    m_ops.push_back(op);
}

bool FrameRecord::Reads(const SoftSurface* surface) const {
    for (const FrameOp& op : m_ops)
        if (op.read == surface) return true;
    return false;
}

}  // namespace gfxsoft
