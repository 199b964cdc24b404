// The gallery's scene data. The unlock flags are the ones the route tables set
// when a scene is reached; the scripts are named by their folder and name.

#include "SystemMenu/SceneTable.h"

namespace MENU {

namespace {

// Each list ends with a null entry, and ListLength counts up to it. A list with no branch table
// plays its scripts straight through.
const char16_t* const kList00[] = {u"02/02-01-A51", nullptr};
const char16_t* const kList01[] = {
    u"02/02-01-A63", u"02/02-01-A64", u"02/02-01-A65", u"02/02-01-A66", u"02/02-01-A67", u"02/02-01-A68",
    u"02/02-01-A69", u"02/02-01-A70", nullptr,
};
// One row per script of kList01, eight in all, and kBranch06 repeats it. Row 0 sends no pick and
// the first option to 1 and the second option to 4. Rows 3 and 7 lead to 8, the length, which ends
// the replay. So the first option plays 1, 2 and 3, the second plays 4 to 7, and never both.
const BranchRow kBranch01[] = {
    {1, 1, 4}, {2, 0, 0}, {3, 0, 0}, {8, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
};
const char16_t* const kList02[] = {u"02/02-01-A77", nullptr};
const char16_t* const kList03[] = {u"02/02-01-A89", u"02/02-01-A90", nullptr};
const char16_t* const kList04[] = {u"02/02-02-A99", u"02/02-02-B00", u"02/02-02-B01", nullptr};
const char16_t* const kList05[] = {u"03/03-01-A06", nullptr};
const char16_t* const kList06[] = {
    u"03/03-02-A27", u"03/03-02-A28", u"03/03-02-A29", u"03/03-02-A30", u"03/03-02-A31", u"03/03-02-A32",
    u"03/03-02-A33", u"03/03-02-A34", nullptr,
};
const BranchRow kBranch06[] = {
    {1, 1, 4}, {2, 0, 0}, {3, 0, 0}, {8, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
};
const char16_t* const kList07[] = {u"03/03-03-A01", u"03/03-03-A02", u"03/03-03-A03", nullptr};
// Three scripts. No pick at 0 jumps to 2, skipping 1. The first option plays 1. The second
// option's 0 is the value that marks an outcome without a target. Both 1 and 2 end at 3.
const BranchRow kBranch07[] = {{2, 1, 0}, {3, 0, 0}, {3, 0, 0}};
const char16_t* const kList08[] = {u"03/03-07-A13", nullptr};
const char16_t* const kList09[] = {u"03/03-12-A08", u"03/03-12-A09", u"03/03-12-A10", nullptr};
const char16_t* const kList10[] = {
    u"03/03-13-A02", u"03/03-13-A03", u"03/03-13-A04", u"03/03-13-A05", u"03/03-13-A06", u"03/03-13-A07",
    u"03/03-13-A08", nullptr,
};
// Seven scripts, and kBranch12 repeats this table. The first option plays 1 to 3 and the second
// plays 4 to 6, each then leading to 7, the end.
const BranchRow kBranch10[] = {{1, 1, 4}, {2, 0, 0}, {3, 0, 0}, {7, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
// Entry 11 replays through its variants. ListInForce never returns this empty own list, and
// ListLength gives 0 for it.
const char16_t* const kList11[] = {nullptr};
const char16_t* const kList11A[] = {
    u"03/03-10-A95", u"03/03-10-A96", u"03/03-10-A97", u"03/03-10-A98", u"03/03-10-A99", u"03/03-10-B00",
    u"03/03-10-B01", u"03/03-10-B02", u"03/03-10-B03", u"03/03-10-B04", u"03/03-10-B05", u"03/03-10-B06",
    u"03/03-10-B07", u"03/03-10-B08", u"03/03-10-OP1", nullptr,
};
// Fifteen scripts. The first option plays 1 to 7, whose row 7 jumps to 15 and ends, and the second
// plays 8 to 14. The other three variant tables have the same shape, with the split and the end
// moved to fit their own lengths.
const BranchRow kBranch11A[] = {
    {1, 1, 8}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {15, 0, 0}, {9, 0, 0}, {10,
    0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0},
};
const char16_t* const kList11B[] = {
    u"03/03-10-A96", u"03/03-10-A97", u"03/03-10-A98", u"03/03-10-A99", u"03/03-10-B00", u"03/03-10-B01",
    u"03/03-10-B02", u"03/03-10-B03", u"03/03-10-B04", u"03/03-10-B05", u"03/03-10-B06", u"03/03-10-B07",
    u"03/03-10-B08", u"03/03-10-OP1", nullptr,
};
// Fourteen scripts: the split is at 7, and row 6 jumps to 14.
const BranchRow kBranch11B[] = {
    {1, 1, 7}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {14, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10,
    0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0},
};
const char16_t* const kList11C[] = {
    u"03/03-10-A94", u"03/03-10-A95", u"03/03-10-A96", u"03/03-10-A97", u"03/03-10-A98", u"03/03-10-A99",
    u"03/03-10-B00", u"03/03-10-B01", u"03/03-10-B02", u"03/03-10-B03", u"03/03-10-B04", u"03/03-10-B05",
    u"03/03-10-B06", u"03/03-10-B07", u"03/03-10-B08", u"03/03-10-OP1", nullptr,
};
// Sixteen scripts: the split is at 8, and row 7 jumps to 16.
const BranchRow kBranch11C[] = {
    {1, 1, 8}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {16, 0, 0}, {9, 0, 0}, {10,
    0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0}, {16, 0, 0},
};
const char16_t* const kList11D[] = {
    u"03/03-10-A97", u"03/03-10-A98", u"03/03-10-A99", u"03/03-10-B00", u"03/03-10-B01", u"03/03-10-B02",
    u"03/03-10-B03", u"03/03-10-B04", u"03/03-10-B05", u"03/03-10-B06", u"03/03-10-B07", u"03/03-10-B08",
    u"03/03-10-OP1", nullptr,
};
// Thirteen scripts: the split is at 7, and row 6 jumps to 13.
const BranchRow kBranch11D[] = {
    {1, 1, 7}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {13, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10,
    0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0},
};
// Variant i here is variant i of the four-variant popup. Its flag is what VariantUnlockFlag
// returns for kind 0.
const ScenePlayList kVariants11[] = {
    {u"REP03_10_B03A", kList11A, kBranch11A}, {u"REP03_10_B03B", kList11B, kBranch11B}, {u"REP03_10_B03C",
    kList11C, kBranch11C}, {u"REP03_10_B03D", kList11D, kBranch11D},
};
const char16_t* const kList12[] = {
    u"04/04-01-A06", u"04/04-01-A07", u"04/04-01-A08", u"04/04-01-A09", u"04/04-01-A10", u"04/04-01-A11",
    u"04/04-01-A12", nullptr,
};
const BranchRow kBranch12[] = {{1, 1, 4}, {2, 0, 0}, {3, 0, 0}, {7, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
const char16_t* const kList13[] = {u"04/04-04-A03", nullptr};
const char16_t* const kList14[] = {u"04/04-04-A11", u"04/04-04-A12", nullptr};
const char16_t* const kList15[] = {u"04/04-04-A14", nullptr};
const char16_t* const kList16[] = {
    u"04/04-04-A44", u"04/04-04-A45", u"04/04-04-A46", u"04/04-04-A47", u"04/04-04-A48", u"04/04-04-A49",
    u"04/04-04-A50", u"04/04-04-A51", u"04/04-04-OP1", nullptr,
};
const BranchRow kBranch16[] = {
    {1, 1, 5}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {9, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0},
};
const char16_t* const kList17[] = {u"04/04-05-A15", nullptr};
const char16_t* const kList18[] = {u"04/04-05-A24", nullptr};
const char16_t* const kList19[] = {u"04/04-06-A15", nullptr};
const char16_t* const kList20[] = {u"04/04-06-A26", nullptr};
const char16_t* const kList21[] = {u"04/04-07-A08", nullptr};
const char16_t* const kList22[] = {nullptr};
// The two variants share the same scripts and differ only in their unlock flag. With no branch
// table they play straight through.
const char16_t* const kList22A[] = {u"04/04-02-A03", u"04/04-02-A04", u"04/04-02-A05", nullptr};
const char16_t* const kList22B[] = {u"04/04-02-A03", u"04/04-02-A04", u"04/04-02-A05", nullptr};
const ScenePlayList kVariants22[] = {
    {u"REP04_02_A03A", kList22A, nullptr}, {u"REP04_02_A03B", kList22B, nullptr},
};
const char16_t* const kList23[] = {u"04/04-07-A10", nullptr};
const char16_t* const kList24[] = {u"04/04-09-A33", nullptr};
const char16_t* const kList25[] = {
    u"04/04-10-A01", u"04/04-10-A02", u"04/04-10-A03", u"04/04-10-A04", u"04/04-10-A05", nullptr,
};
// Five scripts. The first option plays 1 and 2, the second plays 3 and 4, and both end at 5.
const BranchRow kBranch25[] = {{1, 1, 3}, {2, 0, 0}, {5, 0, 0}, {4, 0, 0}, {5, 0, 0}};
const char16_t* const kList26[] = {u"04/04-10-A17", nullptr};
const char16_t* const kList27[] = {u"04/04-10-A19", nullptr};
const char16_t* const kList28[] = {u"05/05-01-A07", u"05/05-01-A08", u"05/05-01-A09", nullptr};
// Three scripts, and kBranch29 is the same. After 0, exactly one of 1 (no pick or first option) or
// 2 (second option) plays, each leading to 3, the end.
const BranchRow kBranch28[] = {{1, 1, 2}, {3, 0, 0}, {3, 0, 0}};
const char16_t* const kList29[] = {u"05/05-02-A17", u"05/05-02-A18", u"05/05-02-A19", nullptr};
const BranchRow kBranch29[] = {{1, 1, 2}, {3, 0, 0}, {3, 0, 0}};
const char16_t* const kList30[] = {nullptr};
// As with entry 22, both variants replay the same three scripts under different flags.
const char16_t* const kList30A[] = {u"05/05-01-A13", u"05/05-01-A14", u"05/05-01-A15", nullptr};
const char16_t* const kList30B[] = {u"05/05-01-A13", u"05/05-01-A14", u"05/05-01-A15", nullptr};
const ScenePlayList kVariants30[] = {
    {u"REP05_01_A13A", kList30A, nullptr}, {u"REP05_01_A13B", kList30B, nullptr},
};
const char16_t* const kList31[] = {u"05/05-11-A06", nullptr};
const char16_t* const kList32[] = {
    u"05/05-13-A01", u"05/05-13-A02", u"05/05-13-A03", u"05/05-13-A04", nullptr,
};
const char16_t* const kList33[] = {u"05/05-13-A02", nullptr};
const char16_t* const kList34[] = {u"05/05-13-A08", u"05/05-13-A09", nullptr};
const char16_t* const kList35[] = {u"05/05-13-A11", u"05/05-13-A12", nullptr};
const char16_t* const kList36[] = {
    u"05/05-17-A19", u"05/05-17-A20", u"05/05-17-A21", u"05/05-17-A22", nullptr,
};
// A three-way split: no pick plays 1, the first option plays 2 and the second plays 3, each then
// ending at 4.
const BranchRow kBranch36[] = {{1, 2, 3}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}};
const char16_t* const kList37[] = {u"05/05-18-A28", nullptr};
const char16_t* const kList38[] = {u"05/05-20-A04", nullptr};
const char16_t* const kList39[] = {u"05/05-20-A20", nullptr};
const char16_t* const kList40[] = {u"05/05-21-A37", nullptr};

// Indexed by entry number. The entries with variants, 11, 22 and 30, must match VariantKindOf and
// VariantUnlockFlag. Each variantCount must equal its array's length, since ListInForce bounds the
// variant by it.
const SceneEntry kScenes[kSceneCount] = {
    {{u"REP02_01_A51", kList00, nullptr}, nullptr, 0},
    {{u"REP02_01_A63", kList01, kBranch01}, nullptr, 0},
    {{u"REP02_01_A77", kList02, nullptr}, nullptr, 0},
    {{u"REP02_01_A89", kList03, nullptr}, nullptr, 0},
    {{u"REP02_02_A99", kList04, nullptr}, nullptr, 0},
    {{u"REP03_01_A06", kList05, nullptr}, nullptr, 0},
    {{u"REP03_02_A32", kList06, kBranch06}, nullptr, 0},
    {{u"REP03_03_A03", kList07, kBranch07}, nullptr, 0},
    {{u"REP03_07_A13", kList08, nullptr}, nullptr, 0},
    {{u"REP03_12_A08", kList09, nullptr}, nullptr, 0},
    {{u"REP03_13_A02", kList10, kBranch10}, nullptr, 0},
    {{u"REP03_10_B03", kList11, nullptr}, kVariants11, 4},
    {{u"REP04_01_A11", kList12, kBranch12}, nullptr, 0},
    {{u"REP04_04_A03", kList13, nullptr}, nullptr, 0},
    {{u"REP04_04_A11", kList14, nullptr}, nullptr, 0},
    {{u"REP04_04_A14", kList15, nullptr}, nullptr, 0},
    {{u"REP04_04_A51", kList16, kBranch16}, nullptr, 0},
    {{u"REP04_05_A15", kList17, nullptr}, nullptr, 0},
    {{u"REP04_05_A24", kList18, nullptr}, nullptr, 0},
    {{u"REP04_06_A15", kList19, nullptr}, nullptr, 0},
    {{u"REP04_06_A26", kList20, nullptr}, nullptr, 0},
    {{u"REP04_07_A08", kList21, nullptr}, nullptr, 0},
    {{u"REP04_02_A03", kList22, nullptr}, kVariants22, 2},
    {{u"REP04_07_A10", kList23, nullptr}, nullptr, 0},
    {{u"REP04_09_A33", kList24, nullptr}, nullptr, 0},
    {{u"REP04_10_A01", kList25, kBranch25}, nullptr, 0},
    {{u"REP04_10_A17", kList26, nullptr}, nullptr, 0},
    {{u"REP04_10_A19", kList27, nullptr}, nullptr, 0},
    {{u"REP05_01_A07", kList28, kBranch28}, nullptr, 0},
    {{u"REP05_02_A17", kList29, kBranch29}, nullptr, 0},
    {{u"REP05_01_A13", kList30, nullptr}, kVariants30, 2},
    {{u"REP05_11_A06", kList31, nullptr}, nullptr, 0},
    {{u"REP05_13_A01", kList32, nullptr}, nullptr, 0},
    {{u"REP05_13_A02", kList33, nullptr}, nullptr, 0},
    {{u"REP05_13_A08", kList34, nullptr}, nullptr, 0},
    {{u"REP05_13_A11", kList35, nullptr}, nullptr, 0},
    {{u"REP05_17_A19", kList36, kBranch36}, nullptr, 0},
    {{u"REP05_18_A28", kList37, nullptr}, nullptr, 0},
    {{u"REP05_20_A04", kList38, nullptr}, nullptr, 0},
    {{u"REP05_20_A20", kList39, nullptr}, nullptr, 0},
    {{u"REP05_21_A37", kList40, nullptr}, nullptr, 0},
};

}  // namespace

// There is no range check, so the entry must be 0..kSceneCount-1.
const SceneEntry& SceneAt(int entry) { return kScenes[entry]; }

// A null scripts pointer counts as an empty list.
int ListLength(const ScenePlayList& list) {
    int n = 0;
    while (list.scripts && list.scripts[n]) ++n;
    return n;
}

// ListInForce(11, 2) gives the third list of kVariants11. ListInForce(22, 3) gives null, as entry
// 22 has two variants. For an entry without variants the variant is ignored.
const ScenePlayList* ListInForce(int entry, int variant) {
    if (entry < 0 || entry >= kSceneCount) return nullptr;
    const SceneEntry& e = kScenes[entry];
    if (!e.variants) return &e.own;
    if (variant < 0 || variant >= e.variantCount) return nullptr;
    return &e.variants[variant];
}

int NextPosition(const ScenePlayList* list, int position, int column) {
    if (!list || column < 0 || column > 2) return -1;
    // Without a branch table the position is not checked: position 0 of a one-script list gives 1,
    // its length, which ends the replay.
    if (!list->branches) return position + 1;
    // ListLength is recounted on each call. For kBranch01, position 0 and column 2 give 4.
    if (position < 0 || position >= ListLength(*list)) return -1;
    return list->branches[position].next[column];
}

// Must stay in step with the variant entries of kScenes and with the kind-to-entry mapping in
// VariantUnlockFlag.
int VariantKindOf(int entry) {
    switch (entry) {
        case 11: return 0;
        case 22: return 2;
        case 30: return 3;
        default: return -1;
    }
}

}  // namespace MENU

namespace MENU {

const char16_t* VariantUnlockFlag(int variantKind, int variant) {
    // The inverse of VariantKindOf. Any other kind maps to -1, for which ListInForce gives null.
    // Kind 2, variant 1 gives the second flag of kVariants22. Kind 0, variant 4 gives null, as
    // entry 11 has four variants.
    const int entry = variantKind == 0 ? 11 : variantKind == 2 ? 22 : variantKind == 3 ? 30 : -1;
    const ScenePlayList* list = ListInForce(entry, variant);
    return list && entry >= 0 ? list->unlockFlag : nullptr;
}

}  // namespace MENU
