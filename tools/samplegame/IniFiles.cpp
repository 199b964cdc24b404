#include "tools/samplegame/IniFiles.h"

#include <cstdio>
#include <set>

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/ScriptLines.h"

namespace samplegame {

namespace {

std::string Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string EndingPicturePath(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "System/Ending/End%02d.png", n);
    return text;
}

std::string DebugInfoIni(const IniOptions& options) { return Entry("LogCreate", Flag(options.errorLog)); }

std::string GraphicIni() {
    return Entry("DisplayWidthSize", "800") + Entry("DisplayHeightSize", "600") + Entry("FullWideWidth", "1280") +
           Entry("FullWideHeight", "720") + Entry("WindowModeUseable", "1") + Entry("WideModeUseable", "1") +
           Entry("AutoWindowSetting", "0") + Entry("AutoDisplaySetting", "0") + Entry("UseYUVSetting", "0") +
           Entry("DisplayMode", "2") + Entry("DisplayPixelMode", "X8R8G8B8") + Entry("DisplayPixelMode", "R5G6B5");
}

std::string SoundIni() {
    return Entry("Channels", "2") + Entry("SamplePerSec", "44100") + Entry("BlockAlign", "4") +
           Entry("BitsPerSample", "16");
}

std::string EngineIni(const IniOptions& options) {
    // The engine reads at most 1024 bytes of this file. The back log of this
    // English game is laid out in rows ("[BackLogType]" 0), not in columns.
    return Entry("UseEnglish", Flag(options.english)) + Entry("UnicodeFile", "0") + Entry("BackLogType", "0") +
           Entry("UseMusicBox", "1") + Entry("AgateUsing", "0") + Entry("TextInput", "0") +
           Entry("LeftArrangement", "0") + Entry("SelectType", "0") + Entry("ScriptVersion", "1.0") +
           Entry("ScriptFolder", "Script/") + Entry("FontData", kFontFile) + Entry("SaveFolder", "/Save") +
           Entry("SaveFileName", "/Save/Slot%02d.dat") + Entry("SaveConfig", "SAVE%02d") +
           Entry("FlagFileName", "/Save/Flag.dat") + Entry("SystemBase", kSystemBasePicture) +
           Entry("PopupFile", kLoadingPicture) + Entry("TelopFile", kTelopPattern) + Entry("SeCancel", "SysSe/cancel") +
           Entry("SeSelect", "SysSe/select") + Entry("SeClick", "SysSe/click") + Entry("SeUp", "SysSe/up") +
           Entry("SeDown", "SysSe/down") + Entry("SeView", "SysSe/view") + Entry("SeOpen", "SysSe/open") +
           Entry("Select1", "First choice") + Entry("Select2", "Second choice") + Entry("InStart", "0") +
           Entry("InEnd", "24") + Entry("OutStart", "72") + Entry("OutEnd", "96") + Entry("FeedTime", "24");
}

std::string StartScriptIni() {
    // At most 1024 bytes are read.
    return Entry("MovieView", "1") + Entry("LogoView", "1") + Entry("StartMode", "Title") + Entry("EndBGView", "1") +
           Entry("StartScript", FirstScript()) + Entry("TitleBGM", kTitleMusic) + Entry("SystemBGM", kMenuMusic) +
           Entry("BaseFile", kTitleBackground) + Entry("LogoFile", kLogoMovie);
}

std::string EndListIni() {
    // At most 2048 bytes are read. Entry n is the background after ending n - 1.
    std::string text = Entry("AllClear", kAllClearPicture) + Entry("EndingMax", std::to_string(kEndings));
    for (int n = 1; n <= kEndings; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "Ending%02d", n);
        text += Entry(key, EndingPicturePath(n - 1));
    }
    return text;
}

std::string FeelingScriptIni(const std::vector<SceneInfo>& scenes) {
    // Two feelings that only grow, "001" with every first answer and "002" with
    // every second, and their balance "003" (one up or one down), which the
    // thresholds test. The balance moves by one at a time, so every small
    // threshold can be met or missed at any depth of the story, whichever way
    // the feelings compare there.
    std::string text = Entry("Number", "3") + Entry("flag0", "001") + Entry("flag1", "002") + Entry("flag2", "003");
    // The first entry of a key wins, so a scene reached by several picks keeps
    // the change of the first.
    std::set<std::string> done;
    for (const SceneInfo& s : scenes) {
        if (!s.choice) continue;
        for (int pick = 0; pick < 2; ++pick) {
            const std::string& target = s.pickTargets[pick];
            if (target.size() <= 3 || !done.insert(target).second) continue;
            text += Entry(target.substr(3), pick == 0 ? "001, 1, 003, 1" : "002, 1, 003, -1");
        }
    }
    return text;
}

std::string StanderdScriptIni(const std::vector<SceneInfo>& scenes) {
    std::string text = Entry("Number", "0");
    for (const SceneInfo& s : scenes)
        if (s.threshold) text += Entry(s.display, "003, 2");
    return text;
}

void AddIniFiles(GameFiles& files, const IniOptions& options, const std::vector<SceneInfo>& scenes) {
    files.AddText("Ini", "DebugInfo.ini", DebugInfoIni(options));
    files.AddText("Ini", "DX9Graphic.ini", GraphicIni());
    files.AddText("Ini", "DX8Sound.ini", SoundIni());
    files.AddText("Ini", "Dummy.ini", Entry("Dummy", "0"));
    files.AddText("Ini", "FILMEngine.ini", EngineIni(options));
    files.AddText("Ini", "StartScript.ini", StartScriptIni());
    files.AddText("Ini", "EndList.ini", EndListIni());
    files.AddText("Ini", "FeelingScript.ini", FeelingScriptIni(scenes));
    files.AddText("Ini", "StanderdScript.ini", StanderdScriptIni(scenes));
}

}  // namespace samplegame
