#pragma once
// The pixel block under a frame buffer: width, height, pitch, row order and the
// memory (its own or the caller's).

#include <cstdint>
#include <memory>

#include "common/IFace.h"
#include "common/InterfaceBase.h"

struct IFrameBufferBase : IFace {
    virtual int32_t Attach(int32_t width, int32_t height, int32_t pitch, void* bits) = 0;  // slot 2
    virtual int32_t Allocate(int32_t width, int32_t height, int32_t pitch) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetPitch() = 0;
    virtual void* GetBits() = 0;
    virtual int32_t IsBottomUp() = 0;
    virtual void SetBottomUp(int32_t bottomUp) = 0;  // slot 9

protected:
    ~IFrameBufferBase() = default;
};

// Largest width or height of a frame buffer, and the largest pixel block.
constexpr int32_t kMaxFrameBufferDimension = 16384;
constexpr uint64_t kMaxFrameBufferBytes = uint64_t(1) << 28;  // 8192 x 8192 x 4

class FrameBufferBase final : public InterfaceBase<IFrameBufferBase> {
public:
    FrameBufferBase() = default;

    int32_t Attach(int32_t width, int32_t height, int32_t pitch, void* bits) override;
    // Allocates pitch x height + 16 bytes (not cleared). Refuses negative or
    // oversized values (the block is then left empty) and reports it as 0.
    int32_t Allocate(int32_t width, int32_t height, int32_t pitch) override;
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    int32_t GetPitch() override { return m_pitch; }
    void* GetBits() override { return m_bits; }
    int32_t IsBottomUp() override { return m_bottomUp ? 1 : 0; }
    void SetBottomUp(int32_t bottomUp) override { m_bottomUp = bottomUp != 0; }

protected:
    ~FrameBufferBase() override = default;

private:
    void Free();

    int32_t m_width = -1, m_height = -1, m_pitch = -1;
    bool m_ownsMemory = false;
    bool m_bottomUp = false;
    void* m_bits = nullptr;
    std::unique_ptr<uint8_t[]> m_memory;
};
