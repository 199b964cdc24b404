/*
 * Copies UTF-16 texts into caller buffers, either all of the text or none of it.
 */
#include "RouteProc/TextUtil.h"

namespace plotweave {

int CopyText(char16_t* out, int capacity, std::u16string_view text) {
    if (!out || capacity <= 0) return 0;
    // The terminator needs its own slot: with capacity 4, "abc" fits, but "abcd" leaves out as the
    // empty text.
    if (text.size() + 1 > static_cast<size_t>(capacity)) {
        out[0] = 0;
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return static_cast<int>(text.size());
}

int CopyAscii(char16_t* out, int capacity, std::string_view ascii) { return CopyText(out, capacity, AsciiToWide(ascii)); }

}  // namespace plotweave
