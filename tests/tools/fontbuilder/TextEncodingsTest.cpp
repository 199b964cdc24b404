// The font builder reads --text files in every form the program reads a script
// in: Unicode with its byte-order mark (UTF-16 and UTF-32, LE and BE), UTF-8,
// and CP932. A script whose characters the font lacks fails --require-all
// whatever its form, and one whose characters it has builds with their glyphs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameEngine/frame/files/ByteOrder.h"
#include "tests/support/SkipOrFail.h"

namespace fs = std::filesystem;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t GlyphOffset(const Bytes& file, char16_t ch) {
    return file.size() >= 0x40000 ? LoadU32LE(file.data() + 4 * size_t(ch)) : 0;
}

Bytes Utf16(std::u16string_view text, bool bigEndian) {
    Bytes out = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
    for (char16_t c : text) {
        const uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

Bytes Utf32LE(std::u16string_view text) {  // no pairs in these texts
    Bytes out = {0xFF, 0xFE, 0x00, 0x00};
    for (char16_t c : text) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), 0, 0});
    return out;
}

Bytes Utf8(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A line of a script with Greek and Cyrillic letters, which the font has and
// which CP932 holds: "[PrintText]="00:00:01, ΩΣαβγ ДОМдом, 00:00:02"".
const std::u16string kLine =
    u"[PrintText]=\"00:00:01, \u03A9\u03A3\u03B1\u03B2\u03B3 \u0414\u041E\u041C\u0434\u043E\u043C, 00:00:02\"\r\n";
const std::string kLineUtf8 =
    "[PrintText]=\"00:00:01, \xCE\xA9\xCE\xA3\xCE\xB1\xCE\xB2\xCE\xB3 "
    "\xD0\x94\xD0\x9E\xD0\x9C\xD0\xB4\xD0\xBE\xD0\xBC, 00:00:02\"\r\n";
const std::string kLineCp932 =
    "[PrintText]=\"00:00:01, \x83\xB6\x83\xB0\x83\xBF\x83\xC0\x83\xC1 "
    "\x84\x44\x84\x4F\x84\x4D\x84\x74\x84\x80\x84\x7D, 00:00:02\"\r\n";
// The same line with a HIRAGANA LETTER A, which the font lacks.
const std::u16string kMissing = u"\u3042";
const std::string kMissingUtf8 = "\xE3\x81\x82", kMissingCp932 = "\x82\xA0";

class FontBuilderTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
        std::string pattern = (fs::temp_directory_path() / "ml_fonttext_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // Builds a font from the text with --require-all; the exit code, stderr.
    int Build(const Bytes& text, const std::string& options, std::string* errors) {
        const std::string script = root + "/a001.tcs", errorFile = root + "/stderr.txt";
        std::ofstream(script, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
        const std::string command = std::string(FONTBUILDER_EXE) + " --font " + kFont + " --out " + root +
                                    "/Glyph.fnt --require-all --text " + script + " " + options + " >/dev/null 2>" +
                                    errorFile;
        const int rc = std::system(command.c_str());
        const Bytes said = ReadFile(errorFile);
        errors->assign(said.begin(), said.end());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string root;
};

TEST_F(FontBuilderTextTest, EveryScriptFormIsReadAsTheProgramReadsIt) {
    const struct {
        const char* form;
        Bytes withGlyphs, withMissing;
    } cases[] = {
        {"UTF-16 LE with its mark", Utf16(kLine, false), Utf16(kLine + kMissing, false)},
        {"UTF-16 BE with its mark", Utf16(kLine, true), Utf16(kLine + kMissing, true)},
        {"UTF-32 LE with its mark", Utf32LE(kLine), Utf32LE(kLine + kMissing)},
        {"UTF-8", Utf8(kLineUtf8), Utf8(kLineUtf8 + kMissingUtf8)},
        {"CP932", Utf8(kLineCp932), Utf8(kLineCp932 + kMissingCp932)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::string errors;
        ASSERT_EQ(Build(c.withGlyphs, "", &errors), 0) << errors;
        const Bytes font = ReadFile(root + "/Glyph.fnt");
        std::string lacking;  // characters of the line without a glyph
        for (char16_t ch : kLine) {
            char code[16];
            std::snprintf(code, sizeof code, " U+%04X", unsigned(ch));
            if (ch >= 0x20 && GlyphOffset(font, ch) == 0) lacking += code;
        }
        EXPECT_EQ(lacking, "");
        // Nothing was read as a broken character.
        EXPECT_EQ(GlyphOffset(font, 0xFFFD), 0u);
        EXPECT_EQ(GlyphOffset(font, 0x25A1), 0u);

        EXPECT_EQ(Build(c.withMissing, "", &errors), 1) << errors;
        EXPECT_NE(errors.find("no glyph for U+3042"), std::string::npos) << errors;
    }
}

// CP932 bytes that happen to be UTF-8 as well are read as UTF-8 unless CP932
// is asked for: "\xC3\xA9" is U+00E9 in UTF-8 and two half-width katakana
// (U+FF83 U+FF69, not in the font) in CP932.
TEST_F(FontBuilderTextTest, AskedEncodingWinsOverTheGuess) {
    std::string errors;
    EXPECT_EQ(Build(Utf8("caf\xC3\xA9"), "", &errors), 0) << errors;
    EXPECT_NE(GlyphOffset(ReadFile(root + "/Glyph.fnt"), 0xE9), 0u);
    EXPECT_EQ(Build(Utf8("caf\xC3\xA9"), "--text-encoding cp932", &errors), 1) << errors;
    EXPECT_NE(errors.find("no glyph for U+FF69, U+FF83"), std::string::npos) << errors;
}

}  // namespace
