#pragma once
// Our printf-style formatter. Patterns are UTF-16 and follow printf:
//   %[flags][width][.precision][length]conversion
// with flags "-+ #0", width and precision as digits or '*', length modifiers
// (h, hh, l, ll, L, j, z, t, w, I64) accepted and ignored, and the conversions
// d i u o x X c s S f F e E g G a A p %. "%s" (and "%S") takes a UTF-16 string;
// a narrow string is taken as UTF-8. Numbers always use the C locale ("-1.000000").
//
// Arguments are typed (FormatArg), so a mismatch never reads the wrong memory:
// a number given for "%s" prints as a number, a string given for a number
// conversion prints as 0, and a missing argument prints nothing.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Text.h"

class FormatArg {
public:
    enum class Kind : uint8_t { None, Int, Double, Wide, Narrow, Pointer };

    FormatArg() = default;
    template <class T>
        requires std::is_integral_v<T>
    FormatArg(T v)  // NOLINT(google-explicit-constructor): arguments convert implicitly
        : m_kind(Kind::Int), m_int(static_cast<int64_t>(v)), m_is64(sizeof(T) > 4),
          m_unsigned(std::is_unsigned_v<T>) {}
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(float v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(const char16_t* s) : m_kind(Kind::Wide), m_wide(s ? std::u16string_view(s) : std::u16string_view()), m_null(!s) {}
    FormatArg(std::u16string_view s) : m_kind(Kind::Wide), m_wide(s) {}
    FormatArg(const std::u16string& s) : m_kind(Kind::Wide), m_wide(s) {}
    FormatArg(const char* s) : m_kind(Kind::Narrow), m_narrow(s ? std::string_view(s) : std::string_view()), m_null(!s) {}
    FormatArg(std::string_view s) : m_kind(Kind::Narrow), m_narrow(s) {}
    FormatArg(const std::string& s) : m_kind(Kind::Narrow), m_narrow(s) {}
    FormatArg(const void* p) : m_kind(Kind::Pointer), m_int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))), m_is64(true), m_unsigned(true) {}
    FormatArg(std::nullptr_t) : m_kind(Kind::Pointer) {}

    Kind GetKind() const { return m_kind; }
    int64_t IntValue() const { return m_int; }
    double DoubleValue() const { return m_double; }
    std::u16string_view WideValue() const { return m_wide; }
    std::string_view NarrowValue() const { return m_narrow; }
    bool Is64() const { return m_is64; }
    bool IsUnsigned() const { return m_unsigned; }
    bool IsNullString() const { return m_null; }

private:
    Kind m_kind = Kind::None;
    int64_t m_int = 0;
    double m_double = 0;
    std::u16string_view m_wide;
    std::string_view m_narrow;
    bool m_is64 = false;
    bool m_unsigned = false;
    bool m_null = false;
};

// Formats with an array of arguments.
std::u16string FormatV(std::u16string_view pattern, const FormatArg* args, size_t count);

template <class... A>
std::u16string Format(std::u16string_view pattern, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatV(pattern, list, sizeof...(A));
}

// Formats into a caller's buffer (capacity in units, terminator included): the
// result is cut on a character boundary and always terminated. Returns the units
// written without the terminator.
size_t FormatToV(char16_t* out, size_t capacity, std::u16string_view pattern, const FormatArg* args, size_t count);

template <class... A>
size_t FormatTo(char16_t* out, size_t capacity, std::u16string_view pattern, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatToV(out, capacity, pattern, list, sizeof...(A));
}

// Formats and keeps at most maxUnits units (cut on a character boundary): the
// "at most 1024 characters" rule of trace lines and message boxes.
template <class... A>
std::u16string FormatLimited(size_t maxUnits, std::u16string_view pattern, const A&... args) {
    std::u16string s = Format(pattern, args...);
    s.resize(TruncateWide(s, maxUnits).size());
    return s;
}

// Decimal and C-locale helpers used by the formatter and by value-to-text rules.
std::u16string FormatFixed(double value, int decimals);
