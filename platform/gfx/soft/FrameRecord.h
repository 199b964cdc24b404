#pragma once
// The drawing of one frame into the back buffer, held back until Present: its
// clears, draws and copies with everything their pixels depend on (the device
// states, the vertices, the content stamps of the pictures they read). Present
// compares the record with that of the frame shown last; a frame that would
// come out the same is not drawn again.
//
// The record holds a reference to every picture its operations read, so none
// goes away before the frame is drawn; the signature it builds on the way is
// what two frames are compared by, and holds no reference.

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/soft/DeviceStates.h"
#include "platform/gfx/soft/SoftResources.h"

namespace gfxsoft {

struct FrameOp {
    enum Kind : uint32_t { kClear, kDraw, kStretch };
    Kind kind = kClear;
    // kClear: rectangles [rectFirst, rectFirst + rectCount) of the record, or
    // the whole target when wholeTarget is set.
    bool wholeTarget = false;
    uint32_t rectFirst = 0, rectCount = 0;
    GfxColor color = 0;
    // kDraw
    GfxPrimitiveType type = kGfxPrimTriangleList;
    uint32_t count = 0, stride = 0;
    size_t vertexOffset = 0;
    uint32_t statesIndex = 0;
    IGfxTexture* texture = nullptr;  // held; the texture of stage 0, or null
    // kStretch
    SoftSurface* source = nullptr;  // held
    // The pixels the operation reads: the texture's level or the source.
    SoftSurface* read = nullptr;
    GfxRect sourceRect{0, 0, 0, 0}, destRect{0, 0, 0, 0};
    GfxTextureFilter filter = kGfxTexfNone;
};

class FrameRecord {
public:
    FrameRecord() = default;
    ~FrameRecord() { Reset(); }
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    // Forgets every operation and lets go of what they hold.
    void Reset();
    bool Empty() const { return m_ops.empty(); }
    // The operations begin with a clear of the whole target: what they draw
    // does not depend on what the back buffer held before.
    bool StartsClean() const { return m_clean; }
    // Bytes of vertices and states held (a record that grows past a limit is
    // drawn at once instead).
    size_t HeldBytes() const { return m_vertices.size() + m_states.size() * sizeof(DeviceStates); }

    // A clear of the target (width x height); rects as Clear takes them. A
    // clear of the whole target starts the record afresh.
    void AddClear(uint32_t count, const GfxRect* rects, GfxColor color, uint32_t width, uint32_t height);
    // A draw of vertexCount vertices, stride bytes apart, with the states and
    // the texture (null or a texture of the device) in force.
    void AddDraw(const DeviceStates& states, SoftTexture* texture, GfxPrimitiveType type, uint32_t count,
                 const uint8_t* vertices, uint32_t stride, uint32_t vertexCount);
    // A scaled copy from a surface of the device.
    void AddStretch(SoftSurface* source, const GfxRect& sourceRect, const GfxRect& destRect, GfxTextureFilter filter);

    // Whether an operation reads the pixels of the surface.
    bool Reads(const SoftSurface* surface) const;

    const std::vector<FrameOp>& Ops() const { return m_ops; }
    const DeviceStates& States(const FrameOp& op) const { return m_states[op.statesIndex]; }
    const uint8_t* Vertices(const FrameOp& op) const { return m_vertices.data() + op.vertexOffset; }
    const GfxRect* Rects(const FrameOp& op) const { return m_rects.data() + op.rectFirst; }

    // What the frame's pixels depend on, as bytes: two records with equal
    // signatures that both start clean draw the same pixels.
    const std::vector<uint8_t>& Signature() const { return m_signature; }
    // Hands the signature over (swapped with *out), for the comparison with
    // the next frame.
    void TakeSignature(std::vector<uint8_t>* out) { m_signature.swap(*out); }

private:
    template <class T>
    void Put(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_signature.insert(m_signature.end(), p, p + sizeof(T));
    }
    void PutBytes(const uint8_t* p, size_t n) { m_signature.insert(m_signature.end(), p, p + n); }

    std::vector<FrameOp> m_ops;
    std::vector<DeviceStates> m_states;
    std::vector<uint8_t> m_vertices;
    std::vector<GfxRect> m_rects;
    std::vector<uint8_t> m_signature;
    bool m_clean = false;
};

}  // namespace gfxsoft
