/*
 * Writes each trace line to standard error as UTF-8.
 */
#include "GameEngine/frame/files/FilesTrace.h"

#include <cstdio>

#include "platform/core/Text.h"

void FilesTraceLine(const std::u16string& line) {
    std::string s = WideToUtf8(line);
    std::fputs(s.c_str(), stderr);
}
