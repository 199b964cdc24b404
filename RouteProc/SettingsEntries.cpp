/*
 * Finds "[key]=\"" openings anywhere in a settings text and reads what follows: single quoted
 * values, comma-separated name/number pairs, and numbered reset-name lists. The finders return the
 * position just past the opening quote, which the readers take as their start; every number goes
 * through ParseNumber.
 */
#include "RouteProc/SettingsEntries.h"

#include <algorithm>
#include <cstdio>

#include "RouteProc/TextUtil.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Variant.h"

namespace plotweave {
namespace {

std::optional<size_t> FindOpening(std::u16string_view text, std::u16string_view opening) {
    size_t at = text.find(opening);
    if (at == std::u16string_view::npos) return std::nullopt;
    // For the text [A]="5" and the opening [A]=" the match is at 0 and is 5 long, so 5 is
    // returned, which is the index of the value.
    return at + opening.size();
}

// The characters from pos up to the next double quote (or the end).
std::u16string_view QuotedValue(std::u16string_view text, size_t pos) {
    size_t end = text.find(u'"', pos);
    if (end == std::u16string_view::npos) end = text.size();
    return text.substr(pos, end - pos);
}

}  // namespace

std::optional<size_t> FindEntry(std::u16string_view text, std::u16string_view key) {
    // Bounding the key keeps the opening at no more than 30 characters.
    if (key.empty() || key.size() > kMaxEntryKey) return std::nullopt;
    std::u16string opening = u"[";
    opening += key;
    opening += u"]=\"";
    return FindOpening(text, opening);
}

std::optional<int32_t> ParseNumber(std::u16string_view token) {
    int32_t value = 0;
    if (TextToInt(token, &value)) return value;
    DebugPrintf(u"Route settings: \"%s\" is not a number; its entry is skipped\n", token);
    return std::nullopt;
}

std::vector<FlagChange> ReadPairs(std::u16string_view text, size_t pos, int count) {
    std::vector<FlagChange> pairs;
    auto token = [&](std::u16string_view& out) {
        // Clamping keeps substr from throwing when the caller's start, or a position reached by
        // skipping, lies past the end.
        if (pos > text.size()) pos = text.size();
        size_t end = text.find_first_of(u",\"", pos);
        if (end == std::u16string_view::npos) end = text.size();
        out = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) ++pos;                            // the comma or the quote
        if (pos < text.size() && text[pos] == u' ') ++pos;      // the blank, where there is one
    };
    for (int i = 0; i < count && pos < text.size(); ++i) {
        std::u16string_view name, amount;
        token(name);
        // Both tokens are consumed before any check, so a dropped pair does not shift the ones
        // after it: "a, 3, , 4, b, 5" with count 3 gives (a,3) and (b,5).
        token(amount);
        auto number = ParseNumber(amount);
        if (name.empty() || name.size() > kMaxFlagName || !number) continue;
        pairs.push_back(FlagChange{std::u16string(name), *number});
    }
    return pairs;
}

std::vector<std::u16string> ReadResetNames(std::u16string_view text) {
    std::vector<std::u16string> names;
    auto countAt = FindOpening(text, u"[Number]=\"");
    if (!countAt) return names;
    auto count = ParseNumber(QuotedValue(text, *countAt));
    if (!count || *count <= 0) return names;
    // A count above 4096 is clamped, so no more than that many probes are made.
    int n = std::min(*count, kMaxResetCount);
    for (int i = 0; i < n; ++i) {
        char probe[32];
        // The probe includes the closing "]=\"", so searching for index 1 cannot match inside
        // "[flag10]".
        std::snprintf(probe, sizeof probe, "[flag%d]=\"", i);
        auto at = FindOpening(text, AsciiToWide(probe));
        // An index without an entry is skipped and does not end the list.
        if (!at) continue;
        std::u16string_view name = QuotedValue(text, *at);
        if (name.empty() || name.size() > kMaxFlagName) continue;
        AddResetName(names, std::u16string(name));
    }
    return names;
}

void AddResetName(std::vector<std::u16string>& list, const std::u16string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace plotweave
