// The debug settings file ("Ini/DebugInfo.ini", named by "[DebugInfo]") as
// any bytes, read by the start-up object with the installer's values looked up
// after it: whatever the file holds, the error-log switch is read and nothing
// fails badly.
#include <cstddef>
#include <cstdint>

#include "GameEngine/frame/app/InstallInfo.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "tests/frame/files/FuzzGameFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        FuzzRoot();
        SetGameFileOpener(&OpenGameFile);
        SetEngineSettingsText(u"[DebugInfo]=\"fuzz/DebugInfo.ini\"\r\n[Company]=\"Fuzz\"\r\n[Name]=\"Info\"\r\n");
        std::filesystem::create_directories(FuzzRoot() + "/fuzz");
        return true;
    }();
    (void)once;

    FuzzWriteFile("fuzz/DebugInfo.ini", data, size);
    InstallInfo info;
    info.Init();
    (void)info.GetDebugText();
    (void)info.GetVersion();
    (void)info.GetScript();
    info.Term();
    SetErrorLogEnabled(false);
    return 0;
}
