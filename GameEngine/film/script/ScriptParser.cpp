/*
 * Scans script text into command records in one pass. The three public entry points differ only in
 * character type, how many units follow "=" before the argument list (2 for `="`, 1 for the tab
 * form), whether double-byte pairs are stepped over, and which ScriptCoder splitter reads the
 * list; all of them run Scan. Each finished record goes through Append into the caller's vector
 * and then to the prescan hook. The coder is created with the parser and released with it.
 */
#include "GameEngine/film/script/ScriptParser.h"

#include <string_view>

#include "GameEngine/film/data/ScriptCoder.h"
#include "platform/core/Text.h"

namespace FILM {

namespace {

// A CP932 lead byte followed by a valid second byte (0x40-0x7E, 0x80-0xFC).
template <class CharT>
bool IsDoubleByteAt(const CharT* text, size_t length, size_t i) {
    // A lead byte in the last position has no second byte, so it is stepped over as one byte.
    if (i + 1 >= length || !IsAnsiLeadByte(static_cast<uint8_t>(text[i]))) return false;
    const uint8_t trail = static_cast<uint8_t>(text[i + 1]);
    return trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

}  // namespace

ScriptParser::ScriptParser(std::vector<ScriptCommand>& commands, PrescanHook prescan)
    : m_commands(commands), m_prescan(std::move(prescan)), m_coder(ScriptCoder::Create()) {}

ScriptParser::~ScriptParser() { m_coder->Release(); }

void ScriptParser::Append(ScriptCommand&& record) {
    m_commands.push_back(std::move(record));
    if (m_prescan) m_prescan(m_commands.back());
}

template <class CharT, class Split>
void ScriptParser::Scan(const CharT* text, size_t length, size_t skipAfterName, bool eightBit, Split split) {
    // Reset on every scan, so UnfinishedAt only tells about the last text scanned.
    m_unfinishedAt = kNoPosition;
    if (!text) return;
    bool comment = false;
    size_t i = 0;
    while (i < length) {
        const CharT c = text[i];
        if (comment) {
            if (c == CharT('\n')) comment = false;
            ++i;
            continue;
        }
        if (c == CharT('#')) {
            comment = true;
            ++i;
            continue;
        }
        if (c != CharT('[')) {
            // In 8-bit text a double-byte character is skipped whole, so its
            // second byte (which may be the code of "[") starts nothing.
            i += eightBit && IsDoubleByteAt(text, length, i) ? 2 : 1;
            continue;
        }
        size_t eq = i + 1;
        while (eq < length && text[eq] != CharT('=')) ++eq;
        // Set before the checks below, so every early return leaves the position of this "[" as
        // the cut-off command.
        m_unfinishedAt = i;  // until the command is complete
        if (eq >= length) return;  // a name without "=": dropped
        ScriptCommand record;
        if constexpr (sizeof(CharT) == 1) {
            // The name runs from the "[" up to the "=" and keeps the bracket: "[Wait=" gives the
            // name "[Wait".
            record.name = AnsiToWide(std::string_view(reinterpret_cast<const char*>(text + i), eq - i));
        } else {
            record.name.assign(text + i, text + eq);
        }
        // Steps over "=" and, in the quoted form, the opening quote. If the list would start
        // beyond the end, the command is dropped and m_unfinishedAt stays set. A list starting
        // exactly at the end is handed to split with a length of 0.
        const size_t list = eq + skipAfterName;
        if (list > length) return;
        const int consumed = split(text + list, length - list, record);
        if (consumed < 0) return;  // the list is never closed: dropped
        m_unfinishedAt = kNoPosition;
        // Set before Append, so the prescan hook can read the start through CurrentCommandStart.
        m_commandStart = i;
        Append(std::move(record));
        // The split's count is taken from the list start, so any "[" or "#" inside the arguments
        // starts nothing.
        i = list + static_cast<size_t>(consumed);
    }
}

void ScriptParser::ParseScriptA(const uint8_t* text, size_t bytes) {
    Scan(text, bytes, 2, true, [this](const uint8_t* t, size_t n, ScriptCommand& r) {
        return m_coder->SplitArgs(reinterpret_cast<const char*>(t), n, r);
    });
}

void ScriptParser::ParseScriptW(const char16_t* text, size_t units) {
    Scan(text, units, 2, false,
         [this](const char16_t* t, size_t n, ScriptCommand& r) { return m_coder->SplitArgs(t, n, r); });
}

void ScriptParser::ParseScriptEng(const char16_t* text, size_t units) {
    Scan(text, units, 1, false,
         [this](const char16_t* t, size_t n, ScriptCommand& r) { return m_coder->SplitTabList(t, n, r); });
}

}  // namespace FILM
