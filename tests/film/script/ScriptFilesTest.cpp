/*
 * Tests the script layer from file to commands: frame counts from timecodes, building script
 * paths, decoding file bytes to text, finding the first line that is not text in its encoding,
 * reading a whole file through IFile, and the messages for load errors and for what a script
 * holds. Bytes go through ParseScriptBytes or DecodeScriptText into a ScriptParser, which appends
 * ScriptCommand records to the vector it was built with. LoadScriptFile checks the file's size
 * before reading and returns a ScriptLoadError, which ScriptLoadMessage turns into English or
 * Japanese text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/ScriptPath.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/film/script/Timecode.h"
#include "common/InterfaceBase.h"
#include "platform/core/Text.h"

using namespace FILM;

namespace {

TEST(Timecode, Frames) {
    struct Row {
        const char16_t* tc;
        uint32_t frames;
    };
    const Row rows[] = {
        {u"00:00:00", 0},       {u"00:01:00", 24},     {u"01:00:00", 1440}, {u"01:02:03", 1491},
        {u"99:59:23", 143999},  {u"00:00:10", 10},     {u"00.01.00", 24},   {u"00:01", 24},
        {u"00:01:0", 24},       {u"", 0},              {u"ab:01:xx", 24},   {u" 1:00:00", 1440},
    };
    // Fields are minutes, seconds and frames at 24 per second: 01:02:03 is 1440 + 48 + 3 = 1491.
    // Dots also separate fields, two fields still count as minutes and seconds, and non-digits
    // count as 0, so "ab:01:xx" is 24.
    for (const Row& r : rows) EXPECT_EQ(TimecodeToFrames(r.tc), r.frames) << std::string(r.tc, r.tc + std::char_traits<char16_t>::length(r.tc));
    // A null timecode gives 0 frames.
    EXPECT_EQ(TimecodeToFrames(static_cast<const char16_t*>(nullptr)), 0u);
}

TEST(ScriptPath, NamesAndForms) {
    std::u16string p;
    ASSERT_TRUE(MakeScriptPath(u"Script/", u"s01/a001", false, &p));
    // .tcs is appended, and a folder without a final slash gets one.
    EXPECT_EQ(p, u"Script/s01/a001.tcs");
    ASSERT_TRUE(MakeScriptPath(u"Script/English/", u"s01/a001", true, &p));
    // The English form adds .eng before .tcs.
    EXPECT_EQ(p, u"Script/English/s01/a001.eng.tcs");
    ASSERT_TRUE(MakeScriptPath(u"Script", u"a", false, &p));
    EXPECT_EQ(p, u"Script/a.tcs");
    // Without a script folder the name stands alone, in English mode too.
    ASSERT_TRUE(MakeScriptPath(u"", u"a", true, &p));
    EXPECT_EQ(p, u"a.eng.tcs");

    for (const char16_t* bad : {u"", u"/etc/passwd", u"\\x", u"C:x", u"..", u"../a", u"a/../../b", u"a\\..\\b"}) {
        p = u"unchanged";
        EXPECT_FALSE(MakeScriptPath(u"Script/", bad, false, &p)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
        // A rejected name leaves the output string as it was.
        EXPECT_EQ(p, u"unchanged");
    }
    // ".." inside a longer name part is allowed; an embedded NUL is not.
    EXPECT_TRUE(IsSafeScriptName(u"a..b/c"));
    EXPECT_FALSE(IsSafeScriptName(std::u16string(u"a\0b", 3)));
}

TEST(ScriptText, EmptyInputIsAnEmptyScript) {
    EXPECT_EQ(DecodeScriptText(nullptr, 0), u"");
    const uint8_t bytes[] = {0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0};
    // A size of 0 decodes to empty even when bytes are there.
    EXPECT_EQ(DecodeScriptText(bytes, 0), u"");
    // All 8 bytes decode to u"A".
    EXPECT_EQ(DecodeScriptText(bytes, sizeof bytes), u"A");
}

// A UTF-16 file (little-endian, with its signature) of these units.
std::string Utf16File(const std::u16string& units) {
    std::string bytes = "\xFF\xFE";
    // Low byte first for each unit, after the FF FE signature.
    for (char16_t u : units) bytes += {char(u & 0xFF), char(u >> 8)};
    return bytes;
}

// Where a script stops being text in its encoding, by the line; the scan
// itself is the same whatever the answer.
TEST(ScriptText, TheFirstLineThatIsNotTextInTheEncodingIsFound) {
    // The first field chooses the Unicode reading; the second is false throughout.
    const ScriptFormat ansi{false, false}, unicode{true, false};
    struct Row {
        const char* what;
        std::string bytes;
        ScriptFormat format;
        size_t line;
    } rows[] = {
        {"8-bit text with kanji and tabs", "[Next]=\"00:00:01\"\r\n\x95\x5C\t\x8E\x9A\r\n", ansi, 0},
        {"a control character in a comment", "[Next]=\"a\"\n\n#\x01\n", ansi, 0},
        {"a NUL at the end", std::string("a\n\0", 3), ansi, 0},
        {"control characters by the dozen", "[Next]=\"a\"\n#\n" + std::string(20, '\x01'), ansi, 3},
        {"NULs alone", std::string(64, '\0'), ansi, 1},
        {"UTF-16 with control characters by the dozen", Utf16File(u"[Next]=\"a\"\n" + std::u16string(20, u'\x1B')), unicode, 2},
        {"a byte that is no character", "a\n\xFF", ansi, 2},
        {"a lead byte at the end", "a\n\n\x81", ansi, 3},
        {"a lead byte before a byte that is no trail", "\x81\x20\n", ansi, 1},
        {"UTF-16 with a pair", Utf16File(u"[Next]=\"a\"\n\xD83D\xDE00"), unicode, 0},
        {"UTF-16 with a lone low surrogate", Utf16File(u"a\n\xDE00" u"b"), unicode, 2},
        {"UTF-16 with a high surrogate at the end", Utf16File(u"a\nb\n\xD83D"), unicode, 3},
        {"UTF-16 cut inside a unit", Utf16File(u"a\nb") + "x", unicode, 2},
        {"UTF-8 with a stray byte", "\xEF\xBB\xBF[Next]=\"\xE3\x81\x82\"\n\x80", unicode, 2},
        {"UTF-8 plain", "[Next]=\"\xE3\x81\x82\"\n", unicode, 0},
        {"UTF-32 beyond Unicode", std::string("\xFF\xFE\0\0\n\0\0\0\0\0\x20\0", 12), unicode, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<ScriptCommand> checked, plain;
        ScriptParser p(checked), q(plain);
        EXPECT_EQ(ParseScriptBytes(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(), r.format, p), r.line);
        if (r.format.unicode) {
            const std::u16string text = DecodeScriptText(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
            q.ParseScriptW(text.data(), text.size());
        } else {
            q.ParseScriptA(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
        }
        // The checked parse must give exactly the commands of the unchecked parse of the same
        // bytes, so the check never changes what is parsed.
        EXPECT_EQ(checked, plain);
    }
}

// What editors and older tools leave in a script is no damage: a Ctrl-Z at
// the end, a form feed in a comment, a vertical tab in text, a NUL after the
// last command, the mark of the UTF-8 form. Each such script is text in its
// encoding and gives the commands it gives without them, in every form the
// engine reads.
TEST(ScriptText, OddBytesThatEditorsLeaveAreText) {
    const std::u16string plain = u"# opening\r\n[PrintText]=\"00:00:01, , Hello there, 00:00:05\"\r\n[Next]=\"00:00:06\"\r\n";
    const std::u16string odd = u"# opening\f\r\n[PrintText]=\"00:00:01, , Hello\vthere, 00:00:05\"\r\n"
                               u"[Next]=\"00:00:06\"\r\n";
    // Built with an explicit length so the NUL stays in the string.
    const std::u16string tail(u"\0\x1A", 2);
    const ScriptFormat ansi{false, false}, unicode{true, false};
    struct Row {
        const char* what;
        std::string bytes;
        ScriptFormat format;
    } rows[] = {
        {"8-bit", WideToAnsi(odd + tail), ansi},
        {"8-bit with NULs padding the end", WideToAnsi(odd) + std::string(200, '\0'), ansi},
        {"UTF-16", Utf16File(odd + tail), unicode},
        {"UTF-16 with a Ctrl-Z byte after its last unit", Utf16File(odd + tail.substr(0, 1)) + "\x1A", unicode},
        {"UTF-16 ending in one odd NUL byte", Utf16File(odd) + std::string(1, '\0'), unicode},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + WideToUtf8(odd + tail), unicode},
        {"UTF-8 without its mark", WideToUtf8(odd + tail), unicode},
    };
    std::vector<ScriptCommand> expected;
    // The expected commands come from the script without the odd bytes.
    ScriptParser(expected).ParseScriptW(plain.data(), plain.size());
    ASSERT_EQ(expected.size(), 2u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<ScriptCommand> got;
        ScriptParser p(got);
        // 0 means no line was found that is not text.
        EXPECT_EQ(ParseScriptBytes(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(), r.format, p), 0u);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(got[0].name, expected[0].name);
        // The vertical tab stays inside the argument; the empty second field gives an empty
        // argument.
        EXPECT_EQ(got[0].args, (std::vector<std::u16string>{u"00:00:01", u"", u"Hello\vthere", u"00:00:05"}));
        EXPECT_EQ(got[1], expected[1]);
    }
}

// A file in memory, as the file system hands them out.
class MemoryFile : public InterfaceBase<IFile> {
public:
    // The reference taken here is the one dropped by the Release after each case.
    MemoryFile(std::string bytes, uint64_t claimedSize) : m_bytes(std::move(bytes)), m_size(claimedSize) { AddRef(); }
    const char16_t* GetName() override { return u"mem"; }
    uint32_t Read(void* buffer, uint32_t size) override {
        // Reads only the bytes held, whatever size is claimed, so a claimed size larger than the
        // content gives a short read.
        size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    // Seeking always fails, so the loader must read from the start in one pass.
    bool Seek(uint64_t) override { return false; }
    bool SeekRelative(int64_t) override { return false; }
    uint64_t Tell() override { return m_pos; }
    // Reports the claimed size, not the real one.
    uint64_t GetSize() override { return m_size; }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }

private:
    std::string m_bytes;
    uint64_t m_size;
    size_t m_pos = 0;
};

TEST(ScriptLoader, ReadsTheWholeFileOrReportsWhy) {
    const std::string text = "[A]=\"1\"[B]=\"2\"";
    struct Case {
        uint64_t size;
        ScriptLoadError error;
        size_t records;
    };
    const Case cases[] = {
        {text.size(), ScriptLoadError::None, 2},
        {UINT64_MAX, ScriptLoadError::NoSize, 0},
        {kMaxScriptBytes + 1, ScriptLoadError::NoSize, 0},
        {text.size() + 5, ScriptLoadError::ReadFailed, 0},
        {0, ScriptLoadError::None, 0},
    };
    for (const Case& c : cases) {
        MemoryFile* f = new MemoryFile(text, c.size);
        std::vector<ScriptCommand> r;
        ScriptParser p(r);
        EXPECT_EQ(LoadScriptFile(f, ScriptFormat{}, p), c.error);
        EXPECT_EQ(r.size(), c.records);
        f->Release();
    }
    std::vector<ScriptCommand> r;
    ScriptParser p(r);
    // A null file is NotFound.
    EXPECT_EQ(LoadScriptFile(nullptr, ScriptFormat{}, p), ScriptLoadError::NotFound);
}

TEST(ScriptLoader, Messages) {
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NotFound, u"s/a", true), u"Unable to open script file s/a.\n");
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NoSize, u"s/a", true), u"Unable to load script file s/a.\n");
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NotFound, u"s/a", false), u"スクリプトファイル「s/a」を開くことができません。\n");
    // No error gives no message.
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::None, u"s/a", false), u"");
    // The worst of what a loaded script holds decides its one line.
    struct Row {
        ScriptContent content;
        bool english;
        const char16_t* line;
    } rows[] = {
        {{0, 0, false, 0}, true, u"The script file s/a holds no commands; it is empty or damaged.\n"},
        {{0, 0, true, 4}, true, u"The script file s/a holds no commands; it is empty or damaged.\n"},
        {{3, 0, true, 4}, true, u"The script file s/a is damaged: line 4 is not text in the script's encoding.\n"},
        {{3, 3, false, 4}, false,
         u"スクリプトファイル「s/a」が壊れています。4行目がスクリプトの文字コードのテキストではありません。\n"},
        {{3, 0, true, 0}, true,
         u"The script file s/a holds no command the engine knows; it is damaged or not a script.\n"},
        {{3, 1, true, 0}, true, u"The script file s/a ends inside a command; the commands before it are played.\n"},
        {{3, 1, false, 0}, true, u""},
    };
    // A script with a zero first field gets the empty-script line even when a line number is set;
    // otherwise a nonzero line number gives the damaged-line message in either language, and the
    // last row gives no line at all.
    for (const Row& r : rows) EXPECT_EQ(ScriptContentMessage(r.content, u"s/a", r.english), r.line);
}

}  // namespace
