#pragma once
// One line about something wrong with the game's files or the user's saves,
// for whoever looks: on stderr (prefixed with the program's name) and in the
// error log when that is on.

#include <string_view>

#include "platform/core/Format.h"

void ReportProblem(std::u16string_view line);

template <class... A>
void ReportProblemf(std::u16string_view pattern, const A&... args) {
    ReportProblem(FormatLimited(1024, pattern, args...));
}
