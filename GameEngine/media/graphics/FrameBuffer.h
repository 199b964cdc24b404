/*
 * Declares a frame buffer behind the IFBuffer interface. A layout object made for one pixel format
 * holds the pixel block, and the buffer reaches the block's size, pitch, bits and row order
 * through that layout. Block() returns null until a layout exists, so anything using it must
 * handle null.
 */
#pragma once
// Frame buffer: a picture in ordinary memory behind IFBuffer.

#include <memory>

#include "GameEngine/media/graphics/FrameBufferLayouts.h"
#include "common/GraphicResources.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

class FrameBuffer final : public InterfaceBase<IFBuffer> {
public:
    FrameBuffer() = default;

    int32_t Create(int32_t width, int32_t height, int32_t pixelFormatId) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t GetPitch() override;
    int32_t GetFormat() override;
    void* GetBits() override;
    int32_t IsBottomUp() override;
    int32_t LoadPNG(IFile* file) override;
    int32_t LoadBMP(IFile* file) override;
    int32_t MakeAlphaMask() override;
    int32_t AdjustAlpha(uint8_t delta, int32_t subtract) override;

protected:
    ~FrameBuffer() override = default;

private:
    IFrameBufferBase* Block() const { return m_layout ? m_layout->Block() : nullptr; }

    CriticalSection m_lock;
    std::unique_ptr<fbBase> m_layout;
};
