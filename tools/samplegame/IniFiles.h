#pragma once
// The settings files of the "Ini" pack: the devices, the engine, the start of
// the program and its endings, and the story's feeling changes and thresholds.
// 8-bit text, lines ending with a carriage return and a line feed.

#include <string>
#include <vector>

#include "tools/samplegame/StoryData.h"

namespace samplegame {

class GameFiles;

struct IniOptions {
    bool errorLog = true;  // "[LogCreate]" of DebugInfo.ini
    bool english = true;   // "[UseEnglish]": English scripts, font and messages
};

std::string DebugInfoIni(const IniOptions& options);
std::string GraphicIni();
std::string SoundIni();
std::string EngineIni(const IniOptions& options);
std::string StartScriptIni();
std::string EndListIni();
// Feeling changes: a pick of a choice raises one feeling or the other and
// moves the balance between them.
std::string FeelingScriptIni(const std::vector<SceneInfo>& scenes);
// Thresholds of the scenes whose branches test their counter (the balance).
std::string StanderdScriptIni(const std::vector<SceneInfo>& scenes);

// The ending pictures the title shows behind it after an ending (number n from 0).
std::string EndingPicturePath(int n);
constexpr const char* kAllClearPicture = "System/Ending/AllClear.png";
constexpr const char* kTitleBackground = "System/Base.png";
constexpr const char* kSystemBasePicture = "System/SystemBase.png";
constexpr const char* kLoadingPicture = "System/Loading.png";
constexpr const char* kTelopPattern = "System/Telop/Telop%02d.png";
constexpr const char* kFontFile = "System/Font.dat";
constexpr const char* kEnglishFontFile = "System/Font_eng.dat";
constexpr int kEndings = 22;

void AddIniFiles(GameFiles& files, const IniOptions& options, const std::vector<SceneInfo>& scenes);

}  // namespace samplegame
