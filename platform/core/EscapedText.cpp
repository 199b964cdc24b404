#include "platform/core/EscapedText.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace {

constexpr bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool HasControlCharacter(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return IsControlCharacter(c); });
}

std::string EscapeControlCharacters(std::u16string_view text, std::u16string_view alsoEscaped) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
            case u'\n': out += u"\\n"; continue;
            case u'\r': out += u"\\r"; continue;
            case u'\t': out += u"\\t"; continue;
            case u'\\': out += u"\\\\"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += Format(u"\\x%02X", unsigned(c));
        } else if ((c >= 0x80 && c <= 0x9F) || (IsLow(c) && !(i > 0 && IsHigh(text[i - 1]))) ||
                   (IsHigh(c) && !(i + 1 < text.size() && IsLow(text[i + 1])))) {
            out += Format(u"\\u%04X", unsigned(c));
        } else {
            if (alsoEscaped.find(c) != std::u16string_view::npos) out += u'\\';
            out += c;
        }
    }
    return WideToUtf8(out);
}
