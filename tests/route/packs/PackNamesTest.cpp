/*
 * Checks the exported pack-name functions. GetPackFile maps an index to a name from a table of 40,
 * and GetPatchMax reports 10. Out-of-range indices give an empty name, and extension names come
 * from one shared text rewritten by each call. SetPackName appends a dot and a three-digit number
 * to a base name in a caller buffer and returns the written length, as in "BGM" and 7 giving
 * "BGM.007" and 7.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/PlotweaveExports.h"

namespace {

TEST(PackNames, TableAndExtensionNames) {
    EXPECT_EQ(GetPackMax(), 40);
    EXPECT_EQ(GetPatchMax(), 10);
    const struct {
        int index;
        const char16_t* name;
    } cases[] = {{0, u"Ini"},      {1, u"System"},  {4, u"BGM"},        {5, u"Event00"},
                 {16, u"Movie05"}, {17, u"Se00"},   {28, u"Voice05"},   {29, u"Commentary"},
                 {30, u"Ex01"},    {39, u"Ex10"},   {-1, u""},          {40, u""}};
    // Indices 30 to 39 give Ex01 to Ex10, that is, the index minus 29; -1 and 40 fall outside the
    // table.
    for (const auto& c : cases) EXPECT_EQ(std::u16string(GetPackFile(c.index)), c.name) << c.index;
}

TEST(PackNames, ExtensionNamesShareOneText) {
    const char16_t* first = GetPackFile(30);
    const char16_t* second = GetPackFile(31);
    // Both calls return the same pointer, so a caller must copy an extension name before asking
    // for another.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::u16string(first), u"Ex02");
    // Table names stay valid across extension calls.
    const char16_t* ini = GetPackFile(0);
    GetPackFile(35);
    EXPECT_EQ(std::u16string(ini), u"Ini");
}

TEST(PackNames, PatchNames) {
    char16_t out[1024];
    EXPECT_EQ(SetPackName(out, 1024, u"BGM", 7), 7);
    EXPECT_EQ(std::u16string(out), u"BGM.007");
    EXPECT_EQ(SetPackName(out, 1024, u"Voice00.GPK", 0), 15);
    EXPECT_EQ(std::u16string(out), u"Voice00.GPK.000");

    // Exactly fitting, one short, and no room at all: nothing past the capacity.
    char16_t small[9];
    for (auto& c : small) c = u'#';
    // Capacity counts the terminator: seven characters plus one fit in 8.
    EXPECT_EQ(SetPackName(small, 8, u"BGM", 7), 7);
    EXPECT_EQ(std::u16string(small), u"BGM.007");
    for (auto& c : small) c = u'#';
    // With one slot too few, the call returns 0, leaves an empty string and writes nothing at
    // small[7].
    EXPECT_EQ(SetPackName(small, 7, u"BGM", 7), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[7], u'#');
    // Zero capacity, a null buffer and a null base name each return 0.
    EXPECT_EQ(SetPackName(small, 0, u"BGM", 7), 0);
    EXPECT_EQ(SetPackName(nullptr, 8, u"BGM", 7), 0);
    EXPECT_EQ(SetPackName(small, 8, nullptr, 7), 0);
}

}  // namespace
