#pragma once
// The names the save slots and the flag file are stored under, from the engine
// settings file.

#include <string>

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

    static SaveSettings FromText(const SettingsText& settings);
};

}  // namespace FILM
