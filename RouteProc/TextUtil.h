#pragma once
// Small helpers for the UTF-16 texts the library hands out.

#include <string>
#include <string_view>

#include "platform/core/Text.h"

namespace plotweave {

// Copies text and its terminator into out when all of it fits in capacity;
// otherwise writes the empty text (when capacity > 0). Returns the characters
// copied (without the terminator).
int CopyText(char16_t* out, int capacity, std::u16string_view text);
// Copies an ASCII text widened to UTF-16, as CopyText.
int CopyAscii(char16_t* out, int capacity, std::string_view ascii);

}  // namespace plotweave
