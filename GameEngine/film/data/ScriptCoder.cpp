#include "GameEngine/film/data/ScriptCoder.h"

#include <string_view>
#include <vector>

#include "GameEngine/film/data/FlagBase.h"
#include "platform/core/Text.h"

namespace FILM {

namespace {

// The splitting loop shared by every form. CharT is the text's unit; Widen
// turns one gathered argument into UTF-16; skipAfter is the characters skipped
// after a separator besides the separator itself.
template <class CharT, class Widen>
int Split(const CharT* text, size_t length, CharT separator, CharT end, size_t skipAfter, Widen widen,
          ScriptCommand& record) {
    std::vector<std::u16string> args;
    size_t i = 0;
    size_t start = 0;
    for (;;) {
        while (i < length && text[i] != separator && text[i] != end) ++i;
        if (i >= length) return -1;
        args.push_back(widen(std::basic_string_view<CharT>(text + start, i - start)));
        if (text[i] == end) break;
        i += 1 + skipAfter;  // the separator and, in the quoted form, the blank after it
        start = i;
        if (i >= length) return -1;
    }
    for (auto& a : args) record.args.push_back(std::move(a));
    return static_cast<int>(i + 1);
}

}  // namespace

ScriptCoder* ScriptCoder::Create() {
    auto* c = new ScriptCoder();
    c->AddRef();
    return c;
}

FlagBase* ScriptCoder::CreateValue(const char16_t* typeWord, std::u16string_view text) const {
    if (!typeWord || !EqualsNoCaseAscii(typeWord, u"STR")) return nullptr;
    FlagBase* v = FlagBase::Create();
    v->SetString(text);
    return v;
}

int ScriptCoder::SplitArgs(const char* text, size_t length, ScriptCommand& record) const {
    if (!text) return -1;
    return Split<char>(text, length, ',', '"', 1, [](std::string_view a) { return AnsiToWide(a); }, record);
}

int ScriptCoder::SplitArgs(const char16_t* text, size_t length, ScriptCommand& record) const {
    if (!text) return -1;
    return Split<char16_t>(text, length, u',', u'"', 1, [](std::u16string_view a) { return std::u16string(a); },
                           record);
}

int ScriptCoder::SplitTabList(const char16_t* text, size_t length, ScriptCommand& record) const {
    if (!text) return -1;
    return Split<char16_t>(text, length, u'\t', u';', 0, [](std::u16string_view a) { return std::u16string(a); },
                           record);
}

}  // namespace FILM
