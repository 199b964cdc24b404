#include <gtest/gtest.h>

#include <string>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/SettingsText.h"

namespace {

TEST(SettingsText, LookupTable) {
    const std::u16string text =
        u"[Width]=\"800\"\r\n"
        u"[Width]=\"1024\"\r\n"           // a second occurrence is never seen
        u"[WindowMode]=\"1\"\r\n"
        u"[Mode]=\"0\"\r\n"
        u"[Ratio]=\"1,5\"\r\n"            // decimal comma: the value ends at the comma
        u"[Title]=\"Hello, world\"\r\n"
        u"[Flag1]=\"1\"[Flag2]=\"-1\" [Flag3]=\"0\" [Flag4]=\"true\" [Flag5]=\"FALSE\"\r\n"
        u"[Bad]=\"abc\"\r\n"
        u"[Blank]=\" 42 \"\r\n"
        u"[Half]=\"2.5\"\r\n"
        u"[Empty]=\"\"\r\n"
        // A value that no quote closes ends at its line end, whichever it is.
        u"[OpenCrLf]=\"12\r\n"
        u"[OpenLf]=\"13\n"
        u"[OpenCr]=\"14\r"
        u"[OpenComma]=\"1,5\n"
        // A value that no quote closes ends where another setting (a bracketed
        // key and =") begins on its line; a closed value may hold brackets.
        u"[OpenBefore]=\"7 [Mine]=\"kept\"\r\n"
        u"[OpenTight]=\"[Next]=\"3 [Last]=\"4\r\n"
        u"[OpenComma2]=\"1,5[Deep]=\"6\"\r\n"
        u"[Brackets]=\"[draft] one [x]\"\r\n"
        u"[NoKey]=\"a []=\"b\"\r\n"
        u"[OnlyBracket]=\"a [=\"\r\n"
        // ... and before the Ctrl-Z that ends its line or the text (an old
        // editor's end-of-file mark); a closed value keeps a Ctrl-Z it holds.
        u"[ClosedZ]=\"\x1A" u"5\x1A\"\r\n"
        u"[OpenZLine]=\"8\x1A\r\n"
        u"[Open]=\"runs to the end\x1A\x1A";
    struct Case {
        const char16_t* key;
        std::u16string str;  // string value ("<none>" when missing)
        int32_t i;           // int with default 77
        int32_t b;           // bool with default 77
    } cases[] = {
        {u"[Width]", u"800", 800, -1},
        {u"[Mode]", u"0", 0, 0},
        {u"[WindowMode]", u"1", 1, -1},
        {u"[Ratio]", u"1", 1, -1},
        {u"[Title]", u"Hello", 0, 0},
        {u"[Flag1]", u"1", 1, -1},
        {u"[Flag2]", u"-1", -1, -1},
        {u"[Flag3]", u"0", 0, 0},
        {u"[Flag4]", u"true", 0, -1},
        {u"[Flag5]", u"FALSE", 0, 0},
        {u"[Bad]", u"abc", 0, 0},         // present but unconvertible: 0, not the default
        {u"[Blank]", u" 42 ", 42, -1},
        {u"[Half]", u"2.5", 2, -1},
        {u"[Empty]", u"", 0, 0},
        {u"[OpenCrLf]", u"12", 12, -1},
        {u"[OpenLf]", u"13", 13, -1},
        {u"[OpenCr]", u"14", 14, -1},
        {u"[OpenComma]", u"1", 1, -1},
        {u"[OpenBefore]", u"7 ", 7, -1},
        {u"[Mine]", u"kept", 0, 0},
        {u"[OpenTight]", u"", 0, 0},
        {u"[Next]", u"3 ", 3, -1},
        {u"[Last]", u"4", 4, -1},
        {u"[OpenComma2]", u"1", 1, -1},
        {u"[Deep]", u"6", 6, -1},
        {u"[Brackets]", u"[draft] one [x]", 0, 0},
        {u"[NoKey]", u"a []=", 0, 0},       // no key in the brackets: the quote closes the value
        {u"[OnlyBracket]", u"a [=", 0, 0},  // no bracketed key at all
        {u"[ClosedZ]", u"\x1A" u"5\x1A", 0, 0},
        {u"[OpenZLine]", u"8", 8, -1},
        {u"[Open]", u"runs to the end", 0, 0},
        {u"[Missing]", u"<none>", 77, 77},
        {u"[width]", u"<none>", 77, 77},  // case-sensitive
        {u"Mode]", u"1", 1, -1},          // without its bracket the key finds WindowMode first
    };
    SettingsText st(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
        EXPECT_EQ(st.GetString(c.key, u"<none>"), c.str);
        EXPECT_EQ(st.GetInt(c.key, 77), c.i);
        EXPECT_EQ(st.GetBool(c.key, 77), c.b);
    }
    EXPECT_FLOAT_EQ(st.GetFloat(u"[Half]", 9.f), 2.5f);
    EXPECT_FLOAT_EQ(st.GetFloat(u"[Missing]", 9.f), 9.f);
    // A pattern need not begin a line.
    EXPECT_EQ(TextGetString(u"junk[A]=\"x\"", u"[A]=\"", u"d"), u"x");
}

TEST(SettingsText, EightBitTextEndsAtTheFirstZeroByte) {
    std::string bytes("[Name]=\"\x95\x5c\"\0[Hidden]=\"1\"", 25);
    SettingsText st = SettingsText::FromAnsi(bytes);
    EXPECT_EQ(st.GetString(u"[Name]", u""), u"表");
    EXPECT_EQ(st.GetInt(u"[Hidden]", 5), 5);
}

TEST(EngineSettings, LoadedFromTheBuiltInText) {
    ResetEngineSettings();
    ASSERT_TRUE(LoadEngineSettingsText());
    EXPECT_EQ(GetClientWidth(), 800);
    EXPECT_EQ(GetClientHeight(), 600);
    EXPECT_EQ(GetAppName(), u"Meridalune");
    const SettingsText& s = GetEngineSettings();
    EXPECT_EQ(s.GetString(u"[Company]", u""), u"Tessaly");
    EXPECT_EQ(s.GetString(u"[ConfigFile]", u""), u"/Config.DAT");
    EXPECT_EQ(s.GetString(u"[Directory]", u""), u"Packs\\");
    EXPECT_EQ(s.GetString(u"[CDDirectory]", u""), u"Tessaly\\Meridalune\\Packs\\");
    EXPECT_EQ(s.GetBool(u"[UseLocalFileFirst]", 1), 0);
    EXPECT_EQ(s.GetString(u"[DebugInfo]", u""), u"Ini/DebugInfo.ini");
    // Loading again keeps what is there.
    SetEngineSettingsText(u"[Width]=\"1280\"\r\n");
    EXPECT_TRUE(LoadEngineSettingsText());
    EXPECT_EQ(GetClientWidth(), 1280);
    EXPECT_EQ(GetClientHeight(), 600);  // the default
    ResetEngineSettings();
}

}  // namespace
