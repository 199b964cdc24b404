#pragma once
// The lines of the game's text files: settings entries and script commands,
// 8-bit text ending with a carriage return and a line feed, and the timecodes
// the commands carry.

#include <string>
#include <vector>

namespace samplegame {

// A settings entry: `[key]="value"`.
std::string Entry(const std::string& key, const std::string& value);

// A script command: the name in brackets, "=", the arguments in quotes,
// separated by a comma and a space.
std::string Command(const std::string& name, const std::vector<std::string>& args);

// "MM:SS:FF" for a count of frames at 24 a second (a negative count is 0).
std::string Timecode(int frames);

}  // namespace samplegame
