#pragma once
// The replay gallery's scene table: for each of the 41 scenes its unlock flag
// (a system flag the route library sets), the scripts it replays in order and,
// for scenes with choices, where each outcome of a script's choice leads. Three
// scenes have no list of their own but variants, each with its own flag and list.

namespace MENU {

// For one position of a play list, the next position for each outcome of its
// choice: [0] no pick, [1] first option, [2] second option. The list's length
// ends the replay; 0 is an outcome without a target.
struct BranchRow {
    int next[3];
};

struct ScenePlayList {
    const char16_t* unlockFlag;
    const char16_t* const* scripts;  // ended by a null entry
    const BranchRow* branches;       // one row per script, or null: straight through
};

struct SceneEntry {
    ScenePlayList own;
    const ScenePlayList* variants;  // null for scenes without variants
    int variantCount;
};

constexpr int kSceneCount = 41;
constexpr int kScenesPerPage = 12;
constexpr int kScenePages = 4;

const SceneEntry& SceneAt(int entry);  // entry 0..kSceneCount-1

// The number of scripts of a list.
int ListLength(const ScenePlayList& list);

// The list a replay of the entry plays: the variant's for scenes with variants
// (null when the variant does not exist), the entry's own otherwise. Null for an
// entry outside the table.
const ScenePlayList* ListInForce(int entry, int variant);

// The next list position after position for an outcome column (0..2): the
// branch table's value, or position + 1 for a list without one; -1 when there
// is no list or position is outside the table.
int NextPosition(const ScenePlayList* list, int position, int column);

// The variant popup's kind for a scene with variants (0 four variants, 2 and 3
// the two-variant scenes), -1 for any other entry.
int VariantKindOf(int entry);

}  // namespace MENU

namespace MENU {

// The unlock flag of a variant of the popup's kind (0, 2 or 3); null outside
// the table.
const char16_t* VariantUnlockFlag(int variantKind, int variant);

}  // namespace MENU
