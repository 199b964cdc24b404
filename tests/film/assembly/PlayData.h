#pragma once
// The files a short play needs on top of the sample game's packs: the engine's
// and the start-up's settings, a font of block glyphs, the exit popup's
// pictures and a chain of short scripts with text. They go into patch packs of
// the packs the sample game already writes (so they take precedence) and into
// new base packs for the others.

#include <string>
#include <vector>

namespace playdata {

struct Script {
    std::string name;  // below the script folder, without extension ("00/Start")
    std::string text;  // 8-bit script text
};

struct Options {
    std::string startScript = "00/Start";
    // "[StartMode]" "Title" shows the title screen; anything else starts a new
    // game at once. "[LogoView]": the logo is shown at start.
    std::string startMode = "Title";
    bool logo = true;
    std::vector<Script> scripts;
};

// A script of `seconds` length that shows `line` from its start to its end and
// then asks for the next script.
Script TextScript(const std::string& name, const std::string& line, int seconds);

// The engine's settings file, the start-up settings and where the flag file goes.
constexpr const char* kFlagFile = "Save/Flag.dat";

bool WritePlayData(const std::string& folder, const Options& options, std::string* error);

}  // namespace playdata
