// Scans arbitrary bytes in every script form; every record must have arguments,
// and the line found not to be text lies within the script's lines: those of
// the bytes, or of the decoded text in the Unicode forms (an over-long UTF-8
// line feed, which the decoder takes as one, makes a line there too).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/film/script/Timecode.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int form = 0; form < 3; ++form) {
        std::vector<ScriptCommand> records;
        ScriptParser parser(records, [](const ScriptCommand& c) {
            if (c.args.empty()) std::abort();
            (void)TimecodeToFrames(c.args.front());
        });
        const size_t line = ParseScriptBytes(data, size, ScriptFormat{form > 0, form == 2}, parser);
        size_t lines = 1 + size_t(std::count(data, data + size, uint8_t('\n')));
        if (form > 0) {
            const std::u16string text = DecodeScriptText(data, size);
            lines = 1 + size_t(std::count(text.begin(), text.end(), u'\n'));
        }
        if (line > lines) std::abort();
    }
    return 0;
}
