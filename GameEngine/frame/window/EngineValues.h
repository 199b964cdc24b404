#pragma once
// Process-wide values that start-up reads from the embedded default settings and
// the installer's registry values, for the window and the modules after it.
// Written once on the main thread while the program starts, read afterwards.

#include <cstdint>
#include <string>

// The default settings text (SettingsText form).
extern std::u16string EngineSettings;
// Client size of the main window ("[Width]", "[Height]"; 800 x 600 by default).
extern int32_t ClientWidth;
extern int32_t ClientHeight;
// Window title ("[Name]").
extern std::u16string AppName;
// The installer's "Version" and "Script" values (empty when not installed).
extern std::u16string InstallVersion;
extern std::u16string InstallScript;
