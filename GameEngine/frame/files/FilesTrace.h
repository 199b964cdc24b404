#pragma once
// Trace lines of the file layer, sent to the debugger output.

#include <string>

#include "platform/core/Format.h"

void FilesTraceLine(const std::u16string& line);

template <class... A>
void FilesTrace(std::u16string_view pattern, const A&... args) {
    FilesTraceLine(FormatLimited(1024, pattern, args...));
}
