// Every character the game writes with its font has a glyph there: the texts
// and choices of every script, and what the menus write themselves (the save
// captions' dates and chapters, the route map's completion).
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/script/ScriptLoader.h"
#include "RouteProc/RouteTable.h"
#include "SystemMenu/RouteMap.h"
#include "SystemMenu/SaveLoad.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

using namespace sampletest;

namespace {

// What the menus write in English: the date and chapter captions of save
// slots (every weekday and month, every story) and the completion.
std::set<char16_t> MenuCharacters() {
    std::set<char16_t> chars;
    auto add = [&](const std::u16string& text) { chars.insert(text.begin(), text.end()); };
    for (int n = 0; n < 12; ++n) {
        std::tm t{};
        t.tm_year = 2024 - 1900 + n;
        t.tm_mon = n;
        t.tm_mday = 1 + n * 2;
        t.tm_wday = n % 7;
        t.tm_hour = n * 2;
        t.tm_min = n * 5;
        char16_t date[64], chapter[16];
        MENU::SaveLoad::FormatCaptionAt(t, n % 7, true, date, 64, chapter, 16);
        add(date);
        add(chapter);
    }
    for (int percent : {0, 50, 100}) add(MENU::RouteMap::CompletionText(percent, true));
    return chars;
}

// The speakers, texts and choices of every scene's English script.
std::set<char16_t> ScriptCharacters() {
    std::set<char16_t> chars;
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    for (int i = 0; i < data.sceneCount; ++i) {
        std::vector<FILM::ScriptCommand> commands;
        FILM::ScriptParser parser(commands);
        EXPECT_EQ(FILM::LoadScript(u"Script/English/", data.scenes[i].path, FILM::ScriptFormat{false, true}, parser),
                  FILM::ScriptLoadError::None);
        for (const FILM::ScriptCommand& c : commands)
            if ((c.name == u"[PrintText]" || c.name == u"[SetSELECT]") && c.args.size() >= 3)
                for (size_t a = 1; a <= 2; ++a) chars.insert(c.args[a].begin(), c.args[a].end());
    }
    return chars;
}

}  // namespace

TEST(SampleFont, EveryCharacterTheGameWritesHasAGlyph) {
    ASSERT_FALSE(GameFolder().empty()) << Error();
    OpenSamplePacks();
    // The English game writes with the English font.
    IFaceHolder<FILM::FontData> font;
    font.Attach(FILM::FontData::Create());
    ASSERT_TRUE(font->Load(u"System/Font_eng.dat"));
    font->SetSize(48, 48);
    std::set<char16_t> written = ScriptCharacters();
    EXPECT_GT(written.size(), 40u);
    const std::set<char16_t> menus = MenuCharacters();
    written.insert(menus.begin(), menus.end());
    for (char16_t ch : written) EXPECT_TRUE(font->DecodeGlyph(ch)) << "U+" << std::hex << int(ch);
}
