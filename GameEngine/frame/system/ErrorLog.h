#pragma once
// The optional error log. When switched on ("[LogCreate]" of the debug settings),
// the file name is fixed once after start-up from the local time as
// "Err<year>年<month>月<day>日<hour>時<minute>分<second>秒.txt" (no leading zeros)
// in the current directory, and every line is appended to it: the text in the
// system code page followed by a line feed. The file is created by the first
// line written, so a run without errors leaves no file; a first line set for
// the run (which run wrote the log) goes in ahead of it. Lines written before
// the name is fixed (what start-up found wrong, possibly before the setting
// that switches the log on was read) are kept and go into the file when the
// run's first line is set, or are dropped when the log turns out to be off.
// The file is opened and
// closed per line, so lines from several threads never interleave; a file that
// cannot be opened is skipped, and the log never interrupts the program.

#include <ctime>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

void SetErrorLogEnabled(bool enabled);
bool IsErrorLogEnabled();
// Whether a line written now is kept: the log is on, or start-up has not yet
// settled whether it is.
bool IsErrorLogTakingLines();
// Ends start-up's keeping of early lines and, when the log is on, fixes the
// file name from the local time and (when given) sets the run's first line in
// the same step, so no other thread's line can come before it. Returns whether
// the log is on.
bool MakeErrorLogName(std::u16string_view firstLine = {});
// The name for a given local time (the same rule).
std::u16string ErrorLogNameFor(const std::tm& localTime);
// The current file name (empty before MakeErrorLogName).
std::u16string GetErrorLogName();
// Points the log at a given file (tests); early lines are kept again until
// MakeErrorLogName.
void SetErrorLogName(std::u16string_view name);
// The line that opens the file, written just before the first line of the run
// (once per file name).
void SetErrorLogFirstLine(std::u16string_view line);

// Appends one line as it stands (a percent sign is written literally).
// Returns whether the line is kept: written to the file, or kept for it
// until start-up has settled whether the log is on.
bool ErrorLogWrite(std::u16string_view line);

template <class... A>
void ErrorLogPrintf(std::u16string_view pattern, const A&... args) {
    if (IsErrorLogTakingLines()) ErrorLogWrite(FormatLimited(1024, pattern, args...));
}
