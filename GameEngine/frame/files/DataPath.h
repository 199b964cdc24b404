#pragma once
// Names that come from game data (scripts, settings, saves, menus) name files
// inside the game only. Such a name may use backslashes (they mean '/'), but a
// rooted name ("/x", "\x", "C:x") or one with a ".." segment is refused, so data
// can never reach outside the game's folders.

#include <string>
#include <string_view>

// The name with every backslash turned into '/'.
std::u16string NormaliseDataPath(std::u16string_view path);
// True for a name data may use: not empty, not rooted, no ".." segment.
bool IsAllowedDataPath(std::u16string_view path);
