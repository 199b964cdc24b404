// The engine settings file: defaults of a missing file, the English font and
// script folder, the installer's script version.

#include <gtest/gtest.h>

#include "GameEngine/film/engine/EngineSettingsFile.h"

namespace {

using FILM::FilmEngineSettings;

TEST(EngineSettingsFileTest, MissingFileGivesTheDefaults) {
    FilmEngineSettings s = FilmEngineSettings::FromText(u"");
    EXPECT_FALSE(s.agateDefault);
    EXPECT_TRUE(s.backLogType);
    EXPECT_FALSE(s.useEnglish);
    EXPECT_FLOAT_EQ(s.scriptVersion, -1.0f);
    EXPECT_EQ(s.ScriptFolder(), u"");
    EXPECT_EQ(s.FontFile(), u"");
    for (const auto& se : s.systemSe) EXPECT_EQ(se, u"");
}

TEST(EngineSettingsFileTest, KeysAreRead) {
    FilmEngineSettings s = FilmEngineSettings::FromText(
        u"[BackLogType]=\"0\"\r\n[TextInput]=\"1\"\r\n[SeView]=\"Se/view\"\r\n[InStart]=\"12\"\r\n"
        u"[ScriptVersion]=\"1.5\"\r\n[Select1]=\"Yes\"\r\n[SaveFileName]=\"/Save/%02d.dat\"\r\n");
    EXPECT_FALSE(s.backLogType);
    EXPECT_TRUE(s.textInput);
    EXPECT_EQ(s.systemSe[5], u"Se/view");
    EXPECT_EQ(s.inStart, 12);
    EXPECT_FLOAT_EQ(s.scriptVersion, 1.5f);
    EXPECT_EQ(s.select1, u"Yes");
    // The keys of other readers stay in the text.
    EXPECT_EQ(s.text.GetString(u"[SaveFileName]", u""), u"/Save/%02d.dat");
}

TEST(EngineSettingsFileTest, EnglishModeNamesTheFontAndScriptFolder) {
    struct Case {
        const char16_t* text;
        const char16_t* font;
        const char16_t* folder;
    } cases[] = {
        {u"[FontData]=\"Sys/Glyph.fnt\"[ScriptFolder]=\"Script/\"", u"Sys/Glyph.fnt", u"Script/"},
        {u"[UseEnglish]=\"1\"[FontData]=\"Sys/Glyph.fnt\"[ScriptFolder]=\"Script/\"", u"Sys/Glyph_eng.fnt",
         u"Script/English/"},
        // Too short to carry an extension, and no folder at all: kept as they are.
        {u"[UseEnglish]=\"1\"[FontData]=\"F.a\"", u"F.a", u""},
        {u"[UseEnglish]=\"1\"", u"", u""},
    };
    for (const Case& c : cases) {
        FilmEngineSettings s = FilmEngineSettings::FromText(c.text);
        EXPECT_EQ(s.FontFile(), c.font);
        EXPECT_EQ(s.ScriptFolder(), c.folder);
    }
}

TEST(EngineSettingsFileTest, InstallerScriptValueWins) {
    EXPECT_FLOAT_EQ(FilmEngineSettings::ScriptVersionFrom(u"1.02", 3.0f), 1.02f);
    EXPECT_FLOAT_EQ(FilmEngineSettings::ScriptVersionFrom(u"", 3.0f), 3.0f);
}

}  // namespace
