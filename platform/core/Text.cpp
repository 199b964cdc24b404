/*
 * Converts text between UTF-16, CP932 and UTF-8, and provides bounded copies and ASCII case
 * folding. CP932 goes through the cp932 tables: `single` for one-byte codes, `dbl` for lead/trail
 * pairs, and `rev` for the way back. UTF-8 uses bit arithmetic alone. The pointer-and-capacity
 * forms convert the whole text to a string first. They then hand it to CopyAnsi or CopyWide, which
 * cut it through TruncateAnsi or TruncateWide so that no pair is split, and always write a
 * terminator.
 */
#include "platform/core/Text.h"

#include <cstring>

#include "platform/core/Cp932Tables.h"

namespace {

// Table lookups keep the conversions fast, thread-safe and independent of the
// process locale, and give the bounded copies exact knowledge of character
// boundaries.
using cp932::IsTrailByte;
using cp932::kNone;

const cp932::Tables& Tables() { return cp932::kTables; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string AnsiToWide(std::string_view text) {
    const cp932::Tables& t = Tables();
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        // Bytes below 0x80 map to the same code unit without a table lookup.
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        } else if (IsAnsiLeadByte(b)) {
            if (i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) {
                // `dbl` is indexed by lead minus 0x80: lead 0x82 with trail 0xA0 reads
                // dbl[2][0xA0]. A kNone entry is a pair with no character and becomes U+FFFD.
                char16_t c = t.dbl[b - 0x80][static_cast<uint8_t>(text[i + 1])];
                out.push_back(c == kNone ? kWideDefaultChar : c);
                i += 2;
            } else {
                // A lead byte without a trail byte: the lead alone is dropped as one
                // bad character; the next byte starts a new character.
                out.push_back(kWideDefaultChar);
                ++i;
            }
        } else {
            // The bytes left here are 0x80, 0xA0-0xDF and 0xFD-0xFF, which are neither ASCII nor
            // lead bytes.
            char16_t c = t.single[b];
            out.push_back(c == kNone ? kWideDefaultChar : c);
            ++i;
        }
    }
    return out;
}

std::string WideToAnsi(std::u16string_view text) {
    const cp932::Tables& t = Tables();
    std::string out;
    // Each unit gives at most two bytes, so one reservation covers the whole output.
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // U+0000 is handled before the lookup because a `rev` code of 0 marks a unit with no
        // mapping and would turn NUL into '?'.
        if (c == 0) {
            out.push_back('\0');
            continue;
        }
        // A valid pair consumes both units and yields a single '?'. A lone surrogate falls through
        // to the `rev` lookup.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;  // no character outside the BMP exists in CP932
            out.push_back(kAnsiDefaultChar);
            continue;
        }
        // Codes below 0x100 are one byte; others are written lead byte first, so 0x82A0 becomes
        // 0x82, 0xA0.
        uint16_t code = t.rev[c];
        if (code == 0) out.push_back(kAnsiDefaultChar);
        else if (code < 0x100) out.push_back(static_cast<char>(code));
        else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
    return out;
}

int WideToAnsi(const char16_t* text, char* out, int outBytes) {
    if (!out || outBytes <= 0) return 0;
    if (!text) {
        out[0] = '\0';
        return 0;
    }
    // The whole text is converted before the cut, so at most outBytes - 1 bytes plus the
    // terminator are written.
    std::string a = WideToAnsi(std::u16string_view(text, WideLength(text)));
    return static_cast<int>(CopyAnsi(out, static_cast<size_t>(outBytes), a));
}

int AnsiToWide(const char* text, char16_t* out, int outChars) {
    if (!out || outChars <= 0) return 0;
    if (!text) {
        out[0] = 0;
        return 0;
    }
    std::u16string w = AnsiToWide(std::string_view(text));
    return static_cast<int>(CopyWide(out, static_cast<size_t>(outChars), w));
}

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate becomes U+FFFD, written as three bytes.
            c = kWideDefaultChar;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        int extra;
        uint32_t c;
        uint32_t min;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            out.push_back(kWideDefaultChar);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<uint8_t>(text[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<uint8_t>(text[j]) & 0x3F);
        }
        // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. On a break, j stays on
        // the offending byte, so E3 41 gives U+FFFD and then 'A'.
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A byte that is not a continuation is left for the next character.
            out.push_back(kWideDefaultChar);
            i = j;
            continue;
        }
        if (c >= 0x10000) {
            // Example: 0x1F600 splits into 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i = j;
    }
    return out;
}

size_t WideLength(const char16_t* text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

std::u16string_view TruncateWide(std::u16string_view src, size_t maxUnits) {
    // The result views src's storage, so src must outlive it.
    if (src.size() <= maxUnits) return src;
    size_t n = maxUnits;
    // Do not keep the high half of a pair whose low half is cut off.
    if (n > 0 && IsHighSurrogate(src[n - 1]) && IsLowSurrogate(src[n])) --n;
    return src.substr(0, n);
}

std::string_view TruncateAnsi(std::string_view src, size_t maxBytes) {
    if (src.size() <= maxBytes) return src;
    // Character boundaries are only known walking from the start: a trail byte
    // can look like a lead byte.
    size_t i = 0;
    while (i < src.size()) {
        // A lead byte in the last position counts as one byte. Example: "A", 0x82, 0xA0 with
        // maxBytes 2 stops after "A", since 1 + 2 > 2.
        size_t step = (IsAnsiLeadByte(static_cast<uint8_t>(src[i])) && i + 1 < src.size()) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return src.substr(0, i);
}

size_t CopyWide(char16_t* dst, size_t capacity, std::u16string_view src) {
    if (!dst || capacity == 0) return 0;
    // One unit is kept for the terminator; with capacity 1 only the terminator is written.
    std::u16string_view s = TruncateWide(src, capacity - 1);
    if (!s.empty()) std::memcpy(dst, s.data(), s.size() * sizeof(char16_t));
    dst[s.size()] = 0;
    return s.size();
}

size_t CopyAnsi(char* dst, size_t capacity, std::string_view src) {
    if (!dst || capacity == 0) return 0;
    std::string_view s = TruncateAnsi(src, capacity - 1);
    if (!s.empty()) std::memcpy(dst, s.data(), s.size());
    dst[s.size()] = '\0';
    return s.size();
}

std::u16string ToLowerAscii(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = ToLowerAscii(c);
    return out;
}

std::u16string ToUpperAscii(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = ToUpperAscii(c);
    return out;
}

int CompareNoCaseAscii(std::u16string_view a, std::u16string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Folded units compare by value, so "_" (0x5F) sorts before "Z" (folded to 0x7A).
        char16_t x = ToLowerAscii(a[i]), y = ToLowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
    // The length test skips the walk for texts of different lengths.
    return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}

std::u16string AsciiToWide(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    // Each byte is widened as unsigned, so bytes 0x80-0xFF become U+0080-U+00FF and are not read
    // as CP932.
    for (char c : ascii) out.push_back(static_cast<uint8_t>(c));
    return out;
}
