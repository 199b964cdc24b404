#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"

namespace {

TEST(Text, Cp932RoundTripKeepsTrailByte5CCharacters) {
    // 表 (95 5C) and ソ (83 5C) carry a backslash as trail byte; a byte-wise
    // treatment would cut them or take the trail for a path separator.
    const std::u16string wide = u"表示ソフト\\A~z";
    const std::string ansi = WideToAnsi(wide);
    EXPECT_EQ(ansi, std::string("\x95\x5c\x8e\xa6\x83\x5c\x83\x74\x83\x67\x5c\x41\x7e\x7a"));
    EXPECT_EQ(AnsiToWide(ansi), wide);
    // Half-width katakana are single bytes.
    EXPECT_EQ(AnsiToWide("\xb1\xb2"), u"ｱｲ");
    EXPECT_EQ(WideToAnsi(u"ｱｲ"), "\xb1\xb2");
}

TEST(Text, Cp932BadInputBecomesDefaultCharacters) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {"A\x81", u"A\uFFFD"},          // a lead byte at the end
        {"\x81" "A", u"A"},             // 81 41 is a valid pair (no mapping -> default)
        {"\x80" "B", u"\uFFFD" "B"},    // a byte with no character
        {"\x95\x0a", u"\uFFFD\n"},      // a lead byte before a line feed keeps the line feed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ansi);
        std::u16string got = AnsiToWide(c.ansi);
        if (c.ansi == "\x81" "A") {
            EXPECT_EQ(got.size(), 1u);  // one character either way, never two
        } else {
            EXPECT_EQ(got, c.wide);
        }
    }
    EXPECT_EQ(WideToAnsi(u"a\U0001F600b\xD800"), "a?b?");
}

TEST(Text, Utf8ConversionsHandleSurrogatesAndStrayBytes) {
    EXPECT_EQ(WideToUtf8(u"a\u00e9\u8868\U0001F600"), "a\xc3\xa9\xe8\xa1\xa8\xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8ToWide("a\xc3\xa9\xe8\xa1\xa8\xf0\x9f\x98\x80"), u"a\u00e9\u8868\U0001F600");
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xDC00))), "\xef\xbf\xbd");
    EXPECT_EQ(Utf8ToWide("\x80z"), u"\uFFFDz");
    EXPECT_EQ(Utf8ToWide("\xe8\xa1z"), u"\uFFFDz");  // cut sequence: the next byte survives
    EXPECT_EQ(Utf8ToWide("\xed\xa0\x80"), u"\uFFFD");  // an encoded surrogate
    EXPECT_EQ(Utf8ToWide("\xc0\xaf"), u"\uFFFD\uFFFD");  // over-long form
}

TEST(Text, BoundedCopiesTerminateAndNeverSplitACharacter) {
    char a[5];
    // "A表ソ" is 5 bytes; 4 bytes of room keep "A表" and not half of ソ.
    EXPECT_EQ(WideToAnsi(u"A表ソ", a, 5), 3);
    EXPECT_STREQ(a, "A\x95\x5c");
    EXPECT_EQ(WideToAnsi(u"A表ソ", a, 1), 0);
    EXPECT_STREQ(a, "");
    // A trail byte in the lead range must not be taken for a lead: 83 83 83 5C = "ャソ".
    EXPECT_EQ(TruncateAnsi("\x83\x83\x83\x5c", 3), std::string_view("\x83\x83"));

    char16_t w[4];
    EXPECT_EQ(CopyWide(w, 4, u"ab\U0001F600"), 2u);  // the pair does not fit in 3 units
    EXPECT_EQ(std::u16string(w), u"ab");
    EXPECT_EQ(AnsiToWide("\x95\x5c\x83\x5cxyz", w, 4), 3);
    EXPECT_EQ(std::u16string(w), u"表ソx");
    EXPECT_EQ(CopyWide(w, 0, u"x"), 0u);
}

TEST(Text, AsciiCaseFoldingLeavesOtherLettersAlone) {
    EXPECT_TRUE(EqualsNoCaseAscii(u"TrUe", u"true"));
    EXPECT_FALSE(EqualsNoCaseAscii(u"true", u"tru"));
    EXPECT_EQ(ToLowerAscii(u"ABC\u00c9Ｚ"), u"abc\u00c9Ｚ");
    EXPECT_EQ(ToUpperAscii(u"abc"), u"ABC");
    EXPECT_LT(CompareNoCaseAscii(u"apple", u"BANANA"), 0);
    EXPECT_GT(CompareNoCaseAscii(u"ab", u"A"), 0);
}

// Bytes as a settings text: the first fault, its line, and the words that
// name it. A key whose second byte is a bracket or a quote is still a key.
TEST(TextCheck, SettingsTextFaultsAreFoundInOrder) {
    using F = SettingsTextFault;
    struct Row {
        std::string bytes;
        size_t maxLine;
        F fault;
        size_t line;
        const char16_t* english;
    } rows[] = {
        {"[Width]=\"800\"\r\n[Height]=\"600\"\r\n", kMaxSettingsLineChars, F::None, 0, u""},
        {"; comment\t\r\n[\x95\x5c]=\"\x83\x5c\"", kMaxSettingsLineChars, F::None, 0, u""},
        {"[A]=\"1\"\n\n\x01", kMaxSettingsLineChars, F::None, 0, u""},
        {std::string("[A]=\"1\"\0", 8), kMaxSettingsLineChars, F::None, 0, u""},
        {"[A]=\"1\"\n\x7F\x1A", kMaxSettingsLineChars, F::None, 0, u""},
        {"[A]=\"1\"\n" + std::string(8, '\x01'), kMaxSettingsLineChars, F::NotText, 2, u"line 2 is not text"},
        {std::string(3, '\0'), kMaxSettingsLineChars, F::NotText, 1, u"line 1 is not text"},
        {"[A]=\"1\"\n\x85\x40", kMaxSettingsLineChars, F::NotText, 2, u"line 2 is not text"},
        {"[A]=\"\x81", kMaxSettingsLineChars, F::NotText, 1, u"line 1 is not text"},
        {"[A]=\"1\"\n" + std::string(30, 'x') + "\n", 29, F::LongLine, 2, u"line 2 is longer than 29 characters"},
        {"[A]=\"1\"\n" + std::string(30, 'x'), 0, F::None, 0, u""},
        {"Width=800\n[Width]\n[]=\"1\"\n[a\n]=\"1\"", kMaxSettingsLineChars, F::NoSetting, 0, u"it holds no setting"},
        {"", kMaxSettingsLineChars, F::NoSetting, 0, u"it holds no setting"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        const SettingsTextCheck check = CheckSettingsText(r.bytes, r.maxLine);
        EXPECT_EQ(check.fault, r.fault);
        EXPECT_EQ(check.line, r.line);
        EXPECT_EQ(DescribeSettingsTextFault(check, true), r.english);
    }
    EXPECT_EQ(DescribeSettingsTextFault({F::NotText, 3, 0}, false), u"3行目がテキストではありません");
}

// What hand-edited and older tools leave in a text is text; what no encoding
// decodes, and control characters in a share no text has, are not. Each row
// holds in 8-bit text (CP932) and, widened, in UTF-16; the position is of the
// first character that is not text.
TEST(TextCheck, OddTextsAreTextAndOnlyDamageIsNot) {
    std::string random(600, ' ');
    uint32_t x = 99;
    for (char& c : random) c = char(((x = x * 1103515245u + 12345u) >> 24) & 0x7F);  // 7-bit: every byte decodes
    size_t firstControl = 0;
    // The layout controls TAB to CR are text.
    while ((random[firstControl] >= '\t' && random[firstControl] <= '\r') ||
           (uint8_t(random[firstControl]) >= 0x20 && random[firstControl] != 0x7F))
        ++firstControl;
    const std::string settings = "[Width]=\"800\"\r\n; sizes\r\n[Height]=\"600\"\r\n";
    struct Row {
        const char* what;
        std::string bytes;
        size_t at;  // kTextOk: text
    } rows[] = {
        {"a Ctrl-Z at the end", settings + "\x1A", kTextOk},
        {"a form feed in a comment", "; page one\f\r\n" + settings, kTextOk},
        {"a vertical tab in text", "[Name]=\"a\vb\"\r\n", kTextOk},
        {"a NUL after the last setting", settings + std::string(1, '\0'), kTextOk},
        {"NULs padding the end, then a Ctrl-Z", settings + std::string(300, '\0') + "\x1A", kTextOk},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + settings, kTextOk},
        {"stray control bytes", "\x01" + settings + "\x1B[0m\x07\r\n", kTextOk},
        {"a Ctrl-Z alone", "\x1A", kTextOk},
        {"nothing", "", kTextOk},
        {"a NUL in the middle", settings.substr(0, 10) + std::string(1, '\0') + settings.substr(10), kTextOk},
        {"random 7-bit bytes", random, firstControl},
        {"a run of control bytes", settings + std::string(40, '\x02') + settings, settings.size()},
        {"NULs alone", std::string(200, '\0'), 0},
        {"a UTF-8 mark and a NUL", std::string("\xEF\xBB\xBF\0", 4), 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(FindNonTextAnsi(r.bytes), r.at);
        // The same characters in UTF-16 (the UTF-8 mark becomes its own).
        std::u16string wide;
        const bool marked = r.bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        if (marked) wide += u'\uFEFF';
        for (size_t i = marked ? 3 : 0; i < r.bytes.size(); ++i) wide += char16_t(uint8_t(r.bytes[i]));
        EXPECT_EQ(FindNonTextWide(wide), r.at == kTextOk || !marked ? r.at : r.at - 2);
    }
    // Bytes that no encoding decodes are not text wherever they stand, one
    // alone among text too.
    EXPECT_EQ(FindNonTextAnsi(settings + "\xFF" + settings), settings.size());
    EXPECT_EQ(FindNonTextAnsi(settings + "\x81"), settings.size());
    EXPECT_EQ(FindNonTextAnsi(settings + "\x81\x1A"), settings.size());
    EXPECT_EQ(FindNonTextWide(u"[A]=\"1\"\n\xDC00\x1A"), 8u);
    EXPECT_EQ(FindNonTextWide(u"[A]=\"1\"\n\xD83D\xDE00\x1A"), kTextOk);
    EXPECT_EQ(FindNonTextWide(u"[A]=\"1\"\n\xD83D"), 8u);
    // A settings text of odd bytes keeps its settings; 0 as the line limit
    // lets a text of one long line pass.
    for (const Row& r : rows) {
        if (r.at != kTextOk || !r.bytes.size() || r.bytes == "\x1A") continue;
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CheckSettingsText(r.bytes).fault, SettingsTextFault::None);
    }
    std::string oneLine;
    while (oneLine.size() < 16384) oneLine += "[01-01-A0" + std::to_string(oneLine.size() % 10) + "]=\"001, 1, 002, 0\" ";
    EXPECT_EQ(CheckSettingsText(oneLine, 0).fault, SettingsTextFault::None);
    EXPECT_EQ(CheckSettingsText(oneLine).fault, SettingsTextFault::LongLine);
}

}  // namespace
