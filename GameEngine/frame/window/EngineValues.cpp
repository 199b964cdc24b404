/*
 * Defines the start-up values, with an 800 x 600 default client size.
 */
#include "GameEngine/frame/window/EngineValues.h"

std::u16string EngineSettings;
int32_t ClientWidth = 800;
int32_t ClientHeight = 600;
std::u16string AppName;
std::u16string InstallVersion;
std::u16string InstallScript;
