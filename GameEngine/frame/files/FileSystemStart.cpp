// The file system's start at program start-up.
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/files/DataPath.h"
#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"

bool ReadDirectorySettings() {
    const SettingsText& settings = GetEngineSettings();
    const std::u16string& start = GetStartDirectory();
    const std::u16string& module = GetModuleDirectory();

    FileSystemSettings fs;
    fs.extension = settings.GetString(u"[FileExtend]", u"");
    // The settings may name the folders with backslashes; this system's paths use '/'.
    fs.localDirectory = NormaliseDataPath(module + settings.GetString(u"[Directory]", u""));
    fs.secondDirectory = NormaliseDataPath(start + settings.GetString(u"[CDDirectory]", u""));
    fs.useLocalFileFirst = settings.GetBool(u"[UseLocalFileFirst]", 0) != 0;
    ConfigureFileSystem(fs);
    DebugPrintf(u"CurrentDire         : %s\n", start);
    DebugPrintf(u"WorkDire            : %s\n", module);
    DebugPrintf(u"PackFileDirectory   : %s\n", fs.localDirectory);
    DebugPrintf(u"PackFileCDDirectory : %s\n", fs.secondDirectory);

    // Packs are found whatever the letter case of their folders. (The player's
    // language is read from the packs: this line and those about the packs
    // themselves come before it is known.)
    if (!DirectoryExistsNoCase(fs.localDirectory) && !DirectoryExistsNoCase(fs.secondDirectory))
        ReportProblemf(ProblemsInEnglish() ? u"the pack folder %s does not exist" : u"パックフォルダ「%s」がありません。",
                       NativePath(fs.localDirectory));
    OpenPackFiles();
    // Settings files are read through the game file system from now on.
    SetGameFileOpener(&OpenGameFile);
    GetStreamEngine().StartEngine();
    return true;
}

void StopFileSystem() {
    GetStreamEngine().Stop();
    SetGameFileOpener(nullptr);
    ClosePacks();
}
