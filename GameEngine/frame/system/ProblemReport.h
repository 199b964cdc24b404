#pragma once
// One line about something wrong with the game's files or the user's saves,
// for whoever looks: on stderr (prefixed with the program's name) and in the
// error log when that is on.

#include <cstddef>
#include <string_view>

#include "platform/core/Format.h"

void ReportProblem(std::u16string_view line);

// A settings file of the game that could not be read whole: what it is for
// ("sound", "graphics", "engine"), its path (empty when the engine settings
// name none) and the largest size that is read.
void ReportSettingsFileProblem(std::u16string_view what, std::u16string_view path, size_t maxBytes);

template <class... A>
void ReportProblemf(std::u16string_view pattern, const A&... args) {
    ReportProblem(FormatLimited(1024, pattern, args...));
}
