#pragma once
// The engine settings: the default settings text built into the program
// (resource "INI" 104), with the window's client size and title taken from it.
// Loaded once at start-up under the settings mutex and only read afterwards.

#include <cstdint>
#include <string>

#include "GameEngine/frame/config/SettingsText.h"
#include "platform/core/Sync.h"

// Loads the text from the resource (once; later calls return true at once) and
// reads "[Width]" (800), "[Height]" (600) and "[Name]" (""). False when the
// resource is missing.
bool LoadEngineSettingsText();
bool IsEngineSettingsLoaded();

const SettingsText& GetEngineSettings();
int32_t GetClientWidth();
int32_t GetClientHeight();
const std::u16string& GetAppName();

// The mutex the start-up holds while it loads settings.
Mutex& GetSettingsMutex();

// Replaces the text as if it had been loaded (tests and tools).
void SetEngineSettingsText(std::u16string text);
// Forgets the loaded text (tests).
void ResetEngineSettings();
