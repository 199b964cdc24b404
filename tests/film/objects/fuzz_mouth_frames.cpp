// Mouth frames come from picture files: whatever sizes and pixels a mouth frame
// and its picture have, the region scan and the copy stay inside both buffers.
//
// Each input makes two pictures of up to 1000 x 500 pixels (2 MiB each), sized
// exactly so that any overrun shows, and the scan reads up to 800 x 452 of
// them: filling and scanning those is most of each input's time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameEngine/film/objects/MouthFrames.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"

namespace {

IFBuffer* MakeBuffer(int w, int h, const uint8_t*& data, size_t& size) {
    auto* fb = new FrameBuffer();
    fb->AddRef();
    if (!fb->Create(w, h, kPixelFormatA8R8G8B8)) return fb;
    auto* bits = static_cast<uint8_t*>(fb->GetBits());
    const size_t pitch = size_t(fb->GetPitch());
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + size_t(y) * pitch;
        int x = 0;
        // Sparse input paints pixels: one byte per pixel (in all four channels)
        // while it lasts, then black; a row at a time, as pictures are large.
        for (; x < w && size; ++x, --size) {
            const uint32_t word = uint32_t(*data++) * 0x01010101u;
            std::memcpy(row + size_t(x) * 4, &word, 4);
        }
        if (x < w) std::memset(row + size_t(x) * 4, 0, size_t(w - x) * 4);
    }
    return fb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Sizes up to 1000 x 500, so frames can be larger or smaller than the scan area.
    const int fw = 1 + data[0] * 1000 / 256, fh = 1 + data[1] * 500 / 256;
    const int pw = 1 + data[2] * 1000 / 256, ph = 1 + data[3] * 500 / 256;
    data += 4;
    size -= 4;
    FILMOBJ::MouthPart part;
    part.frames[0].Attach(MakeBuffer(fw, fh, data, size));
    IFaceHolder<IFBuffer> picture;
    picture.Attach(MakeBuffer(pw, ph, data, size));
    FILMOBJ::ScanMouthRegion(&part);
    FILMOBJ::CopyMouthRegion(part, part.frames[0].Get(), picture.Get());
    return 0;
}
