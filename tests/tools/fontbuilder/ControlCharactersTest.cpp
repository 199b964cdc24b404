// Control characters (line breaks, tabs and the rest of U+0000-U+001F and
// U+007F-U+009F) are never drawn: they get no glyph, and a text that holds
// them needs no glyph for them, even when every character is required.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameEngine/frame/files/ByteOrder.h"
#include "tests/support/SkipOrFail.h"
#include "tools/fontbuilder/FontBuild.h"

namespace fs = std::filesystem;
using namespace FILM;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The glyph table entry of a code unit: 0 when the font file has no glyph.
uint32_t GlyphOffset(const std::vector<uint8_t>& file, char16_t ch) {
    return file.size() >= 0x40000 ? LoadU32LE(file.data() + 4 * size_t(ch)) : 0;
}

bool IsControl(char16_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

class FontBuilderControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
        std::string pattern = (fs::temp_directory_path() / "ml_fontbuilder_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // Runs the tool; its exit code, and what it wrote on stderr.
    int RunTool(const std::string& args, std::string* errors) {
        const std::string errorFile = root + "/stderr.txt";
        const int rc = std::system((std::string(FONTBUILDER_EXE) + " " + args + " >/dev/null 2>" + errorFile).c_str());
        const auto bytes = ReadFile(errorFile);
        errors->assign(bytes.begin(), bytes.end());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string root;
};

// Every control character asked for, by range or in a text, is passed over:
// the build succeeds with every other character required, and the file has
// glyphs for the printable ones only.
TEST_F(FontBuilderControlTest, ControlCharactersNeedNoGlyphWhenAllAreRequired) {
    FontBuildOptions options;
    options.fontPath = kFont;
    options.requireAll = true;
    ASSERT_TRUE(ParseCharacterRanges("0x00-0xA0", &options.characters));
    for (char16_t ch : CharactersOfText("Line one,\r\n\tline two.\x1B\x7F\xC2\x85\n")) options.characters.push_back(ch);
    FontBuildResult result;
    std::string error;
    ASSERT_TRUE(BuildFontData(options, &result, &error)) << error;
    EXPECT_TRUE(result.missingCharacters.empty());
    EXPECT_EQ(result.glyphs, 96u);  // U+0020 to U+007E, and U+00A0
    for (char16_t ch = 0; ch <= 0xA0; ++ch)
        EXPECT_EQ(GlyphOffset(result.file, ch) != 0, !IsControl(ch)) << "U+" << std::hex << unsigned(ch);

    // A character the font truly lacks still fails the build, named alone.
    options.characters.push_back(u'\u3042');
    EXPECT_FALSE(BuildFontData(options, &result, &error));
    EXPECT_NE(error.find("has no glyph for U+3042"), std::string::npos) << error;
    EXPECT_EQ(error.find("U+000A"), std::string::npos) << error;
}

// The command line, as a game's scripts are given to it: a UTF-8 text with
// line breaks and tabs builds with --require-all.
TEST_F(FontBuilderControlTest, TextFilesWithLineBreaksAndTabsBuildWithRequireAll) {
    const std::string text = root + "/script.txt";
    std::ofstream(text, std::ios::binary) << "[PrintText]=\"00:00:01,\tName, Line one\r\nline two, 00:00:02\"\n";
    const std::string out = root + "/Glyph.fnt";
    std::string errors;
    ASSERT_EQ(RunTool("--font " + std::string(kFont) + " --out " + out + " --text " + text + " --require-all", &errors),
              0)
        << errors;
    const std::vector<uint8_t> file = ReadFile(out);
    for (char16_t ch : {u'\n', u'\r', u'\t'}) EXPECT_EQ(GlyphOffset(file, ch), 0u) << unsigned(ch);
    for (char16_t ch : {u'[', u'P', u'0', u'"', u'l', u' '}) EXPECT_NE(GlyphOffset(file, ch), 0u) << char(ch);

    std::ofstream(text, std::ios::binary | std::ios::app) << "\xE3\x81\x82\n";
    EXPECT_EQ(RunTool("--font " + std::string(kFont) + " --out " + out + " --text " + text + " --require-all", &errors),
              1);
    EXPECT_NE(errors.find("no glyph for U+3042"), std::string::npos) << errors;
}

}  // namespace
