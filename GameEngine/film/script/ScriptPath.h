#pragma once
// Where a script lives: the script folder ("English/" below it in English
// mode), the script's name (which may hold sub-folders), then ".tcs", or
// ".eng.tcs" in English mode.

#include <string>
#include <string_view>

namespace FILM {

// True for a name that stays inside the script folder: not empty, not rooted
// (no leading slash or backslash, no drive), no ".." component and no NUL.
// Script names come from scripts, saves and the route library.
bool IsSafeScriptName(std::u16string_view name);

// The script's virtual path; false (out untouched) for an unsafe name.
bool MakeScriptPath(std::u16string_view scriptFolder, std::u16string_view name, bool english, std::u16string* out);

}  // namespace FILM
