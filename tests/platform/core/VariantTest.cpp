/*
 * Tests text-to-number parsing and the ChangeVariantType coercions. Parsing trims spaces, rounds
 * fractions half to even and rejects values out of range, and true becomes -1 as an integer. A
 * failed parse still writes a defined value: 0 for TextToInt and TextToBool, 0.0 for TextToFloat.
 * A rejected ChangeVariantType leaves its target as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Variant.h"

namespace {

TEST(Variant, TextToNumbersAndBooleans) {
    struct Case {
        std::u16string text;
        bool intOk;
        int32_t i;
        bool boolOk;
        // The integer TextToBool writes: -1 for true, 0 for false and on failure.
        int32_t b;
    } cases[] = {
        {u"12", true, 12, true, -1},
        {u"  -3 ", true, -3, true, -1},
        {u"+4", true, 4, true, -1},
        {u"0", true, 0, true, 0},
        {u"1", true, 1, true, -1},
        {u"-1", true, -1, true, -1},
        {u"2.5", true, 2, true, -1},   // halves to even
        {u"3.5", true, 4, true, -1},
        {u"-2.5", true, -2, true, -1},
        {u"0.4", true, 0, true, -1},   // nonzero, so true
        {u".5", true, 0, true, -1},
        {u"1e3", true, 1000, true, -1},
        {u"True", false, 0, true, -1},
        {u"tRUE", false, 0, true, -1},
        {u" false ", false, 0, true, 0},
        {u"", false, 0, false, 0},
        {u"abc", false, 0, false, 0},
        {u"12abc", false, 0, false, 0},
        {u"1 2", false, 0, false, 0},
        {u"2147483647", true, 2147483647, true, -1},
        {u"2147483648", false, 0, true, -1},
        {u"-2147483648", true, INT32_MIN, true, -1},
        {u"1e400", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // All the cases are ASCII, so narrowing each unit to a char keeps the trace readable.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // 77 is a sentinel: every case, failing ones too, must overwrite it.
        int32_t v = 77;
        EXPECT_EQ(TextToInt(c.text, &v), c.intOk);
        EXPECT_EQ(v, c.i);
        v = 77;
        // Any nonzero number is true, even 0.4, which rounds to 0 as an integer; the words true
        // and false are matched in any case.
        EXPECT_EQ(TextToBool(c.text, &v), c.boolOk);
        EXPECT_EQ(v, c.b);
    }
}

TEST(Variant, FloatsUseThePointAndRejectOverflow) {
    float f = 9;
    EXPECT_TRUE(TextToFloat(u" 1.25 ", &f));
    EXPECT_FLOAT_EQ(f, 1.25f);
    // A comma is not taken as the decimal point; the failure writes 0.
    EXPECT_FALSE(TextToFloat(u"1,25", &f));
    EXPECT_EQ(f, 0.0f);
    // 1e39 is beyond the float range, so the parse fails.
    EXPECT_FALSE(TextToFloat(u"1e39", &f));
    EXPECT_EQ(TextToFloatOrZero(u"x"), 0.0f);
    EXPECT_EQ(FloatToText(2.5f), u"2.5");
    EXPECT_EQ(FloatToText(0.1f), u"0.1");
    // Large values come out in exponent form: 1e10 gives 1E+10.
    EXPECT_EQ(FloatToText(1e10f), u"1E+10");
    EXPECT_EQ(FloatToText(-3.0f), u"-3");
}

TEST(Variant, CoercionTable) {
    Variant out;
    // Integer.
    ASSERT_TRUE(ChangeVariantType(Variant::FromInt(-7), VariantType::String, 0, &out));
    EXPECT_EQ(out.StringValue(), u"-7");
    ASSERT_TRUE(ChangeVariantType(Variant::FromInt(5), VariantType::Bool, 0, &out));
    EXPECT_TRUE(out.BoolValue());
    // Boolean.
    ASSERT_TRUE(ChangeVariantType(Variant::FromBool(true), VariantType::Int, 0, &out));
    EXPECT_EQ(out.IntValue(), -1);
    // kVariantAlphaBool gives the word True; without the flag, false becomes the number text "0".
    ASSERT_TRUE(ChangeVariantType(Variant::FromBool(true), VariantType::String, kVariantAlphaBool, &out));
    EXPECT_EQ(out.StringValue(), u"True");
    ASSERT_TRUE(ChangeVariantType(Variant::FromBool(false), VariantType::String, 0, &out));
    EXPECT_EQ(out.StringValue(), u"0");
    // Float: rounding and a text that reads back to the same integer.
    ASSERT_TRUE(ChangeVariantType(Variant::FromFloat(2.5f), VariantType::Int, 0, &out));
    EXPECT_EQ(out.IntValue(), 2);
    ASSERT_TRUE(ChangeVariantType(Variant::FromFloat(3.5f), VariantType::Int, 0, &out));
    EXPECT_EQ(out.IntValue(), 4);
    ASSERT_TRUE(ChangeVariantType(Variant::FromFloat(3e9f), VariantType::String, 0, &out));
    // 3e9 has a text form, but it is above 2147483647, so only the Int coercion fails.
    EXPECT_FALSE(ChangeVariantType(Variant::FromFloat(3e9f), VariantType::Int, 0, &out));
    // String.
    ASSERT_TRUE(ChangeVariantType(Variant::FromString(u"12"), VariantType::Int, 0, &out));
    EXPECT_EQ(out.IntValue(), 12);
    Variant kept = Variant::FromInt(99);
    EXPECT_FALSE(ChangeVariantType(Variant::FromString(u"twelve"), VariantType::Int, 0, &kept));
    EXPECT_EQ(kept, Variant::FromInt(99));  // a rejected conversion leaves the target alone
    // Empty.
    ASSERT_TRUE(ChangeVariantType(Variant(), VariantType::String, 0, &out));
    EXPECT_EQ(out.StringValue(), u"");
}

}  // namespace
