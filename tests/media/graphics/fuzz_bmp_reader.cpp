// Any bytes as a BMP picture: loading must fail cleanly or give a consistent buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IFaceHolder<IFile> file(new MemoryFile(std::vector<uint8_t>(data, data + size)));
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    if (fb->LoadBMP(file.Get())) {
        auto* bits = static_cast<volatile uint8_t*>(fb->GetBits());
        size_t total = size_t(fb->GetPitch()) * size_t(fb->GetHeight());
        uint8_t sum = 0;
        for (size_t i = 0; i < total; ++i) sum = uint8_t(sum + bits[i]);
        (void)sum;
    }
    return 0;
}
