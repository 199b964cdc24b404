/*
 * Formats the game's text lines: bracketed, quoted entries and commands ending in CR LF, and frame
 * counts written as minutes, seconds and frames at 24 a second.
 */
#include "tools/samplegame/ScriptLines.h"

#include <cstdio>

namespace samplegame {

namespace {

constexpr int kFramesPerSecond = 24;

}  // namespace

std::string Entry(const std::string& key, const std::string& value) {
    return "[" + key + "]=\"" + value + "\"\r\n";
}

std::string Command(const std::string& name, const std::vector<std::string>& args) {
    std::string line = "[" + name + "]=\"";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        line += args[i];
    }
    return line + "\"\r\n";
}

std::string Timecode(int frames) {
    if (frames < 0) frames = 0;
    char text[16];
    // For example, 1500 frames gives "01:02:12"; minutes wrap past 99.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", (frames / (60 * kFramesPerSecond)) % 100,
                  (frames / kFramesPerSecond) % 60, frames % kFramesPerSecond);
    return text;
}

}  // namespace samplegame
