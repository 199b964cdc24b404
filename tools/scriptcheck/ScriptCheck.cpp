#include "tools/scriptcheck/ScriptCheck.h"

#include <algorithm>

#include "GameEngine/film/script/ScriptParser.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/film/script/Timecode.h"
#include "platform/core/EscapedText.h"
#include "platform/core/Text.h"

namespace FILM {

namespace {

bool HasSignature(const std::vector<uint8_t>& b) {
    auto starts = [&](std::initializer_list<uint8_t> sig) {
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
    };
    return starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}) || starts({0xEF, 0xBB, 0xBF}) || starts({0x00, 0x00, 0xFE, 0xFF});
}

// Line numbers of positions in a text, counted as the scanner counts characters.
template <class CharT>
class LineCounter {
public:
    LineCounter(const CharT* text, size_t length) : m_text(text), m_length(length) {}
    // Positions must not go backwards.
    size_t LineOf(size_t position) {
        for (; m_at < position && m_at < m_length; ++m_at) m_line += m_text[m_at] == CharT('\n');
        return m_line;
    }

private:
    const CharT* m_text;
    size_t m_length;
    size_t m_at = 0;
    size_t m_line = 1;
};

// A name or argument on one output line: control characters, the argument
// separator and the escape character are escaped, so every record stays on its
// line, its fields stay apart, and nothing in a script can move the cursor or
// change the colours of the terminal.
std::string Escaped(std::u16string_view text) { return EscapeControlCharacters(text, u"|"); }

template <class CharT, class Parse>
ScriptCheckResult Check(const CharT* text, size_t length, std::ostream& out, Parse parse) {
    ScriptCheckResult result;
    std::vector<ScriptCommand> records;
    LineCounter<CharT> lines(text, length);
    ScriptParser* self = nullptr;
    ScriptParser parser(records, [&](const ScriptCommand& c) {
        out << lines.LineOf(self->CurrentCommandStart()) << '\t' << Escaped(c.name) << '\t'
            << TimecodeToFrames(c.args.front()) << '-' << TimecodeToFrames(c.args.back()) << '\t';
        for (size_t i = 0; i < c.args.size(); ++i) out << (i ? " | " : "") << Escaped(c.args[i]);
        out << '\n';
    });
    self = &parser;
    parse(parser, text, length);
    result.commands = records.size();
    if (parser.UnfinishedAt() != ScriptParser::kNoPosition) {
        result.errorLine = lines.LineOf(parser.UnfinishedAt());
        out << "error: line " << result.errorLine << ": command not finished before the end of the file\n";
    }
    return result;
}

}  // namespace

ScriptCheckResult CheckScript(const std::vector<uint8_t>& bytes, ScriptCheckForm form, std::ostream& out) {
    if (form == ScriptCheckForm::Auto) form = HasSignature(bytes) ? ScriptCheckForm::Unicode : ScriptCheckForm::Ansi;
    if (form == ScriptCheckForm::Ansi) {
        return Check(bytes.data(), bytes.size(), out,
                     [](ScriptParser& p, const uint8_t* t, size_t n) { p.ParseScriptA(t, n); });
    }
    const std::u16string text = DecodeScriptText(bytes.data(), bytes.size());
    if (form == ScriptCheckForm::English) {
        return Check(text.data(), text.size(), out,
                     [](ScriptParser& p, const char16_t* t, size_t n) { p.ParseScriptEng(t, n); });
    }
    return Check(text.data(), text.size(), out,
                 [](ScriptParser& p, const char16_t* t, size_t n) { p.ParseScriptW(t, n); });
}

}  // namespace FILM
