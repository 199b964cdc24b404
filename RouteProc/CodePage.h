#pragma once
// Conversion of 8-bit text in the system code page (CP932) to UTF-16.

#include <cstddef>
#include <string>

namespace plotweave {

// Converts size bytes; a byte sequence the code page does not know becomes U+FFFD.
std::u16string FromCodePage(const char* data, size_t size);

}  // namespace plotweave
