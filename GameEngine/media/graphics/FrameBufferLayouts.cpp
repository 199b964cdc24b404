// Pixel layouts of frame buffers.

#include "GameEngine/media/graphics/FrameBufferLayouts.h"

#include "common/GraphicResources.h"

int32_t fbBase::Attach(IFrameBufferBase* block) {
    // The given block replaces whatever block was held before; the call always reports 1.
    m_block.Assign(block);
    return 1;
}

int32_t fbBase::ShareFrom(fbBase* other) {
    // Afterwards both layouts hold the same pixel block; a null source leaves this layout with no
    // block.
    m_block.Assign(other ? other->Block() : nullptr);
    return 1;
}

// The base layout cannot convert, so both directions report 0 unless a layout overrides them.
int32_t fbBase::ConvertTo(fbBase*) { return 0; }
int32_t fbBase::ConvertFrom(fbBase*) { return 0; }

int32_t fbBase::NewBlock(int32_t width, int32_t height, int64_t pitch) {
    // The old block is dropped first, so any failure below leaves the layout with no block.
    m_block.Reset();
    // Pitch arrives as 64 bits so a width-derived pitch that overflows 32 bits is refused here
    // before it is narrowed.
    if (width < 0 || height < 0 || pitch < 0 || pitch > INT32_MAX) return 0;
    IFaceHolder<IFrameBufferBase> block(new FrameBufferBase());
    if (!block->Allocate(width, height, int32_t(pitch))) return 0;
    m_block = block;
    return 1;
}

std::unique_ptr<fbBase> fbBase::ForFormat(int32_t formatId) {
    // A8R8G8B8 and X8R8G8B8 share the ARGB32 layout, and UYVY and YUY2 share the YUYV layout; any
    // other id, R5G6B5 included, gives null.
    switch (formatId) {
    case kPixelFormatA8R8G8B8:
    case kPixelFormatX8R8G8B8: return std::make_unique<fbARGB32>(formatId);
    case kPixelFormatA4R4G4B4: return std::make_unique<fbA4R4G4B4>(formatId);
    case kPixelFormatUYVY:
    case kPixelFormatYUY2: return std::make_unique<fbYUYV>(formatId);
    default: return nullptr;
    }
}

int32_t fbARGB32::Create(int32_t width, int32_t height) {
    // The pitch is 4 bytes per pixel, rounded up to a multiple of 4, which it already is: width 3
    // gives 12.
    return NewBlock(width, height, (int64_t(width) * 4 + 3) & ~int64_t(3));
}

int32_t fbARGB32::IsCompatible(fbBase* other) {
    return other && (other->FormatId() == kPixelFormatA8R8G8B8 || other->FormatId() == kPixelFormatX8R8G8B8);
}

int32_t fbARGB32::ConvertTo(fbBase* other) {
    if (!other) return 0;
    // Converting simply makes the other layout share this layout's block, with no pixels copied.
    return other->ShareFrom(this);
}

int32_t fbARGB32::ConvertFrom(fbBase* other) {
    if (!other) return 0;
    return ShareFrom(other);
}

int32_t fbA4R4G4B4::Create(int32_t width, int32_t height) {
    // Two bytes per pixel, rounded up to a multiple of 4: width 3 gives 6, which becomes 8.
    return NewBlock(width, height, (int64_t(width) * 2 + 3) & ~int64_t(3));
}

int32_t fbA4R4G4B4::IsCompatible(fbBase* other) { return other && other->FormatId() == kPixelFormatA4R4G4B4; }

int32_t fbYUYV::Create(int32_t width, int32_t height) {
    // A negative width is passed on unchanged so that NewBlock refuses it.
    if (width < 0) return NewBlock(width, height, 0);
    // Pixels come in pairs, so the width is rounded up to even: width 5 becomes 6 with pitch 12.
    int64_t even = (int64_t(width) + 1) & ~int64_t(1);
    // An even width past INT32_MAX is sent as -1 so the request fails.
    if (even > INT32_MAX) return NewBlock(-1, height, 0);
    return NewBlock(int32_t(even), height, even * 2);
}

// This matches only the layout's own id, so UYVY and YUY2 layouts are not compatible with each
// other.
int32_t fbYUYV::IsCompatible(fbBase* other) { return other && other->FormatId() == m_formatId; }
