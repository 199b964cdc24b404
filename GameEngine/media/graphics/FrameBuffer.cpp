// Frame buffers.

#include "GameEngine/media/graphics/FrameBuffer.h"

#include <cstring>

#include "GameEngine/media/graphics/BmpReader.h"
#include "GameEngine/media/graphics/PngReader.h"
#include "GameEngine/frame/system/ProblemReport.h"

namespace {
// A picture file that could not be decoded is named (once a run).
int32_t Unusable(IFile* file, std::u16string_view kind) {
    const char16_t* name = file->GetName();
    // A file with no name is still reported, under an empty path.
    const std::u16string_view path = name ? name : u"";
    ReportFileProblemf(path, u"The picture file %s cannot be shown: it is not a %s picture or it is damaged.",
                       u"画像ファイル「%s」を表示できません（%s画像ではないか、壊れています）。",
                       path, kind);
    // Returns 0 so loaders can return the call directly.
    return 0;
}
}  // namespace

// An unknown format id keeps the current layout. A known one replaces it even if sizing the new
// layout fails.
int32_t FrameBuffer::Create(int32_t width, int32_t height, int32_t pixelFormatId) {
    std::unique_ptr<fbBase> layout = fbBase::ForFormat(pixelFormatId);
    if (!layout) return 0;
    m_layout = std::move(layout);
    return m_layout->Create(width, height) ? 1 : 0;
}

// Without a block, the getters report -1, a null pointer or 0.
int32_t FrameBuffer::GetWidth() { return Block() ? Block()->GetWidth() : -1; }
int32_t FrameBuffer::GetHeight() { return Block() ? Block()->GetHeight() : -1; }
int32_t FrameBuffer::GetPitch() { return Block() ? Block()->GetPitch() : -1; }
int32_t FrameBuffer::GetFormat() { return m_layout ? m_layout->FormatId() : -1; }
void* FrameBuffer::GetBits() { return Block() ? Block()->GetBits() : nullptr; }
int32_t FrameBuffer::IsBottomUp() { return Block() ? Block()->IsBottomUp() : 0; }

// Reads into a fresh A8R8G8B8 layout and installs it only after every row is read. A failure,
// whether thrown or returned, therefore keeps the previous picture. The work runs under m_lock.
int32_t FrameBuffer::LoadPNG(IFile* file) {
    if (!file) return 0;
    CriticalSectionLock lock(m_lock);
    try {
        PngReader reader(file);
        if (!reader.ReadHeader()) return Unusable(file, u"PNG");
        std::unique_ptr<fbBase> layout = fbBase::ForFormat(kPixelFormatA8R8G8B8);
        if (!layout->Create(reader.Width(), reader.Height())) return Unusable(file, u"PNG");
        IFrameBufferBase* block = layout->Block();
        if (!reader.ReadRows(static_cast<uint8_t*>(block->GetBits()), block->GetPitch())) return Unusable(file, u"PNG");
        m_layout = std::move(layout);
        return 1;
    } catch (const loadPNGException&) {
        return Unusable(file, u"PNG");
    }
}

// Unlike LoadPNG, Create replaces the layout before the copy, and no lock is taken. Each row
// copies width times 4 bytes into rows spaced by the pitch, so a width of 10 copies 40 bytes per
// row whatever the pitch. The bitmap's row order is kept as the bottom-up flag.
int32_t FrameBuffer::LoadBMP(IFile* file) {
    if (!file) return 0;
    BmpReader bmp;
    if (!bmp.Read(file) || !Create(bmp.Width(), bmp.Height(), kPixelFormatA8R8G8B8)) return Unusable(file, u"BMP");
    IFrameBufferBase* block = Block();
    auto* bits = static_cast<uint8_t*>(block->GetBits());
    for (int32_t y = 0; y < bmp.Height(); ++y)
        std::memcpy(bits + size_t(y) * size_t(block->GetPitch()), bmp.Row(y), size_t(bmp.Width()) * 4);
    block->SetBottomUp(bmp.IsBottomUp() ? 1 : 0);
    return 1;
}

// Turns the first byte of every 4-byte pixel into its alpha and sets the other three bytes to 255,
// so bytes (40, 80, 120, 255) become (255, 255, 255, 40). The loop walks the full pitch, padding
// included. A buffer with no bits or a pitch under 4 is left alone and still reports 1.
int32_t FrameBuffer::MakeAlphaMask() {
    IFrameBufferBase* block = Block();
    if (!block) return 0;
    auto* bits = static_cast<uint8_t*>(block->GetBits());
    int32_t pitch = block->GetPitch(), height = block->GetHeight();
    if (!bits || pitch < 4) return 1;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bits + size_t(y) * size_t(pitch);
        for (int32_t x = 0; x + 4 <= pitch; x += 4) {
            row[x + 3] = row[x];
            row[x] = row[x + 1] = row[x + 2] = 255;
        }
    }
    return 1;
}

// Changes every fourth byte from offset 3 across pitch times height, clamped to 0..255, and leaves
// alpha 0 and 255 as they are. Adding 80 to 200 gives 255, and subtracting 80 from 50 gives 0;
// later calls then skip that pixel.
int32_t FrameBuffer::AdjustAlpha(uint8_t delta, int32_t subtract) {
    IFrameBufferBase* block = Block();
    if (!block) return 0;
    auto* bits = static_cast<uint8_t*>(block->GetBits());
    if (!bits || block->GetPitch() <= 0 || block->GetHeight() <= 0) return 1;
    size_t total = size_t(block->GetPitch()) * size_t(block->GetHeight());
    for (size_t i = 3; i < total; i += 4) {
        uint8_t a = bits[i];
        if (a == 0 || a == 255) continue;
        int v = subtract ? int(a) - int(delta) : int(a) + int(delta);
        bits[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return 1;
}
