#include "GameEngine/film/script/ScriptText.h"

#include <cstring>

namespace FILM {

namespace {

constexpr char16_t kReplacement = 0x25A1;

void PutCodePoint(std::u16string& out, uint32_t c) {
    if (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) {
        out.push_back(static_cast<char16_t>(c));
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
        out.push_back(static_cast<char16_t>(((c - 0x10000) >> 10) + 0xD800));
        out.push_back(static_cast<char16_t>((c & 0x3FF) + 0xDC00));
    } else {
        out.push_back(kReplacement);
    }
}

void DecodeUtf16(const uint8_t* p, size_t n, bool bigEndian, std::u16string& out) {
    out.reserve(n / 2);
    for (size_t i = 0; i + 1 < n; i += 2)  // a trailing odd byte is dropped
        out.push_back(static_cast<char16_t>(bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i] | p[i + 1] << 8)));
}

void DecodeUtf32(const uint8_t* p, size_t n, bool bigEndian, std::u16string& out) {
    for (size_t i = 0; i + 3 < n; i += 4) {  // a cut-off unit at the end is dropped
        uint32_t c = bigEndian ? (uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3])
                               : (uint32_t(p[i + 3]) << 24 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 1]) << 8 | p[i]);
        PutCodePoint(out, c);
    }
}

void DecodeUtf8(const uint8_t* p, size_t n, std::u16string& out) {
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = p[i];
        size_t more;
        uint32_t c;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            more = 3, c = lead & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (i + more >= n) return;  // a sequence cut off at the end ends the text
        size_t k = 1;
        for (; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) break;
            c = c << 6 | (p[i + k] & 0x3F);
        }
        if (k <= more) {  // not a continuation: invalid, and that byte starts the next sequence
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        PutCodePoint(out, c);
        i += 1 + more;
    }
}

bool Starts(const uint8_t* p, size_t n, const char* sig, size_t len) { return n >= len && std::memcmp(p, sig, len) == 0; }

}  // namespace

std::u16string DecodeScriptText(const uint8_t* data, size_t size) {
    std::u16string out;
    if (!data || size == 0) return out;
    if (Starts(data, size, "\xFF\xFE\x00\x00", 4)) DecodeUtf32(data + 4, size - 4, false, out);
    else if (Starts(data, size, "\x00\x00\xFE\xFF", 4)) DecodeUtf32(data + 4, size - 4, true, out);
    else if (Starts(data, size, "\xFF\xFE", 2)) DecodeUtf16(data + 2, size - 2, false, out);
    else if (Starts(data, size, "\xFE\xFF", 2)) DecodeUtf16(data + 2, size - 2, true, out);
    else if (Starts(data, size, "\xEF\xBB\xBF", 3)) DecodeUtf8(data + 3, size - 3, out);
    else DecodeUtf8(data, size, out);
    return out;
}

}  // namespace FILM
