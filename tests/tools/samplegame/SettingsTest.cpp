// The settings files of the "Ini" pack: within the sizes the program reads,
// and every file they name is in the packs.
#include <gtest/gtest.h>

#include <cstdio>

#include "GameEngine/frame/config/SettingsText.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

using namespace sampletest;

namespace {

// Reads a game file into bytes and decodes it as ANSI text; the checks use EXPECT, so a missing or
// oversized file is reported and the test goes on with whatever bytes were read.
SettingsText ReadSettings(const char16_t* path, size_t limit) {
    std::vector<uint8_t> bytes;
    // The path is narrowed by truncating each char16_t to a char, which prints ASCII paths
    // correctly.
    EXPECT_TRUE(ReadGameFile(path, &bytes)) << std::string(path, path + std::char_traits<char16_t>::length(path));
    // `limit` is the number of bytes the program reads from this file; keys past it would never be
    // seen.
    EXPECT_LE(bytes.size(), limit) << "the program reads only the first " << limit << " bytes";
    return SettingsText::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Truncates each UTF-16 unit to one char, so only ASCII text survives intact; it is used only to
// label failures.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Streams the path after the check, so a failed expectation names the file that is not in the
// packs.
#define EXPECT_FILE(path) EXPECT_TRUE(GameFileExists(path)) << Narrow(path)

}  // namespace

class SampleSettingsTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, and OpenSamplePacks must run before any
    // ReadGameFile or GameFileExists call below.
    void SetUp() override {
        ASSERT_FALSE(GameFolder().empty()) << Error();
        OpenSamplePacks();
    }
};

TEST_F(SampleSettingsTest, DeviceSettingsHoldTheDisplayAndSoundFormats) {
    const SettingsText graphic = ReadSettings(u"Ini/DX9Graphic.ini", 4096);
    // Every lookup defaults to 0 or empty, so a missing key fails the comparison instead of
    // passing by chance.
    EXPECT_EQ(graphic.GetInt(u"[DisplayWidthSize]", 0), 800);
    EXPECT_EQ(graphic.GetInt(u"[DisplayHeightSize]", 0), 600);
    EXPECT_EQ(graphic.GetInt(u"[FullWideWidth]", 0), 1280);
    const SettingsText sound = ReadSettings(u"Ini/DX8Sound.ini", 4096);
    EXPECT_EQ(sound.GetInt(u"[SamplePerSec]", 0), 44100);
    EXPECT_EQ(sound.GetInt(u"[Channels]", 0), 2);
    EXPECT_NE(ReadSettings(u"Ini/DebugInfo.ini", 4096).GetBool(u"[LogCreate]", 0), 0);
}

TEST_F(SampleSettingsTest, EngineSettingsNameFilesThatExist) {
    const SettingsText engine = ReadSettings(u"Ini/FILMEngine.ini", 1024);
    EXPECT_NE(engine.GetBool(u"[UseEnglish]", 0), 0);
    EXPECT_EQ(engine.GetString(u"[ScriptFolder]", u""), u"Script/");
    // English mode loads the font with "_eng" before its extension.
    const std::u16string font = engine.GetString(u"[FontData]", u"");
    // The extension split on the next lines takes the last four characters, so a shorter name
    // could not hold one; for example "Font/a.fnt" becomes "Font/a_eng.fnt".
    ASSERT_GE(font.size(), 4u);
    EXPECT_FILE(font);
    EXPECT_FILE(font.substr(0, font.size() - 4) + u"_eng" + font.substr(font.size() - 4));
    EXPECT_FILE(engine.GetString(u"[SystemBase]", u""));
    EXPECT_FILE(engine.GetString(u"[PopupFile]", u""));
    // Each sound key names a file without its extension; ".ogg" is appended before the check.
    for (const char16_t* se : {u"[SeCancel]", u"[SeSelect]", u"[SeClick]", u"[SeUp]", u"[SeDown]", u"[SeView]",
                               u"[SeOpen]"})
        EXPECT_FILE(engine.GetString(se, u"") + u".ogg");
    // The chapter title of every story (the pattern takes the story number).
    const std::string telop = Narrow(engine.GetString(u"[TelopFile]", u""));
    for (int story = 1; story <= 6; ++story) {
        char path[128];
        // The setting is used as a printf format that takes the story number, once for each story
        // from 1 to 6.
        std::snprintf(path, sizeof path, telop.c_str(), story);
        EXPECT_FILE(Widen(path));
    }
    for (const char16_t* key : {u"[SaveFileName]", u"[SaveConfig]", u"[FlagFileName]", u"[SaveFolder]"})
        EXPECT_FALSE(engine.GetString(key, u"").empty()) << Narrow(key);
    EXPECT_EQ(engine.GetString(u"[SaveFileName]", u"")[0], u'/') << "save files belong in the program's folder";
}

TEST_F(SampleSettingsTest, StartSettingsNameTheLogoTitleMusicAndFirstScript) {
    const SettingsText start = ReadSettings(u"Ini/StartScript.ini", 1024);
    EXPECT_EQ(start.GetString(u"[StartMode]", u""), u"Title");
    // Without the movie flag the logo check below would not apply, so the test stops here.
    ASSERT_NE(start.GetBool(u"[MovieView]", 0), 0);
    EXPECT_FILE(start.GetString(u"[LogoFile]", u"") + u".wmv");
    EXPECT_FILE(start.GetString(u"[BaseFile]", u""));
    for (const char16_t* music : {u"[TitleBGM]", u"[SystemBGM]"}) {
        EXPECT_FILE(start.GetString(music, u"") + u"_int.ogg");
        EXPECT_FILE(start.GetString(music, u"") + u"_loop.ogg");
    }
    // The start script is looked up as an English script: the "Script/English/" folder with
    // ".eng.tcs" appended.
    EXPECT_FILE(u"Script/English/" + start.GetString(u"[StartScript]", u"") + u".eng.tcs");

    ASSERT_NE(start.GetBool(u"[EndBGView]", 0), 0);
    const SettingsText endings = ReadSettings(u"Ini/EndList.ini", 2048);
    EXPECT_FILE(endings.GetString(u"[AllClear]", u""));
    const int count = endings.GetInt(u"[EndingMax]", 0);
    EXPECT_EQ(count, 22);
    for (int n = 1; n <= count; ++n) {
        char key[32];
        // With n = 7 the key is "[Ending07]".
        std::snprintf(key, sizeof key, "[Ending%02d]", n);
        const std::u16string picture = endings.GetString(Widen(key), u"");
        EXPECT_NE(picture.find(u".png"), std::u16string::npos) << key << ": a picture, not a movie";
        EXPECT_FILE(picture);
    }
}

TEST_F(SampleSettingsTest, FeelingSettingsResetTheCountersAndKeepTheirKeysShort) {
    std::vector<uint8_t> bytes;
    // Read directly rather than through ReadSettings, so no size limit is checked for this file.
    ASSERT_TRUE(ReadGameFile(u"Ini/FeelingScript.ini", &bytes));
    const SettingsText feeling = SettingsText::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The two feelings and the balance between them that thresholds test.
    EXPECT_EQ(feeling.GetInt(u"[Number]", 0), 3);
    EXPECT_EQ(feeling.GetString(u"[flag0]", u""), u"001");
    EXPECT_EQ(feeling.GetString(u"[flag1]", u""), u"002");
    EXPECT_EQ(feeling.GetString(u"[flag2]", u""), u"003");
    // Every script entry: a key of at most 26 characters and two pairs of a
    // flag name and a change.
    const std::string text(bytes.begin(), bytes.end());
    size_t entries = 0;
    // Every '[' starts a key, and each search resumes after the previous one.
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
        const size_t close = text.find(']', at);
        ASSERT_NE(close, std::string::npos);
        const std::string key = text.substr(at + 1, close - at - 1);
        // rfind with position 0 tests for a prefix, so "flag0" and the other flag keys, together
        // with "Number", are skipped.
        if (key == "Number" || key.rfind("flag", 0) == 0) continue;
        EXPECT_LE(key.size(), 26u) << key;
        // The value is the text between the first two double quotes after the key's ']'.
        const size_t open = text.find('"', close), end = text.find('"', open + 1);
        const std::string value = text.substr(open + 1, end - open - 1);
        int a = 0, b = 0;
        char n1[12] = {}, n2[12] = {};
        // ", " matches the comma and any spaces, so "001, 2, 002, -1" gives "001", 2, "002", -1
        // and a count of 4; the 11-character width leaves room in each 12-byte buffer for its
        // terminator.
        EXPECT_EQ(std::sscanf(value.c_str(), "%11[^,], %d, %11[^,], %d", n1, &a, n2, &b), 4) << value;
        ++entries;
    }
    EXPECT_GT(entries, 50u);

    std::vector<uint8_t> standard;
    ASSERT_TRUE(ReadGameFile(u"Ini/StanderdScript.ini", &standard));
    EXPECT_FALSE(standard.empty()) << "an empty file keeps the route library from loading its settings";
}
