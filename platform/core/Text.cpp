#include "platform/core/Text.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// CP932 <-> UTF-16 tables, built once from iconv. Table lookups keep the
// conversions fast, thread-safe and independent of the process locale, and give
// the bounded copies exact knowledge of character boundaries.
constexpr char16_t kNone = 0xFFFF;  // a noncharacter: "no mapping"

struct Cp932Tables {
    std::array<char16_t, 256> single;               // single-byte characters
    std::array<std::array<char16_t, 256>, 128> dbl;  // [lead - 0x80][trail]
    std::array<uint16_t, 65536> rev;                 // UTF-16 unit -> CP932 code; 0 = none
};

bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Converts `len` bytes with an open descriptor; returns the single UTF-32 value
// produced, or -1 when the input is rejected or yields anything but one value.
long ConvertOne(iconv_t cd, const char* in, size_t len, char* out, size_t outCap, size_t* outLen) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in);
    size_t il = len;
    char* op = out;
    size_t ol = outCap;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return -1;
    *outLen = outCap - ol;
    return 0;
}

std::unique_ptr<Cp932Tables> BuildTables() {
    auto t = std::make_unique<Cp932Tables>();
    t->single.fill(kNone);
    for (auto& row : t->dbl) row.fill(kNone);
    t->rev.fill(0);

    iconv_t toU = iconv_open("UTF-32LE", "CP932");
    iconv_t fromU = iconv_open("CP932", "UTF-32LE");
    if (toU == reinterpret_cast<iconv_t>(-1) || fromU == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter only ASCII survives; never seen on a normal system.
        for (int b = 0; b < 0x80; ++b) {
            t->single[b] = static_cast<char16_t>(b);
            t->rev[b] = static_cast<uint16_t>(b);
        }
        if (toU != reinterpret_cast<iconv_t>(-1)) iconv_close(toU);
        if (fromU != reinterpret_cast<iconv_t>(-1)) iconv_close(fromU);
        return t;
    }

    auto decode = [&](const char* in, size_t len) -> char16_t {
        unsigned char out[16];
        size_t n = 0;
        if (ConvertOne(toU, in, len, reinterpret_cast<char*>(out), sizeof out, &n) != 0 || n != 4) return kNone;
        uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
        if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == kNone) return kNone;
        return static_cast<char16_t>(cp);
    };

    for (int b = 0; b < 256; ++b) {
        if (IsAnsiLeadByte(static_cast<uint8_t>(b))) continue;
        char c = static_cast<char>(b);
        t->single[b] = (b == 0) ? char16_t(0) : decode(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsAnsiLeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<uint8_t>(trail))) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            t->dbl[lead - 0x80][trail] = decode(in, 2);
        }
    }

    // Reverse mapping: several CP932 codes can share one character; ask iconv
    // which one it writes, and fall back to the first code found.
    auto noteReverse = [&](char16_t u, uint16_t code) {
        if (u == kNone || t->rev[u] != 0) return;
        unsigned char in[4] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8), 0, 0};
        char out[8];
        size_t n = 0;
        uint16_t chosen = code;
        if (ConvertOne(fromU, reinterpret_cast<char*>(in), 4, out, sizeof out, &n) == 0) {
            if (n == 1) chosen = static_cast<uint8_t>(out[0]);
            else if (n == 2) chosen = static_cast<uint16_t>((uint8_t(out[0]) << 8) | uint8_t(out[1]));
        }
        t->rev[u] = chosen;
    };
    for (int b = 1; b < 256; ++b) noteReverse(t->single[b], static_cast<uint16_t>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            noteReverse(t->dbl[lead - 0x80][trail], static_cast<uint16_t>((lead << 8) | trail));

    iconv_close(toU);
    iconv_close(fromU);
    return t;
}

const Cp932Tables& Tables() {
    static std::once_flag once;
    static std::unique_ptr<Cp932Tables> tables;
    std::call_once(once, [] { tables = BuildTables(); });
    return *tables;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string AnsiToWide(std::string_view text) {
    const Cp932Tables& t = Tables();
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        } else if (IsAnsiLeadByte(b)) {
            if (i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) {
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
            char16_t c = t.single[b];
            out.push_back(c == kNone ? kWideDefaultChar : c);
            ++i;
        }
    }
    return out;
}

std::string WideToAnsi(std::u16string_view text) {
    const Cp932Tables& t = Tables();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == 0) {
            out.push_back('\0');
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;  // no character outside the BMP exists in CP932
            out.push_back(kAnsiDefaultChar);
            continue;
        }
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
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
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
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A byte that is not a continuation is left for the next character.
            out.push_back(kWideDefaultChar);
            i = j;
            continue;
        }
        if (c >= 0x10000) {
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
        size_t step = (IsAnsiLeadByte(static_cast<uint8_t>(src[i])) && i + 1 < src.size()) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return src.substr(0, i);
}

size_t CopyWide(char16_t* dst, size_t capacity, std::u16string_view src) {
    if (!dst || capacity == 0) return 0;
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
        char16_t x = ToLowerAscii(a[i]), y = ToLowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}

std::u16string AsciiToWide(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    for (char c : ascii) out.push_back(static_cast<uint8_t>(c));
    return out;
}
