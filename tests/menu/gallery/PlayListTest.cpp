// The play list of a running scene replay as the engine sees it through the
// exports, and the shape of the scene table behind it.

#include <algorithm>

#include "SystemMenu/Menus.h"
#include "SystemMenu/SceneTable.h"
#include "common/PanelryExports.h"
#include "tests/menu/gallery/GalleryEngine.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

using MENU::SceneAt;

// Outcome meaning the scene ended without a choice; it reads column 0 of a branch row, while
// outcomes 0 and 1 read columns 1 and 2, as entry 7's first row {2, 1, 0} shows through the tests
// below.
constexpr int kNoPick = -2;

class PlayListTest : public ScreenTest<GalleryEngine> {
protected:
    // The shared gallery instance; TearDown's Term closes it so that each test opens it afresh.
    MENU::SceneView& gallery = MENU::Menus().scene;

    void TearDown() override { gallery.Term(); }
    // Opens the gallery and picks the entry on its page, as the player would.
    void Pick(int entry) {
        // Entries sit twelve to a page; a later page is chosen with item 3 + page and the entry
        // with item 7 + position, so entry 22 takes items 4 and 17.
        engine.Unlock(SceneAt(entry).own.unlockFlag);
        ASSERT_EQ(1, gallery.Init(&device, &engine));
        if (entry / 12 != 0) gallery.Select(3 + entry / 12);
        gallery.Select(7 + entry % 12);
        ASSERT_EQ(entry, gallery.Entry());
    }
    std::u16string Next(int selectResult, int* result = nullptr) {
        // The outcome GetNextChapter reads from the engine for the scene that just ended.
        engine.selectResult = selectResult;
        char16_t out[260];
        // Filled with '#' so that a test can see which characters GetNextChapter wrote.
        std::fill(std::begin(out), std::end(out), u'#');
        const int r = GetNextChapter(out, 260);
        if (result) *result = r;
        return out;
    }
    // Script names of a list by position; the values in a branch row are these positions, and 0
    // means the list ends there rather than going back to its start.
    const char16_t* Script(int entry, int position) { return SceneAt(entry).own.scripts[position]; }
};

TEST_F(PlayListTest, BranchesOfEntrySevenFollowTheOutcomes) {
    Pick(7);
    EXPECT_EQ(std::vector<std::u16string>{Script(7, 0)}, engine.scriptList);
    // Scripts count as read through the system flag of their name, so unlocking script 2 makes the
    // no-pick column read 1.
    engine.Unlock(Script(7, 2));
    SelectReadCheck();
    EXPECT_EQ(1, GetSelectRead(0));  // no pick leads to the third script, read
    EXPECT_EQ(0, GetSelectRead(1));  // the first option to the second, unread
    EXPECT_EQ(0, GetSelectRead(2));  // the second option has no target
    engine.Unlock(Script(7, 1));
    SelectReadCheck();
    EXPECT_EQ(1, GetSelectRead(1));
    // Nothing has been played past the first script, so the list is still at position 0.
    EXPECT_EQ(0, gallery.ListPosition());

    int result = 0;
    // Outcome 0 reads column 1, position 1; from there no pick ends the list with an empty name
    // and 0.
    EXPECT_EQ(Script(7, 1), Next(0, &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(u"", Next(kNoPick, &result));
    EXPECT_EQ(0, result);

    // Picking again restarts the list at position 0, so no pick now leads to position 2.
    Pick(7);
    EXPECT_EQ(Script(7, 2), Next(kNoPick, &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(u"", Next(-1, &result));
    EXPECT_EQ(0, result);
}

TEST_F(PlayListTest, OutcomeWithoutATargetEndsTheListInsteadOfReplayingItsStart) {
    Pick(7);
    // Starts at 1 so that the 0 proves GetNextChapter wrote it.
    int result = 1;
    EXPECT_EQ(u"", Next(1, &result));  // second option: no target
    EXPECT_EQ(0, result);
}

TEST_F(PlayListTest, StraightListsPlayThroughWhateverWasPicked) {
    // Entry 4 has no branch table, so each call moves one position on whatever the outcome, and
    // after the last position the list ends.
    Pick(4);
    const int length = MENU::ListLength(SceneAt(4).own);
    ASSERT_EQ(3, length);
    EXPECT_EQ(Script(4, 1), Next(1));
    EXPECT_EQ(Script(4, 2), Next(kNoPick));
    int result = 1;
    EXPECT_EQ(u"", Next(0, &result));
    EXPECT_EQ(0, result);
}

TEST_F(PlayListTest, VariantFollowsItsOwnBranchTable) {
    Pick(11);
    // Picking a variant scene queues nothing; StartReplay(2) queues the first script of variant 2.
    EXPECT_TRUE(engine.scriptList.empty());
    gallery.StartReplay(2);
    const MENU::ScenePlayList& list = SceneAt(11).variants[2];
    ASSERT_NE(nullptr, list.branches);
    EXPECT_EQ(std::vector<std::u16string>{list.scripts[0]}, engine.scriptList);
    // Outcome 1 reads column 2 of the variant's first row, the position the list moves to.
    const int second = list.branches[0].next[2];
    ASSERT_GT(second, 0);
    EXPECT_EQ(list.scripts[second], Next(1));
    EXPECT_EQ(second, gallery.ListPosition());
}

TEST_F(PlayListTest, NothingPlaysWithoutAChosenEntryOrAValidOutcome) {
    // With no entry chosen nothing plays and every column, including -1 and 3 outside the three,
    // reads unread.
    ASSERT_EQ(1, gallery.Init(&device, &engine));
    int result = 1;
    EXPECT_EQ(u"", Next(0, &result));
    EXPECT_EQ(0, result);
    SelectReadCheck();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(0, GetSelectRead(c));
    EXPECT_EQ(0, GetSelectRead(-1));
    EXPECT_EQ(0, GetSelectRead(3));

    Pick(1);
    EXPECT_EQ(u"", Next(7, &result));  // an outcome the table has no column for
    EXPECT_EQ(0, result);
    // A variant scene without a chosen variant has no list.
    Pick(22);
    EXPECT_EQ(u"", Next(0, &result));
    EXPECT_EQ(0, result);
}

TEST_F(PlayListTest, NameThatDoesNotFitIsNotCut) {
    Pick(4);
    char16_t small[6];
    std::fill(std::begin(small), std::end(small), u'#');
    engine.selectResult = 0;
    // With room for four characters the next name does not fit: only an empty string is written,
    // and nothing reaches index 4.
    EXPECT_EQ(0, GetNextChapter(small, 4));
    EXPECT_EQ(u'\0', small[0]);
    EXPECT_EQ(u'#', small[4]);
    EXPECT_EQ(0, GetNextChapter(nullptr, 260));
}

TEST(SceneTableTest, ListsAndBranchTablesHaveTheirShape) {
    // Expected own-list length of each entry, indexed by entry.
    const int lengths[41] = {1, 8, 1, 2, 3, 1, 8, 3, 1, 3, 7, 0, 7, 1, 2, 1, 9, 1, 1, 1, 1,
                             1, 0, 1, 1, 5, 1, 1, 3, 3, 0, 1, 4, 1, 2, 2, 4, 1, 1, 1, 1};
    // Entries whose own list has a branch table; the others play straight through.
    const std::vector<int> branched = {1, 6, 7, 10, 12, 16, 25, 28, 29, 36};
    const std::map<int, std::vector<int>> variantLengths = {{11, {15, 14, 16, 13}}, {22, {3, 3}}, {30, {3, 3}}};
    // Every value in each of the n rows must lie between 0 and n.
    auto checkTable = [](const MENU::ScenePlayList& list, const std::string& what) {
        const int n = MENU::ListLength(list);
        for (int row = 0; row < n; ++row)
            for (int c = 0; c < 3; ++c) {
                const int next = list.branches[row].next[c];
                EXPECT_TRUE(next >= 0 && next <= n) << what << " row " << row;
            }
    };
    // Collects all unlock flags, own and variant, so any repeat fails the insert.
    std::set<std::u16string> flags;
    for (int e = 0; e < MENU::kSceneCount; ++e) {
        const MENU::SceneEntry& entry = SceneAt(e);
        const std::string what = "entry " + std::to_string(e);
        EXPECT_EQ(lengths[e], MENU::ListLength(entry.own)) << what;
        EXPECT_TRUE(flags.insert(entry.own.unlockFlag).second) << what;
        const bool hasTable = std::count(branched.begin(), branched.end(), e) > 0;
        EXPECT_EQ(hasTable, entry.own.branches != nullptr) << what;
        if (hasTable) checkTable(entry.own, what);
        auto v = variantLengths.find(e);
        // ASSERT so that the loop below never reads v->second for an entry missing from the map.
        ASSERT_EQ(v != variantLengths.end() ? int(v->second.size()) : 0, entry.variantCount) << what;
        for (int k = 0; k < entry.variantCount; ++k) {
            const MENU::ScenePlayList& list = entry.variants[k];
            EXPECT_EQ(v->second[size_t(k)], MENU::ListLength(list)) << what << " variant " << k;
            EXPECT_TRUE(flags.insert(list.unlockFlag).second) << what;
            EXPECT_EQ(e == 11, list.branches != nullptr) << what;
            if (list.branches) checkTable(list, what);
            // Each variant's flag equals the one built from the entry's variant kind and the
            // variant's index.
            EXPECT_EQ(std::u16string(list.unlockFlag), MENU::VariantUnlockFlag(MENU::VariantKindOf(e), k));
        }
    }
    const MENU::BranchRow first7 = SceneAt(7).own.branches[0];
    EXPECT_EQ((std::vector<int>{2, 1, 0}), (std::vector<int>(first7.next, first7.next + 3)));
    const MENU::BranchRow first36 = SceneAt(36).own.branches[0];
    EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>(first36.next, first36.next + 3)));
}

}  // namespace
}  // namespace menutest
