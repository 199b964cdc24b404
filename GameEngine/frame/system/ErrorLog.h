#pragma once
// The optional error log. When switched on ("[LogCreate]" of the debug settings),
// the file name is fixed once after start-up from the local time as
// "Err<year>年<month>月<day>日<hour>時<minute>分<second>秒.txt" (no leading zeros)
// in the current directory, and every line is appended to it: the text in the
// system code page followed by a line feed. The file is created by the first
// line written, so a run without errors leaves no file; a first line set for
// the run (which run wrote the log) goes in ahead of it. Lines written before
// the name is fixed (what start-up found wrong) are kept and go into the file
// when the run's first line is set. The file is opened and
// closed per line, so lines from several threads never interleave; a file that
// cannot be opened is skipped, and the log never interrupts the program.

#include <ctime>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

void SetErrorLogEnabled(bool enabled);
bool IsErrorLogEnabled();
// Fixes the file name from the local time; returns whether the log is on.
bool MakeErrorLogName();
// The name for a given local time (the same rule).
std::u16string ErrorLogNameFor(const std::tm& localTime);
// The current file name (empty before MakeErrorLogName).
std::u16string GetErrorLogName();
// Points the log at a given file (tests).
void SetErrorLogName(std::u16string_view name);
// The line that opens the file, written just before the first line of the run
// (once per file name).
void SetErrorLogFirstLine(std::u16string_view line);

// Appends one line as it stands (a percent sign is written literally).
void ErrorLogWrite(std::u16string_view line);

template <class... A>
void ErrorLogPrintf(std::u16string_view pattern, const A&... args) {
    if (IsErrorLogEnabled()) ErrorLogWrite(FormatLimited(1024, pattern, args...));
}
