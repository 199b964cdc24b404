#pragma once
// Reading the entries of the feeling and threshold settings texts: an entry is
// "[key]=" and a quoted value; lookups find the first occurrence anywhere in
// the text (no line structure is assumed). Every read stays inside the text
// and every token is bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plotweave {

// Longest key of a script entry ("[%s]=" and the quote in 31 characters).
constexpr size_t kMaxEntryKey = 26;
// Longest flag name in a value.
constexpr size_t kMaxFlagName = 11;
// Largest "[Number]" of reset names read from one text.
constexpr int kMaxResetCount = 4096;

struct FlagChange {
    std::u16string name;
    int32_t amount;
};

// Position right behind the opening "[key]=\"" of the first entry with that
// key; nothing when absent or when the key is longer than kMaxEntryKey.
std::optional<size_t> FindEntry(std::u16string_view text, std::u16string_view key);

// Reads `count` pairs "name, number" from pos: each token runs to the next
// comma, double quote or the end of the text; the comma (or quote) and the
// blank behind it are skipped. Pairs whose name is empty or longer than
// kMaxFlagName are dropped. Stops early at the end of the text.
std::vector<FlagChange> ReadPairs(std::u16string_view text, size_t pos, int count);

// A number of the settings to a 32-bit integer, by the text conversion that
// every settings lookup shares ("3", " -3 ", "2.0", "1e2"; a fraction rounds
// half to even). Nothing, with a trace line, for what that conversion refuses:
// no number, another notation ("&H10"), a value out of range.
std::optional<int32_t> ParseNumber(std::u16string_view token);

// The names listed by "[Number]" and "[flag%d]" entries, in index order.
std::vector<std::u16string> ReadResetNames(std::u16string_view text);

// Appends name to the list unless the list holds it already (exact match).
void AddResetName(std::vector<std::u16string>& list, const std::u16string& name);

}  // namespace plotweave
