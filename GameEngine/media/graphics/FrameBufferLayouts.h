#pragma once
// Pixel layouts of frame buffers: 32-bit ARGB, 16-bit A4R4G4B4 and packed YUV
// pairs. Each layout object holds the pixel block and the pixel-format id it was
// made for.

#include <cstdint>
#include <memory>

#include "GameEngine/media/graphics/FrameBufferBase.h"
#include "common/IFaceHolder.h"

class fbBase {
public:
    explicit fbBase(int32_t formatId) : m_formatId(formatId) {}
    virtual ~fbBase() = default;  // slot 0
    fbBase(const fbBase&) = delete;
    fbBase& operator=(const fbBase&) = delete;

    virtual int32_t Attach(IFrameBufferBase* block);        // slot 1
    virtual int32_t Create(int32_t width, int32_t height) = 0;  // slot 2
    virtual int32_t IsCompatible(fbBase* other) = 0;       // slot 3
    virtual int32_t ShareFrom(fbBase* other);              // slot 4
    virtual int32_t ConvertTo(fbBase* other);              // slot 5
    virtual int32_t ConvertFrom(fbBase* other);            // slot 6

    int32_t FormatId() const { return m_formatId; }
    IFrameBufferBase* Block() const { return m_block.Get(); }

    // The layout class for a pixel-format id, or null when frame buffers do not
    // take that id.
    static std::unique_ptr<fbBase> ForFormat(int32_t formatId);

protected:
    // Drops the held block and allocates a new one; false on failure (no block then).
    int32_t NewBlock(int32_t width, int32_t height, int64_t pitch);

    IFaceHolder<IFrameBufferBase> m_block;
    int32_t m_formatId;
};

class fbARGB32 final : public fbBase {
public:
    using fbBase::fbBase;
    int32_t Create(int32_t width, int32_t height) override;
    int32_t IsCompatible(fbBase* other) override;
    int32_t ConvertTo(fbBase* other) override;
    int32_t ConvertFrom(fbBase* other) override;
};

class fbA4R4G4B4 final : public fbBase {
public:
    using fbBase::fbBase;
    int32_t Create(int32_t width, int32_t height) override;
    int32_t IsCompatible(fbBase* other) override;
};

class fbYUYV final : public fbBase {
public:
    using fbBase::fbBase;
    int32_t Create(int32_t width, int32_t height) override;
    int32_t IsCompatible(fbBase* other) override;
};
