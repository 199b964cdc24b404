#pragma once
// Value conversion shared by the settings lookups and the engine's flag values:
// a small tagged value (integer, float, string, boolean) and the coercion rules
// between its types, always in the C locale.
//
// Text to value:
//   - numbers: blanks around them allowed, an optional sign, digits with an
//     optional fraction and exponent ("12", " -3 ", "2.5", "1e3"); a fraction
//     rounds to an integer half to even (2.5 -> 2, 3.5 -> 4); out of range is
//     rejected;
//   - booleans: "True" or "False" in any letter case, or a number (nonzero is
//     true); true is -1 and false is 0 where a boolean is read as a number.
// A rejected conversion yields 0 (false, 0, 0.0f) through the Text* helpers.
// Value to text: integers in decimal, floats in the shortest of 7 significant
// digits ("2.5", "1E+10"), booleans as "True"/"False" with kVariantAlphaBool,
// otherwise as "-1"/"0".

#include <cstdint>
#include <string>
#include <string_view>

// The type numbers are stored in flag images; keep them.
enum class VariantType : uint16_t { Empty = 0, Int = 3, Float = 4, String = 8, Bool = 11 };

// Conversion flag: booleans become "True"/"False" instead of "-1"/"0".
constexpr uint32_t kVariantAlphaBool = 0x02;

class Variant {
public:
    Variant() = default;
    static Variant FromInt(int32_t v);
    static Variant FromFloat(float v);
    static Variant FromString(std::u16string v);
    static Variant FromBool(bool v);

    VariantType Type() const { return m_type; }
    int32_t IntValue() const { return m_int; }
    float FloatValue() const { return m_float; }
    bool BoolValue() const { return m_bool; }
    const std::u16string& StringValue() const { return m_string; }

    bool operator==(const Variant& o) const = default;

private:
    VariantType m_type = VariantType::Empty;
    int32_t m_int = 0;
    float m_float = 0;
    bool m_bool = false;
    std::u16string m_string;
};

// Converts src to type `to` into *dst. False when the value cannot be converted
// (a string that is no number or boolean, a number out of range); *dst is then
// left unchanged.
bool ChangeVariantType(const Variant& src, VariantType to, uint32_t flags, Variant* dst);

// Text readers; each returns false and stores 0 when the text is rejected.
bool TextToBool(std::u16string_view text, int32_t* out);  // -1 or 0
bool TextToInt(std::u16string_view text, int32_t* out);
bool TextToFloat(std::u16string_view text, float* out);
// The same, giving 0 on rejection.
int32_t TextToBoolOrZero(std::u16string_view text);
int32_t TextToIntOrZero(std::u16string_view text);
float TextToFloatOrZero(std::u16string_view text);

// Value writers.
std::u16string IntToText(int32_t v);
std::u16string FloatToText(float v);
std::u16string BoolToText(bool v, uint32_t flags = 0);

// Rounds to the nearest integer, halves to the even neighbour; false when the
// result does not fit a 32-bit signed integer (or v is not finite).
bool RoundToInt32(double v, int32_t* out);
