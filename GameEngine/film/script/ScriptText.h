#pragma once
// Decoding of a Unicode script file into UTF-16 (the byte-order signature
// chooses the form, as for every Unicode text file). An empty file decodes to
// empty text: a script without commands.

#include <cstddef>
#include <cstdint>
#include <string>

namespace FILM {

std::u16string DecodeScriptText(const uint8_t* data, size_t size);

}  // namespace FILM
