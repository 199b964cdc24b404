// The pixel block under a frame buffer.

#include "GameEngine/media/graphics/FrameBufferBase.h"

#include <new>

// Releases only memory that Allocate made; memory given to Attach is never freed here. The width,
// height and pitch are left as they were.
void FrameBufferBase::Free() {
    m_memory.reset();
    m_ownsMemory = false;
    m_bits = nullptr;
}

// Points at the caller's memory without taking ownership and without checking any value, always
// reporting 1; row order goes back to top-down.
int32_t FrameBufferBase::Attach(int32_t width, int32_t height, int32_t pitch, void* bits) {
    Free();
    m_width = width, m_height = height, m_pitch = pitch;
    m_bits = bits;
    m_bottomUp = false;
    return 1;
}

int32_t FrameBufferBase::Allocate(int32_t width, int32_t height, int32_t pitch) {
    Free();
    m_bottomUp = false;
    // Set to -1 before the checks, so a refused request leaves the block reading as empty.
    m_width = m_height = m_pitch = -1;
    if (width < 0 || height < 0 || pitch < 0 || width > kMaxFrameBufferDimension ||
        height > kMaxFrameBufferDimension)
        return 0;
    uint64_t bytes = uint64_t(pitch) * uint64_t(height);
    // For example, pitch 65536 with height 8192 needs 2^29 bytes, over the 2^28 cap, and is
    // refused.
    if (bytes > kMaxFrameBufferBytes) return 0;
    // The nothrow form turns an allocation failure into a null pointer, so it returns 0 instead of
    // throwing.
    m_memory.reset(new (std::nothrow) uint8_t[bytes + 16]);
    if (!m_memory) return 0;
    m_ownsMemory = true;
    m_bits = m_memory.get();
    m_width = width, m_height = height, m_pitch = pitch;
    return 1;
}
