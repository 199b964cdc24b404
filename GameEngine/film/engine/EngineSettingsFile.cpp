/*
 * Builds the engine settings from the settings text, one bracketed key per field with its default.
 * It also derives the language-dependent font file and script folder, and the script version.
 */
#include "GameEngine/film/engine/EngineSettingsFile.h"

#include <cstdlib>

#include "GameEngine/frame/config/GameLanguage.h"
#include "platform/core/Text.h"

namespace FILM {

FilmEngineSettings FilmEngineSettings::FromText(std::u16string text) {
    FilmEngineSettings s;
    s.text = SettingsText(std::move(text));
    const SettingsText& t = s.text;
    s.agateDefault = t.GetBool(u"[AgateUsing]", 0) != 0;
    // Default -1 turns BackLogType on when the key is absent, agreeing with the field's default of
    // true.
    s.backLogType = t.GetBool(u"[BackLogType]", -1) != 0;
    s.useMusicBox = t.GetBool(u"[UseMusicBox]", 0) != 0;
    s.textInput = t.GetBool(u"[TextInput]", 0) != 0;
    s.useEnglish = SettingsTextUsesEnglish(t);
    s.unicodeFile = t.GetBool(u"[UnicodeFile]", 0) != 0;
    s.leftArrangement = t.GetBool(u"[LeftArrangement]", 0) != 0;
    s.selectType = t.GetBool(u"[SelectType]", 0) != 0;
    s.systemBase = t.GetString(u"[SystemBase]", u"");
    static const char16_t* const kSe[7] = {u"[SeCancel]", u"[SeSelect]", u"[SeClick]", u"[SeUp]",
                                           u"[SeDown]",   u"[SeView]",   u"[SeOpen]"};
    // Key i fills systemSe[i], so the order of kSe must match the order of the sounds.
    for (int i = 0; i < 7; ++i) s.systemSe[i] = t.GetString(kSe[i], u"");
    s.popupFile = t.GetString(u"[PopupFile]", u"");
    s.inStart = t.GetInt(u"[InStart]", 0);
    s.inEnd = t.GetInt(u"[InEnd]", 0);
    s.outStart = t.GetInt(u"[OutStart]", 0);
    s.outEnd = t.GetInt(u"[OutEnd]", 0);
    s.feedTime = t.GetInt(u"[FeedTime]", 0);
    // The -1 stays when the key is absent; ScriptVersionFrom may replace it.
    s.scriptVersion = t.GetFloat(u"[ScriptVersion]", -1.0f);
    s.scriptFolder = t.GetString(u"[ScriptFolder]", u"");
    s.fontData = t.GetString(u"[FontData]", u"");
    s.select1 = t.GetString(u"[Select1]", u"");
    s.select2 = t.GetString(u"[Select2]", u"");
    return s;
}

std::u16string FilmEngineSettings::FontFile() const {
    if (!useEnglish || fontData.size() < 4) return fontData;
    std::u16string name = fontData;
    // With a name of exactly four characters, the insert point is 0 and "_eng" goes in front.
    name.insert(name.size() - 4, u"_eng");
    return name;
}

std::u16string FilmEngineSettings::ScriptFolder() const {
    if (scriptFolder.empty()) return {};
    // "English/" is appended as it stands, with no separator added between.
    return useEnglish ? scriptFolder + u"English/" : scriptFolder;
}

float FilmEngineSettings::ScriptVersionFrom(const std::u16string& installScript, float settingsVersion) {
    if (installScript.empty()) return settingsVersion;
    // strtof reads the leading decimal number; a value with no number gives 0, not
    // settingsVersion.
    std::string narrow = WideToUtf8(installScript);
    return std::strtof(narrow.c_str(), nullptr);
}

}  // namespace FILM
