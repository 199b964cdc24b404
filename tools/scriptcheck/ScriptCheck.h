#pragma once
// Checks one script file: scans it as the engine would and lists its command
// records, one a line:
//   <line>  <name>  <first frame>-<last frame>  <arguments, | between>
// where the frames are the first and the last argument read as timecodes. In
// names and arguments control characters are escaped as in
// platform/core/EscapedText.h (a line feed as \n, U+001B as \x1B, U+0085 as
// \u0085, '\' as \\), and '|' as \|, so each record keeps to its line and
// prints as plain text.
// The first error (a command the end of the file cuts off) is reported with
// its line instead, after the records before it.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace FILM {

enum class ScriptCheckForm {
    Auto,     // Unicode quoted form when the file has a byte-order signature, else 8-bit
    Ansi,     // 8-bit text in the system code page, quoted form
    Unicode,  // Unicode, quoted form
    English,  // Unicode, tab form
};

struct ScriptCheckResult {
    size_t commands = 0;
    // The 1-based line of the first error, 0 when there is none.
    size_t errorLine = 0;
};

ScriptCheckResult CheckScript(const std::vector<uint8_t>& bytes, ScriptCheckForm form, std::ostream& out);

}  // namespace FILM
