/*
 * Maps a value of the headless variable to one of three choices and builds the message for a value
 * it does not take. Matching needs the exact length and folds only ASCII capitals, so "YES"
 * matches but " yes" with a space is Unknown.
 */
#include "platform/core/HeadlessChoice.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/core/EscapedText.h"
#include "platform/core/Text.h"

namespace {

// Whether the value is one of the words (written in lower case), in any case.
bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (value.size() != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < value.size() && same; ++i) {
            const char c = value[i];
            // Only A to Z are lowered, so the listed words must be lower case.
            same = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == word[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

HeadlessChoice ParseHeadless(const char* value) {
    // Unset and empty both ask for a window.
    if (!value || !*value) return HeadlessChoice::Window;
    const std::string_view v(value);
    if (IsOneOf(v, {"1", "yes", "true", "on"})) return HeadlessChoice::Headless;
    if (IsOneOf(v, {"0", "no", "false", "off"})) return HeadlessChoice::Window;
    return HeadlessChoice::Unknown;
}

HeadlessChoice HeadlessAsked() { return ParseHeadless(std::getenv(kHeadlessVariable)); }

std::string HeadlessValueProblem(std::string_view value) {
    // Quotes in the value are escaped along with control characters, so the quoted value cannot
    // appear to end early: a"b prints as a\"b.
    return std::string(kHeadlessVariable) + "=\"" + EscapeControlCharacters(Utf8ToWide(value), u"\"") +
           "\" is not a value it takes: 1, yes, true or on runs without a window; "
           "0, no, false, off or empty runs in a window";
}
