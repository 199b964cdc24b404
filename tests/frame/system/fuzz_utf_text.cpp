// Decodes any bytes as a text file; the result, and where the bytes stopped
// being text, must stay within what the input can produce.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/UtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UtfText text;
    try {
        text.Decode(size ? data : nullptr, static_cast<uint32_t>(size));
    } catch (const CanNotDecodeUTFDataException&) {
        if (size != 0) std::abort();
        return 0;
    }
    if (text.GetLength() > size) std::abort();
    if (text.FirstUndecodedUnit() != UtfText::kAllText && text.FirstUndecodedUnit() > text.GetLength()) std::abort();
    return 0;
}
