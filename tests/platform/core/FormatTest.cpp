/*
 * Tests Format, FormatTo and FormatLimited, which fill printf-style patterns into UTF-16 strings.
 * The tests expect the output to be built only from the pattern and its arguments: a wrong,
 * missing or unknown argument or specifier leaves text or nothing rather than failing. Float
 * output must not depend on the process locale. The bounded calls must never cut a surrogate pair
 * in half.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/core/Format.h"

namespace {

TEST(Format, PatternsOfTheProgram) {
    struct Case {
        std::u16string got;
        std::u16string want;
    } cases[] = {
        {Format(u"[%s]=\"%d\"\n", u"Volume", -3), u"[Volume]=\"-3\"\n"},
        {Format(u"%s.%03d", std::u16string(u"Ini.GPK"), 7), u"Ini.GPK.007"},
        {Format(u"Ex%02d", 1), u"Ex01"},
        {Format(u"MAXCPUID : %08X %08X", 0xDu, 0x80000008u), u"MAXCPUID : 0000000D 80000008"},
        {Format(u"%X", -1), u"FFFFFFFF"},
        {Format(u"%x|%#x|%o", 255, 255, 8), u"ff|0xff|10"},
        {Format(u"%f", -1.0f), u"-1.000000"},
        {Format(u"%.2f|%8.3f|%-6.1f|", 2.345, 3.14159, 2.0), u"2.35|   3.142|2.0   |"},
        {Format(u"%e|%g|%G", 1234.5, 0.0001, 1e20), u"1.234500e+03|0.0001|1E+20"},
        {Format(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 7, 7), u"   42|42   |-0042|+7| 7"},
        {Format(u"%.3d|%lld|%u", 5, -9000000000LL, 4000000000u), u"005|-9000000000|4000000000"},
        {Format(u"%c%c", u'表', 0x1F600), u"表\U0001F600"},
        {Format(u"%.2s|%5s|%-3s|", u"abc", u"ab", u"a"), u"ab|   ab|a  |"},
        {Format(u"%s %s", "utf8 \xc3\xa9", static_cast<const char16_t*>(nullptr)), u"utf8 \u00e9 (null)"},
        {Format(u"%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 0.25), u"   1|2  |0.2"},
        {Format(u"100%% %d%%", 5), u"100% 5%"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every case is checked even after one fails.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchedOrMissingArgumentsAreHarmless) {
    // 12 given to %s still prints as 12, the string given to %d prints 0, and the %s with no
    // argument left prints nothing.
    EXPECT_EQ(Format(u"%s|%d|%s", 12, u"x"), u"12|0|");
    // An unknown specifier and a lone % at the end are copied into the output as they stand.
    EXPECT_EQ(Format(u"%d %q %", 3), u"3 %q %");
    // %n uses up the argument 1 and writes nothing, so only 2 is printed.
    EXPECT_EQ(Format(u"%n%d", 1, 2), u"2");
    // An absurd width is capped instead of exhausting memory.
    EXPECT_LE(Format(u"%999999999d", 1).size(), 100001u);
}

TEST(Format, FloatsIgnoreTheProcessLocale) {
    // These locales use a comma as the decimal point; if neither is installed, the check runs in
    // the C locale.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!set) set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(Format(u"%f|%.1f", -1.0, 0.5), u"-1.000000|0.5");
    // Puts the C locale back so later tests are not formatted with a comma.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(Format, BoundedFormatTerminatesOnACharacterBoundary) {
    char16_t buf[6];
    // A capacity of 4 leaves 3 units before the terminator: "ab" takes 2, and the pair will not
    // fit in the 1 unit left, so the output stops at 2.
    EXPECT_EQ(FormatTo(buf, 4, u"%s%d", u"ab\U0001F600c", 9), 2u);  // the pair needs 2 of 3 units
    EXPECT_EQ(std::u16string(buf), u"ab");
    // "ab", the pair and "c" fill exactly 5 units, so the 9 is dropped.
    EXPECT_EQ(FormatTo(buf, 6, u"%s%d", u"ab\U0001F600c", 9), 5u);
    EXPECT_EQ(std::u16string(buf), u"ab\U0001F600c");
    EXPECT_EQ(FormatTo(buf, 6, u"%s.%03d", u"a", 1), 5u);
    EXPECT_EQ(std::u16string(buf), u"a.001");
    // Only the first 3 units of the result are kept.
    EXPECT_EQ(FormatLimited(3, u"%s", u"abcdef"), u"abc");
}

}  // namespace
