#pragma once
// The sample game's data folder: what the program needs next to it to run.
// So far a "Packs" folder with the "Ini" pack of the settings files read at
// start-up and the "System" pack with the title picture, built with the pack
// builder and the program's pack key.

#include <string>

namespace samplegame {

struct Options {
    // "[LogCreate]" of Ini/DebugInfo.ini: the error log is written when on.
    bool errorLog = true;
};

// Writes <folder>/Packs/Ini.GPK and System.GPK (the folder is created; existing
// packs are replaced). False with *error set when anything fails.
bool WriteSampleGame(const std::string& folder, const Options& options, std::string* error);

}  // namespace samplegame
