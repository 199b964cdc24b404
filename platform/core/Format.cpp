/*
 * Implements the printf-style formatter on typed arguments. FormatV walks the pattern, parses
 * flags, width, precision and length modifiers into a FieldFormat, takes the next FormatArg and
 * hands it to the converter for that conversion's family. Each converter builds a sign or radix
 * prefix and a body in ASCII, widens them, and lets Pad place them in the field. Arguments are
 * used in order through one cursor, so a '*' width or precision takes its argument before the
 * value does.
 */
#include "platform/core/Format.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/Text.h"

namespace {

// One conversion's parsed specification. By the time a converter sees it, a negative '*' width has
// already become left-justification with a positive width.
struct FieldFormat {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    bool is64 = false;   // "ll", "I64", "j", "z", "t" given
};

// Width counts prefix and body together. Padding goes after them when left-justified, as zeros
// between prefix and body when '0' is given and the caller allows it, and otherwise as spaces
// before. Width 8, prefix "-", body "42" and '0' give "-0000042".
void Pad(std::u16string& out, std::u16string_view prefix, std::u16string_view body, const FieldFormat& field,
         bool zeroAllowed) {
    size_t len = prefix.size() + body.size();
    size_t pad = field.width > 0 && static_cast<size_t>(field.width) > len ? field.width - len : 0;
    if (field.left) {
        out += prefix;
        out += body;
        out.append(pad, u' ');
    } else if (field.zero && zeroAllowed) {
        out += prefix;
        out.append(pad, u'0');
        out += body;
    } else {
        out.append(pad, u' ');
        out += prefix;
        out += body;
    }
}

std::u16string Widen(std::string_view ascii) { return AsciiToWide(ascii); }

// Integer conversions d i u o x X (and p).
void FormatInteger(std::u16string& out, const FormatArg& arg, char conv, const FieldFormat& field) {
    int64_t raw = 0;
    bool is64 = field.is64;
    if (arg.GetKind() == FormatArg::Kind::Int || arg.GetKind() == FormatArg::Kind::Pointer) {
        raw = arg.IntValue();
        is64 = is64 || arg.Is64();
    } else if (arg.GetKind() == FormatArg::Kind::Double) {
        // A float given for an integer conversion: take its integral part.
        double d = arg.DoubleValue();
        // NaN, infinities and magnitudes near or beyond the int64 range become 0, so the cast
        // never overflows.
        raw = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : 0;
        is64 = true;
    }
    bool negative = false;
    uint64_t magnitude;
    if (conv == 'd' || conv == 'i') {
        // Without a 64-bit size the value is cut to its low 32 bits and read as signed, as printf
        // reads an int. A 32-bit unsigned 4294967295 prints "-1" with %d.
        int64_t v = is64 ? raw : static_cast<int32_t>(static_cast<uint32_t>(raw));
        if (is64 && arg.IsUnsigned() && raw < 0) {
            magnitude = static_cast<uint64_t>(raw);  // an unsigned 64-bit value above INT64_MAX
        } else {
            negative = v < 0;
            // Subtracting in unsigned arithmetic also gives the magnitude of INT64_MIN, which
            // negating the signed value could not.
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        }
    } else {
        // The other conversions are unsigned: -1 with a 32-bit size prints "ffffffff" with %x.
        magnitude = is64 ? static_cast<uint64_t>(raw) : static_cast<uint32_t>(raw);
    }

    int base = 10;
    if (conv == 'o') base = 8;
    if (conv == 'x' || conv == 'X' || conv == 'p') base = 16;
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    std::string digits(buf, r.ptr);
    if (conv == 'X' || conv == 'p')
        for (auto& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (field.precision >= 0) {
        // As in C, %.0d of zero prints no digits, and a precision pads with leading zeros: %.5x of
        // 255 gives "000ff".
        if (field.precision == 0 && magnitude == 0) digits.clear();
        if (digits.size() < static_cast<size_t>(field.precision)) digits.insert(0, field.precision - digits.size(), '0');
    }
    // A pointer is always shown with two hex digits per byte of a pointer, zero-filled.
    if (conv == 'p' && digits.size() < sizeof(void*) * 2) digits.insert(0, sizeof(void*) * 2 - digits.size(), '0');

    std::string_view prefix;
    if (conv == 'd' || conv == 'i') {
        if (negative) prefix = "-";
        else if (field.plus) prefix = "+";
        else if (field.space) prefix = " ";
    } else if (field.alt && magnitude != 0) {
        // '#' adds 0x or 0X only for nonzero values. For octal it makes sure the digits start with
        // 0, so %#o of 8 gives "010".
        if (conv == 'x') prefix = "0x";
        if (conv == 'X') prefix = "0X";
        if (conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(digits.begin(), '0');
    }
    // Zero padding is dropped whenever a precision is given, as printf does for integers.
    Pad(out, Widen(prefix), Widen(digits), field, field.precision < 0);
}

// Floating conversions f F e E g G a A, always in the C locale.
void FormatFloat(std::u16string& out, const FormatArg& arg, char conv, const FieldFormat& field) {
    double v = 0;
    if (arg.GetKind() == FormatArg::Kind::Double) v = arg.DoubleValue();
    else if (arg.GetKind() == FormatArg::Kind::Int) v = arg.IsUnsigned() ? static_cast<double>(static_cast<uint64_t>(arg.IntValue())) : static_cast<double>(arg.IntValue());
    // The sign is taken from the sign bit, so -0.0 prints "-0.000000".
    bool negative = std::signbit(v);
    double mag = std::fabs(v);
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conv)));
    bool upper = conv != lower;
    std::string body;
    bool finite = std::isfinite(mag);
    if (!finite) {
        body = std::isnan(mag) ? "nan" : "inf";
    } else {
        char buf[400];
        std::to_chars_result r;
        // Precision defaults to 6. For 'g', a precision of 0 counts as 1.
        int prec = field.precision < 0 ? 6 : field.precision;
        switch (lower) {
            case 'e':
                r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, prec);
                break;
            case 'g':
                r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::general, prec == 0 ? 1 : prec);
                break;
            case 'a':
                // With no precision, 'a' prints the shortest exact hex form. to_chars writes no
                // "0x", so it is added before the digits.
                r = field.precision < 0 ? std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::hex)
                                       : std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::hex, prec);
                break;
            default:
                r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, prec);
                break;
        }
        if (lower == 'a') body = "0x";
        // When to_chars reports an error, no digits are appended.
        body.append(buf, r.ec == std::errc() ? r.ptr : buf);
        // '#' forces a decimal point, placed before any exponent: %#.0e of 5 gives "5.e+00".
        if (field.alt && body.find('.') == std::string::npos && lower != 'a') {
            size_t e = body.find_first_of("eE");
            body.insert(e == std::string::npos ? body.size() : e, 1, '.');
        }
    }
    // Upper-case conversions lift the whole body, digits, exponent and "nan"/"inf" alike: %A of 3
    // gives "0X1.8P+1".
    if (upper)
        for (auto& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view prefix;
    if (negative) prefix = "-";
    else if (field.plus) prefix = "+";
    else if (field.space) prefix = " ";
    // Zero padding applies only to finite values, so "inf" is never zero-filled.
    Pad(out, Widen(prefix), Widen(body), field, finite);
}

// A number given for %s is printed plainly in decimal or %g form, and a null string pointer prints
// "(null)". The field's width and precision then apply to the resulting text, with precision
// limiting its length through TruncateWide.
void FormatString(std::u16string& out, const FormatArg& arg, const FieldFormat& field) {
    std::u16string text;
    switch (arg.GetKind()) {
        case FormatArg::Kind::Wide:
            if (arg.IsNullString()) text = u"(null)";
            else text = arg.WideValue();
            break;
        case FormatArg::Kind::Narrow:
            if (arg.IsNullString()) text = u"(null)";
            else text = Utf8ToWide(arg.NarrowValue());
            break;
        case FormatArg::Kind::Int:
        case FormatArg::Kind::Pointer: {
            FieldFormat plain;
            FormatInteger(text, arg, arg.IsUnsigned() ? 'u' : 'd', plain);
            break;
        }
        case FormatArg::Kind::Double: {
            FieldFormat plain;
            FormatFloat(text, arg, 'g', plain);
            break;
        }
        case FormatArg::Kind::None:
            break;
    }
    std::u16string_view body(text);
    if (field.precision >= 0) body = TruncateWide(body, static_cast<size_t>(field.precision));
    Pad(out, u"", body, field, false);
}

// A code point from U+10000 to U+10FFFF becomes a surrogate pair: 0x1F600 gives D83D DE00. Other
// integers keep their low 16 bits. A wide string gives its first unit, and anything else gives an
// empty body.
void FormatChar(std::u16string& out, const FormatArg& arg, const FieldFormat& field) {
    std::u16string body;
    if (arg.GetKind() == FormatArg::Kind::Int) {
        uint32_t c = static_cast<uint32_t>(arg.IntValue());
        if (c >= 0x10000 && c <= 0x10FFFF) {
            body.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            body.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            body.push_back(static_cast<char16_t>(c));
        }
    } else if (arg.GetKind() == FormatArg::Kind::Wide && !arg.WideValue().empty()) {
        body.push_back(arg.WideValue()[0]);
    }
    Pad(out, u"", body, field, false);
}

}  // namespace

std::u16string FormatV(std::u16string_view pattern, const FormatArg* args, size_t count) {
    std::u16string out;
    out.reserve(pattern.size() + 16);
    size_t next = 0;
    // Once the arguments are used up, every further take returns the same empty FormatArg.
    auto take = [&]() -> const FormatArg& {
        static const FormatArg none;
        return next < count ? args[next++] : none;
    };
    size_t i = 0;
    const size_t n = pattern.size();
    while (i < n) {
        char16_t c = pattern[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        // The start of the specification is kept so that an unfinished or unknown one can be
        // copied out verbatim.
        size_t start = i++;
        if (i < n && pattern[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        FieldFormat field;
        for (; i < n; ++i) {
            char16_t f = pattern[i];
            if (f == u'-') field.left = true;
            else if (f == u'+') field.plus = true;
            else if (f == u' ') field.space = true;
            else if (f == u'#') field.alt = true;
            else if (f == u'0') field.zero = true;
            else break;
        }
        // A '*' takes the next argument, counts anything but an integer as 0, and clamps it to
        // ±100000. Digits stop growing past 100000, so "%99999999d" gets width 100000.
        auto readNumber = [&](int* value) {
            if (i < n && pattern[i] == u'*') {
                const FormatArg& a = take();
                int64_t v = a.GetKind() == FormatArg::Kind::Int ? a.IntValue() : 0;
                *value = static_cast<int>(v < -100000 ? -100000 : v > 100000 ? 100000 : v);
                ++i;
                return;
            }
            int64_t v = 0;
            while (i < n && pattern[i] >= u'0' && pattern[i] <= u'9') {
                if (v <= 100000) v = v * 10 + (pattern[i] - u'0');
                ++i;
            }
            *value = static_cast<int>(v > 100000 ? 100000 : v);  // absurd widths are capped
        };
        readNumber(&field.width);
        // A negative '*' width means left-justification, as in C.
        if (field.width < 0) {
            field.left = true;
            field.width = -field.width;
        }
        if (i < n && pattern[i] == u'.') {
            ++i;
            readNumber(&field.precision);
            // A negative '*' precision counts as none given.
            if (field.precision < 0) field.precision = -1;
        }
        // Length modifiers.
        while (i < n) {
            char16_t m = pattern[i];
            if (m == u'h' || m == u'L' || m == u'w') {
                ++i;
            } else if (m == u'l') {
                ++i;
                if (i < n && pattern[i] == u'l') {
                    field.is64 = true;
                    ++i;
                }
            } else if (m == u'j' || m == u'z' || m == u't') {
                field.is64 = true;
                ++i;
            } else if (m == u'I' && i + 2 < n && pattern[i + 1] == u'6' && pattern[i + 2] == u'4') {
                field.is64 = true;
                i += 3;
            } else {
                break;
            }
        }
        // A pattern that ends inside a specification keeps it as text: "100%" prints "100%".
        if (i >= n) {
            out.append(pattern.substr(start));  // an unfinished pattern is kept as text
            break;
        }
        char16_t conv = pattern[i++];
        switch (conv) {
            case u'd': case u'i': case u'u': case u'o': case u'x': case u'X':
                FormatInteger(out, take(), static_cast<char>(conv), field);
                break;
            // %p always reads the full 64 bits of the value, whatever length was given.
            case u'p': {
                FieldFormat p = field;
                p.is64 = true;
                FormatInteger(out, take(), 'p', p);
                break;
            }
            case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
                FormatFloat(out, take(), static_cast<char>(conv), field);
                break;
            case u's': case u'S':
                FormatString(out, take(), field);
                break;
            case u'c': case u'C':
                FormatChar(out, take(), field);
                break;
            case u'n':
                take();  // never writes through a pointer
                break;
            default:
                // The unknown conversion takes no argument, so "%q" prints "%q" and the next
                // conversion still gets the next argument.
                out.append(pattern.substr(start, i - start));  // unknown conversion: kept as text
                break;
        }
    }
    return out;
}

size_t FormatToV(char16_t* out, size_t capacity, std::u16string_view pattern, const FormatArg* args, size_t count) {
    return CopyWide(out, capacity, FormatV(pattern, args, count));
}

// Always in the C locale: FormatFixed(2.5, 3) gives "2.500".
std::u16string FormatFixed(double value, int decimals) { return Format(u"%.*f", decimals, value); }
