// Any bytes as a PNG picture: decoding must fail cleanly or give a consistent buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetDebugSink([](std::u16string_view) {}), true);
    (void)quiet;
    IFaceHolder<IFile> file(new MemoryFile(std::vector<uint8_t>(data, data + size)));
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    if (fb->LoadPNG(file.Get())) {
        // Touch every decoded byte so the sanitizer sees any overrun.
        auto* bits = static_cast<volatile uint8_t*>(fb->GetBits());
        size_t total = size_t(fb->GetPitch()) * size_t(fb->GetHeight());
        uint8_t sum = 0;
        for (size_t i = 0; i < total; ++i) sum = uint8_t(sum + bits[i]);
        (void)sum;
    }
    return 0;
}
