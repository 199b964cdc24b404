#pragma once
// The engine settings file ("Ini/FILMEngine.ini"): what the engine object reads
// from it once at start, with the defaults of a missing file.

#include <cstddef>
#include <string>

#include "GameEngine/frame/config/GameLanguage.h"
#include "GameEngine/frame/config/SettingsText.h"

namespace FILM {

struct FilmEngineSettings {
    // The settings file is read whole up to this size; a larger one is refused
    // (every key then takes its default) rather than cut.
    static constexpr size_t kMaxFileBytes = kEngineSettingsFileBytes;

    SettingsText text;
    bool agateDefault = false;
    bool backLogType = true;
    bool useMusicBox = false;
    bool textInput = false;
    bool useEnglish = false;
    bool unicodeFile = false;
    bool leftArrangement = false;
    bool selectType = false;
    std::u16string systemBase;
    // System sounds 0..6: cancel, select, click, up, down, view, open.
    std::u16string systemSe[7];
    std::u16string popupFile;
    int inStart = 0, inEnd = 0, outStart = 0, outEnd = 0, feedTime = 0;
    float scriptVersion = -1.0f;
    std::u16string scriptFolder;
    std::u16string fontData;
    std::u16string select1, select2;

    static FilmEngineSettings FromText(std::u16string text);
    // The font file of the language: in English mode "_eng" goes before the
    // last four characters (Font.dat -> Font_eng.dat); a name too short for that
    // is kept as it stands.
    std::u16string FontFile() const;
    // The script folder named by the settings, with "English/" in English mode;
    // empty when the settings name none.
    std::u16string ScriptFolder() const;
    // The installer's "Script" value as a decimal number when it is given.
    static float ScriptVersionFrom(const std::u16string& installScript, float settingsVersion);
};

}  // namespace FILM
