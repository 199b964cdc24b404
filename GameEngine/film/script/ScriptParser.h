#pragma once
// The scanners of script text. A script is a flat list of commands; only "["
// starts one, so text between commands is ignored, and "#" comments out the
// rest of its line. A command is its bracketed name up to "=", then:
//   quoted form:  ="arg, arg, arg"   (a comma and the one character after it
//                                     separate; the double quote ends the list)
//   tab form:     =arg<TAB>arg;      (English scripts)
// Each record is appended to the command list and handed at once to the
// prescan hook. A command cut off by the end of the text is dropped; nothing
// is read beyond the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "GameEngine/film/script/ScriptCommand.h"

namespace FILM {

class ScriptCoder;

// Called for every new record while the script is parsed (on the loader thread).
using PrescanHook = std::function<void(const ScriptCommand&)>;

class ScriptParser {
public:
    // prescan may be empty.
    explicit ScriptParser(std::vector<ScriptCommand>& commands, PrescanHook prescan = {});
    ~ScriptParser();
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    // 8-bit text in the system code page, quoted form.
    void ParseScriptA(const uint8_t* text, size_t bytes);
    // UTF-16 text, quoted form.
    void ParseScriptW(const char16_t* text, size_t units);
    // UTF-16 text, tab form.
    void ParseScriptEng(const char16_t* text, size_t units);

    static constexpr size_t kNoPosition = static_cast<size_t>(-1);
    // While the prescan hook runs: where the current record's "[" stands (in
    // characters of the text being scanned).
    size_t CurrentCommandStart() const { return m_commandStart; }
    // Where a command cut off by the end of the text began, or kNoPosition.
    size_t UnfinishedAt() const { return m_unfinishedAt; }

private:
    template <class CharT, class Split>
    void Scan(const CharT* text, size_t length, size_t skipAfterName, bool eightBit, Split split);
    void Append(ScriptCommand&& record);

    std::vector<ScriptCommand>& m_commands;
    PrescanHook m_prescan;
    ScriptCoder* m_coder;
    size_t m_commandStart = kNoPosition;
    size_t m_unfinishedAt = kNoPosition;
};

}  // namespace FILM
