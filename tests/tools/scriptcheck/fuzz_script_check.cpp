// The script checker's listing of arbitrary bytes in every form: it must keep
// one record to a line and print no control character but its own tabs and
// line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/scriptcheck/ScriptCheck.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (ScriptCheckForm form :
         {ScriptCheckForm::Auto, ScriptCheckForm::Ansi, ScriptCheckForm::Unicode, ScriptCheckForm::English}) {
        std::ostringstream out;
        const ScriptCheckResult r = CheckScript(bytes, form, out);
        size_t lines = 0;
        for (unsigned char c : out.str()) {
            if (c < 0x20 && c != '\t' && c != '\n') std::abort();
            if (c == 0x7F) std::abort();
            lines += c == '\n';
        }
        // One line per record, and one for the error.
        if (lines != r.commands + (r.errorLine ? 1 : 0)) std::abort();
    }
    return 0;
}
