/*
 * Implements the tagged value and the conversions between its types. Text is read by ParseNumber,
 * which rebuilds the number as ASCII and hands it to std::from_chars, so no locale takes part;
 * ParseBool and the Text* readers build on it. Numbers reach integers through RoundToInt32 and
 * floats through ToFloat, each rejecting what does not fit. ChangeVariantType picks a branch by
 * target type, then by source type, and writes *dst only once the whole conversion has succeeded.
 */
#include "platform/core/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Text.h"

// Each factory sets the tag and one field and leaves the others at their defaults, so the
// defaulted operator== finds two FromInt(3) equal.
Variant Variant::FromInt(int32_t v) {
    Variant r;
    r.m_type = VariantType::Int;
    r.m_int = v;
    return r;
}

Variant Variant::FromFloat(float v) {
    Variant r;
    r.m_type = VariantType::Float;
    r.m_float = v;
    return r;
}

Variant Variant::FromString(std::u16string v) {
    Variant r;
    r.m_type = VariantType::String;
    r.m_string = std::move(v);
    return r;
}

Variant Variant::FromBool(bool v) {
    Variant r;
    r.m_type = VariantType::Bool;
    r.m_bool = v;
    return r;
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Rough power of ten of a mantissa ("0.001", "123.4") times 10^exponent: positive
// when the value is at least 1.
long DecimalMagnitude(const std::string& mantissa, long exponent) {
    // Used only to tell an overflow from an underflow, so a rough figure is enough: "123.4" gives
    // 3, "0.001" gives -2, then the exponent is added. An all-zero mantissa gives -100000, so even
    // a huge exponent keeps the sum at 0 or below and reads as underflow.
    size_t dot = mantissa.find('.');
    std::string intPart = mantissa.substr(0, dot);
    size_t firstNonZero = intPart.find_first_not_of('0');
    long mag;
    if (firstNonZero != std::string::npos) {
        mag = static_cast<long>(intPart.size() - firstNonZero);
    } else {
        std::string frac = dot == std::string::npos ? std::string() : mantissa.substr(dot + 1);
        size_t nz = frac.find_first_not_of('0');
        if (nz == std::string::npos) return -100000;  // zero
        mag = -static_cast<long>(nz);
    }
    return mag + exponent;
}

// Parses a decimal number: [sign] digits [. digits] [(e|E|d|D) [sign] digits],
// with blanks around it. At least one mantissa digit is needed.
bool ParseNumber(std::u16string_view text, double* out) {
    std::u16string_view s = TrimBlanks(text);
    std::string ascii;
    size_t i = 0;
    // Only '-' is copied, since from_chars takes no leading '+'.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') ascii.push_back('-');
        ++i;
    }
    size_t digits = 0;
    long exponent = 0;
    std::string mantissa;
    while (i < s.size() && IsDigit(s[i])) {
        mantissa.push_back(static_cast<char>(s[i++]));
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        std::string frac;
        while (i < s.size() && IsDigit(s[i])) {
            frac.push_back(static_cast<char>(s[i++]));
            ++digits;
        }
        // A dot with no digits after it is dropped, so "5." is read as "5".
        if (!frac.empty()) mantissa += "." + frac;
    }
    if (digits == 0) return false;
    // A leading 0 is added so ".5" reaches from_chars as "0.5".
    if (mantissa.empty() || mantissa[0] == '.') ascii.push_back('0');
    ascii += mantissa;
    // 'd' and 'D' are written out as 'e', so "1d3" is read as "1e3".
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        std::string exp = "e";
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) exp.push_back(static_cast<char>(s[i++]));
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            exp.push_back(static_cast<char>(s[i++]));
            ++expDigits;
        }
        if (expDigits == 0) return false;
        ascii += exp;
        // The integer from_chars takes no '+', so it is skipped. An exponent too long for a long
        // is taken as ±100000, which still puts DecimalMagnitude on the right side of zero.
        auto er = std::from_chars(exp.data() + 1 + (exp.size() > 1 && exp[1] == '+'), exp.data() + exp.size(), exponent);
        if (er.ec != std::errc()) exponent = exp[1] == '-' ? -100000 : 100000;
    }
    if (i != s.size()) return false;
    double v = 0;
    auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // The whole rebuilt text must be consumed, or the number is rejected.
    if (r.ptr != ascii.data() + ascii.size()) return false;
    // "1e-400" has magnitude 1-400, below 0, and reads as 0; "1e400" has magnitude 401 and is
    // rejected.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is out of range for every target type.
        if (DecimalMagnitude(mantissa, exponent) > 0) return false;
        v = 0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    *out = v;
    return true;
}

bool ParseBool(std::u16string_view text, bool* out) {
    std::u16string_view s = TrimBlanks(text);
    // "TRUE" and " false " match; anything else must be a number, so " 0.0 " is false and "2" is
    // true.
    if (EqualsNoCaseAscii(s, u"true")) {
        *out = true;
        return true;
    }
    if (EqualsNoCaseAscii(s, u"false")) {
        *out = false;
        return true;
    }
    double d = 0;
    if (!ParseNumber(s, &d)) return false;
    *out = d != 0;
    return true;
}

bool ToFloat(double d, float* out) {
    // Magnitudes above the largest float are rejected; smaller values are only rounded by the
    // cast.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    *out = static_cast<float>(d);
    return true;
}

}  // namespace

// 2.5: floor 2, diff 0.5, fmod(2,2)==0 gives 2. 3.5: floor 3, odd, gives 4. -2.5: floor -3, fmod
// -1, gives -2.
bool RoundToInt32(double v, int32_t* out) {
    if (!std::isfinite(v)) return false;
    double f = std::floor(v);
    double diff = v - f;
    double r = f;
    if (diff > 0.5) r = f + 1;
    else if (diff == 0.5) r = std::fmod(f, 2.0) == 0 ? f : f + 1;  // halves go to the even neighbour
    // Checked before the cast, since converting an out-of-range double to int32_t is undefined.
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    *out = static_cast<int32_t>(r);
    return true;
}

std::u16string IntToText(int32_t v) { return AsciiToWide(std::to_string(v)); }

std::u16string FloatToText(float v) {
    if (std::isnan(v)) return u"NaN";
    if (std::isinf(v)) return v < 0 ? u"-Infinity" : u"Infinity";
    char buf[64];
    // Seven significant digits in general form: 2.5 gives "2.5", 1e10 gives "1e+10", which the
    // loop turns into "1E+10".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    std::string s(buf, r.ptr);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return AsciiToWide(s);
}

std::u16string BoolToText(bool v, uint32_t flags) {
    if (flags & kVariantAlphaBool) return v ? u"True" : u"False";
    return v ? u"-1" : u"0";
}

// An Empty source gives the zero of the target type (0, 0.0f, false, ""), and an Empty target
// gives an Empty variant whatever the source.
bool ChangeVariantType(const Variant& src, VariantType to, uint32_t flags, Variant* dst) {
    Variant result;
    switch (to) {
        case VariantType::Empty:
            break;
        case VariantType::Int: {
            int32_t v = 0;
            switch (src.Type()) {
                case VariantType::Empty: break;
                case VariantType::Int: v = src.IntValue(); break;
                // A boolean read as a number is -1 for true, as BoolToText writes it without
                // kVariantAlphaBool.
                case VariantType::Bool: v = src.BoolValue() ? -1 : 0; break;
                case VariantType::Float:
                    // Halves go to the even integer, so 2.5 becomes 2; values outside int32_t fail
                    // the whole call.
                    if (!RoundToInt32(src.FloatValue(), &v)) return false;
                    break;
                case VariantType::String: {
                    double d = 0;
                    if (!ParseNumber(src.StringValue(), &d) || !RoundToInt32(d, &v)) return false;
                    break;
                }
            }
            result = Variant::FromInt(v);
            break;
        }
        case VariantType::Float: {
            float v = 0;
            switch (src.Type()) {
                case VariantType::Empty: break;
                case VariantType::Int: v = static_cast<float>(src.IntValue()); break;
                case VariantType::Bool: v = src.BoolValue() ? -1.0f : 0.0f; break;
                case VariantType::Float: v = src.FloatValue(); break;
                case VariantType::String: {
                    double d = 0;
                    if (!ParseNumber(src.StringValue(), &d) || !ToFloat(d, &v)) return false;
                    break;
                }
            }
            result = Variant::FromFloat(v);
            break;
        }
        case VariantType::Bool: {
            bool v = false;
            switch (src.Type()) {
                case VariantType::Empty: break;
                case VariantType::Int: v = src.IntValue() != 0; break;
                case VariantType::Bool: v = src.BoolValue(); break;
                case VariantType::Float: v = src.FloatValue() != 0; break;
                case VariantType::String:
                    if (!ParseBool(src.StringValue(), &v)) return false;
                    break;
            }
            result = Variant::FromBool(v);
            break;
        }
        case VariantType::String: {
            std::u16string v;
            switch (src.Type()) {
                case VariantType::Empty: break;
                case VariantType::Int: v = IntToText(src.IntValue()); break;
                case VariantType::Bool: v = BoolToText(src.BoolValue(), flags); break;
                case VariantType::Float: v = FloatToText(src.FloatValue()); break;
                case VariantType::String: v = src.StringValue(); break;
            }
            result = Variant::FromString(std::move(v));
            break;
        }
        // Reached for a type number outside the enumeration, as from a flag image.
        default:
            return false;
    }
    *dst = std::move(result);
    return true;
}

bool TextToBool(std::u16string_view text, int32_t* out) {
    bool b = false;
    bool ok = ParseBool(text, &b);
    *out = ok && b ? -1 : 0;
    return ok;
}

bool TextToInt(std::u16string_view text, int32_t* out) {
    double d = 0;
    int32_t v = 0;
    bool ok = ParseNumber(text, &d) && RoundToInt32(d, &v);
    *out = ok ? v : 0;
    return ok;
}

bool TextToFloat(std::u16string_view text, float* out) {
    double d = 0;
    float v = 0;
    bool ok = ParseNumber(text, &d) && ToFloat(d, &v);
    *out = ok ? v : 0.0f;
    return ok;
}

int32_t TextToBoolOrZero(std::u16string_view text) {
    int32_t v;
    // TextToBool stores into v even when it rejects the text, so v is never read unset.
    TextToBool(text, &v);
    return v;
}

int32_t TextToIntOrZero(std::u16string_view text) {
    int32_t v;
    TextToInt(text, &v);
    return v;
}

float TextToFloatOrZero(std::u16string_view text) {
    float v;
    TextToFloat(text, &v);
    return v;
}
