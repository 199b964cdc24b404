#pragma once
// The player's language as the game gives it: "[UseEnglish]" of the game's
// engine settings file, the file that "[FILMEngine]" of the engine settings
// names, read whole up to kEngineSettingsFileBytes (Japanese when the file is
// missing, larger, or does not say). The engine reads that file for itself
// when it starts; the start-up reads it ahead, as soon as the game's file
// system is up, so that what is told before the engine exists (the user
// settings, the registry values, the graphics and sound settings) is told in
// the player's language too.

#include <cstddef>
#include <string_view>

#include "GameEngine/frame/config/SettingsText.h"

// The key of the engine settings that names the engine settings file, and the
// largest size of that file that is read.
constexpr std::u16string_view kEngineSettingsFileKey = u"[FILMEngine]";
constexpr size_t kEngineSettingsFileBytes = 1024;

// Whether a text of the engine settings file asks for English.
bool SettingsTextUsesEnglish(const SettingsText& text);

// Reads the engine settings file through the game file system, saying nothing
// about it (the engine names what is wrong with it when it reads it), and
// makes the language found the one problem lines are told in, until the
// engine's own view replaces it. Called once, after the packs are open.
void ReadGameLanguage();
// What ReadGameLanguage found (false before it).
bool GameUsesEnglish();
