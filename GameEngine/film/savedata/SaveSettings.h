#pragma once
// The names the save slots and the flag file are stored under, and the folder
// made for them, from the engine settings file.
//
// These names come from game data (a patch pack can replace the settings), so
// they are kept inside the game's folder: a name may begin with one separator
// (the program's folder, as every saved file does), but a drive letter, a
// second root or a ".." segment refuses it, and a refused name counts as
// missing.

#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/frame/config/SettingsText.h"

namespace FILM {

struct SaveSettings {
    // "[SaveFileName]": path of the slot file of slot n (one integer).
    std::u16string slotFileFormat;
    // "[SaveConfig]": the system flag that holds the caption of slot n (one
    // integer); with "_Sub" appended, the flag that holds its comment.
    std::u16string captionFormat;
    // "[FlagFileName]": the flag file.
    std::u16string flagFileName;
    // "[SaveFolder]": the folder made for the saved files at start.
    std::u16string saveFolder;
    // The keys whose values were refused because they lead outside the game.
    std::vector<std::u16string> refusedKeys;

    static SaveSettings FromText(const SettingsText& settings);
    // True for a path of a saved file or folder that stays inside the game's
    // folder (see above).
    static bool IsInsideGame(std::u16string_view path);
};

}  // namespace FILM
