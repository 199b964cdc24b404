// The engine settings file as any bytes: read into the engine's settings, with
// the font and script-folder names derived from it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameEngine/film/engine/EngineSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FILM::FilmEngineSettings s = FILM::FilmEngineSettings::FromText(SettingsTextFromAnsi(bytes));
    (void)s.FontFile();
    (void)s.ScriptFolder();
    (void)FILM::FilmEngineSettings::ScriptVersionFrom(s.fontData, s.scriptVersion);
    return 0;
}
