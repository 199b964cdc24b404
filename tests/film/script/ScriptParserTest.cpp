/*
 * Tests ScriptParser over one sample script in every encoding and in both the quoted and the tab
 * form. The helpers each call one entry point on a fresh vector and return what was appended:
 * UTF-16 quoted, English tab form, 8-bit, or raw bytes with a ScriptFormat. Utf16 and Utf32 encode
 * test text with a BOM in either byte order. The remaining tests pin down parser quirks: skipped
 * characters, truncated input, the order of the prescan hook, and empty files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/ScriptParser.h"
#include "platform/core/Text.h"

using namespace FILM;

namespace {

using Records = std::vector<ScriptCommand>;

Records ParseW(std::u16string_view text) {
    Records r;
    // The temporary parser appends into r, which outlives it.
    ScriptParser(r).ParseScriptW(text.data(), text.size());
    return r;
}

Records ParseEng(std::u16string_view text) {
    Records r;
    ScriptParser(r).ParseScriptEng(text.data(), text.size());
    return r;
}

Records ParseA(std::string_view text) {
    Records r;
    ScriptParser(r).ParseScriptA(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return r;
}

Records ParseBytes(const std::vector<uint8_t>& bytes, ScriptFormat format) {
    Records r;
    ScriptParser p(r);
    ParseScriptBytes(bytes.data(), bytes.size(), format, p);
    return r;
}

// The first line is a comment, so its [CreateBG] is dropped. The "#" inside 「おはよう」#と言った belongs to
// the quoted argument, while the one after the closing quote starts a trailing comment. The stray
// "ー" is 0x81 0x5B in cp932, and its second byte equals "[".
const std::u16string kScript =
    u"# 第一話　はじまり [CreateBG]=\"ignored\"\r\n"
    u"[CreateBG]=\"00:00:00, 1, bg/教室, 00:05:00\"\r\n"
    u"stray text ー between commands\r\n"
    u"[PrintText]=\"00:00:10, 美咲, 「おはよう」#と言った, 00:00:40\"  # trailing comment\r\n"
    u"[PlaySe]=\"00:01:10, 3, sound, 00:03:00\"\n"
    u"[Exit]=\"\"\n"
    u"[Next]=\"00:12:10\"\n";

const Records kExpected = {
    {u"[CreateBG]", {u"00:00:00", u"1", u"bg/教室", u"00:05:00"}},
    {u"[PrintText]", {u"00:00:10", u"美咲", u"「おはよう」#と言った", u"00:00:40"}},
    {u"[PlaySe]", {u"00:01:10", u"3", u"sound", u"00:03:00"}},
    {u"[Exit]", {u""}},
    {u"[Next]", {u"00:12:10"}},
};

std::vector<uint8_t> Utf16(std::u16string_view s, bool bigEndian, bool bom) {
    std::vector<uint8_t> out;
    auto put = [&](char16_t c) {
        // Big-endian writes the high byte first: 0xFEFF gives FE FF, and little-endian gives FF
        // FE.
        out.push_back(uint8_t(bigEndian ? c >> 8 : c));
        out.push_back(uint8_t(bigEndian ? c : c >> 8));
    };
    if (bom) put(0xFEFF);
    for (char16_t c : s) put(c);
    return out;
}

std::vector<uint8_t> Utf32(std::u16string_view s, bool bigEndian) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t c) {
        // Byte i takes shift 8*i for little-endian or 8*(3-i) for big-endian, so 0xFEFF is FF FE
        // 00 00 or 00 00 FE FF.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(c >> (8 * (bigEndian ? 3 - i : i))));
    };
    put(0xFEFF);
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A high surrogate is joined with the next unit into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        put(c);
    }
    return out;
}

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ScriptParser, EveryEncodingGivesTheSameRecords) {
    // Checking the UTF-16 parse first separates a parser failure from a decoding one; ASSERT stops
    // the test here.
    ASSERT_EQ(ParseW(kScript), kExpected);
    const std::string utf8 = WideToUtf8(kScript);
    const ScriptFormat unicode{true, false};
    struct Form {
        const char* what;
        std::vector<uint8_t> bytes;
        ScriptFormat format;
    };
    // Every Unicode form carries the same format, so only the bytes (a BOM, or none for plain
    // UTF-8) decide how each is decoded.
    const Form forms[] = {
        {"cp932", Bytes(WideToAnsi(kScript)), ScriptFormat{false, false}},
        {"utf8", Bytes(utf8), unicode},
        {"utf8 bom", Bytes("\xEF\xBB\xBF" + utf8), unicode},
        {"utf16le", Utf16(kScript, false, true), unicode},
        {"utf16be", Utf16(kScript, true, true), unicode},
        {"utf32le", Utf32(kScript, false), unicode},
        {"utf32be", Utf32(kScript, true), unicode},
    };
    for (const Form& f : forms) {
        // Names the form in any failure reported inside this iteration.
        SCOPED_TRACE(f.what);
        EXPECT_EQ(ParseBytes(f.bytes, f.format), kExpected);
    }
}

TEST(ScriptParser, CommentsAndStrayText) {
    EXPECT_TRUE(ParseW(u"# [A]=\"x\"\n").empty());
    // Stray text before [A] is skipped, "#" drops the rest of its line including [B], and [C] is
    // kept without a final line end.
    EXPECT_EQ(ParseW(u"text [A]=\"x\" # [B]=\"y\"\n[C]=\"z\""),
              (Records{{u"[A]", {u"x"}}, {u"[C]", {u"z"}}}));
    // The name runs to "=" and keeps blanks before it.
    EXPECT_EQ(ParseW(u"[A] =\"x\""), (Records{{u"[A] ", {u"x"}}}));
    // In 8-bit text the second byte of "ー" (0x81 0x5B) is not a "[".
    EXPECT_EQ(ParseA("\x81\x5B=\"no\"\n[A]=\"x\""), (Records{{u"[A]", {u"x"}}}));
    // A lead byte without a valid second byte is a single byte: the "#" after it counts.
    EXPECT_EQ(ParseA("\x81#[A]=\"x\"\n[B]=\"y\""), (Records{{u"[B]", {u"y"}}}));
}

TEST(ScriptParser, QuotedFormQuirks) {
    // A quote right after the opening quote: one empty argument.
    EXPECT_EQ(ParseW(u"[Exit]=\"\""), (Records{{u"[Exit]", {u""}}}));
    // The character after a comma is always skipped.
    EXPECT_EQ(ParseW(u"[A]=\"a,bc\""), (Records{{u"[A]", {u"a", u"c"}}}));
    // The "b" after the comma is skipped, leaving the closing quote to end an empty second
    // argument.
    EXPECT_EQ(ParseW(u"[A]=\"a,b\""), (Records{{u"[A]", {u"a", u""}}}));
    // The two characters after "=" are skipped whatever they are.
    EXPECT_EQ(ParseW(u"[A]=xa, b\""), (Records{{u"[A]", {u"a", u"b"}}}));
}

TEST(ScriptParser, TabForm) {
    // In the tab form only tabs split arguments and ";" ends the command, so commas and quotes
    // stay; "[Exit]=;" gives one empty argument.
    EXPECT_EQ(ParseEng(u"# english\n[PrintText]=00:00:10\tMisaki\tHi, \"you\"\t00:00:40;\r\n[Exit]=;"),
              (Records{{u"[PrintText]", {u"00:00:10", u"Misaki", u"Hi, \"you\"", u"00:00:40"}}, {u"[Exit]", {u""}}}));
    const std::u16string text = u"[A]=1\t2;";
    // With both flags set and a UTF-16 BOM, ParseBytes takes the tab form.
    EXPECT_EQ(ParseBytes(Utf16(text, false, true), ScriptFormat{true, true}), (Records{{u"[A]", {u"1", u"2"}}}));
}

TEST(ScriptParser, TruncatedInputDropsTheUnfinishedCommand) {
    const std::u16string full = u"[A]=\"1, 2\"[B]=\"3, 4\"";
    for (size_t n = 0; n <= full.size(); ++n) {
        // An exact-size copy, so reading past the end shows under ASan.
        std::vector<char16_t> cut(full.begin(), full.begin() + n);
        Records r;
        ScriptParser(r).ParseScriptW(cut.data(), cut.size());
        // "[A]=\"1, 2\"" is 10 units long, so the first command is complete once its closing quote
        // is in (n = 10), and the second at the full 20.
        const size_t complete = n >= full.size() ? 2 : n >= 10 ? 1 : 0;
        EXPECT_EQ(r.size(), complete) << n;
        std::vector<uint8_t> bytes(cut.size());
        // Every unit is ASCII, so each byte copy holds the same text, and the 8-bit parse must
        // match at every cut.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(cut[i]);
        Records a;
        ScriptParser(a).ParseScriptA(bytes.data(), bytes.size());
        EXPECT_EQ(a, r);
    }
    // A lead byte as the very last byte is not read past.
    std::vector<uint8_t> lead = {'x', 0x81};
    Records r;
    // 0x81 is a lead byte whose second byte would lie past the end.
    ScriptParser(r).ParseScriptA(lead.data(), lead.size());
    EXPECT_TRUE(r.empty());
}

TEST(ScriptParser, PrescanHookSeesEveryRecordInOrder) {
    Records r;
    std::vector<std::u16string> seen;
    ScriptParser p(r, [&](const ScriptCommand& c) {
        seen.push_back(c.name);
        // The hook runs right after each push_back, before the next command is parsed.
        EXPECT_EQ(&c, &r.back());  // handed over as soon as it is appended
    });
    p.ParseScriptW(kScript.data(), kScript.size());
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"[CreateBG]", u"[PrintText]", u"[PlaySe]", u"[Exit]", u"[Next]"}));
}

TEST(ScriptParser, EmptyUnicodeFileIsAnEmptyScript) {
    EXPECT_TRUE(ParseBytes({}, ScriptFormat{true, false}).empty());
    // A UTF-16LE BOM alone decodes to no text, which is still a script.
    EXPECT_TRUE(ParseBytes({0xFF, 0xFE}, ScriptFormat{true, false}).empty());
    EXPECT_TRUE(ParseBytes({}, ScriptFormat{false, false}).empty());
}

}  // namespace
