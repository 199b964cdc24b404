#pragma once
// Decoding of a Unicode script file into UTF-16 (the byte-order signature
// chooses the form, as for every Unicode text file). An empty file decodes to
// empty text: a script without commands.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/TextCheck.h"

namespace FILM {

// *nonTextAt (when given) receives where the first unit stands that is not
// text of the file's form (a bad sequence, a character cut off by the end
// other than a last Ctrl-Z or NUL byte, a surrogate without its pair, or the
// first of more control characters than text holds; see TextCheck.h), or
// kTextOk.
std::u16string DecodeScriptText(const uint8_t* data, size_t size, size_t* nonTextAt = nullptr);

}  // namespace FILM
