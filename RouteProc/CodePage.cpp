#include "RouteProc/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace plotweave {

std::u16string FromCodePage(const char* data, size_t size) {
    std::u16string text;
    if (size == 0) return text;
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep the ASCII part, which is all the keys and numbers use.
        for (size_t i = 0; i < size; ++i) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            text.push_back(c < 0x80 ? c : u'\uFFFD');
        }
        return text;
    }
    std::vector<char> out(size * 2 + 16);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    while (inLeft > 0) {
        char* o = out.data();
        size_t outLeft = out.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        size_t produced = out.size() - outLeft;
        for (size_t i = 0; i + 1 < produced; i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(out[i]) |
                                                 (static_cast<unsigned char>(out[i + 1]) << 8)));
        }
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unknown or cut-off sequence: replace one byte and go on.
            text.push_back(u'\uFFFD');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return text;
}

}  // namespace plotweave
