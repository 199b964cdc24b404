// Input a watching program appends while the run goes on: whole lines only,
// each batch from the moment it is read and after what still waits, and a
// batch that does not parse is dropped without stopping what follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/window/LiveInput.h"

using namespace wnd;
namespace fs = std::filesystem;

namespace {

class LiveInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = fs::temp_directory_path() / ("live-input-" + std::to_string(getpid()));
        fs::remove(path);
    }
    void TearDown() override { fs::remove(path); }
    void Append(const std::string& text) { std::ofstream(path, std::ios::app) << text; }

    fs::path path;
};

TEST_F(LiveInputTest, BatchesArePlayedInOrderFromWhenTheyAreRead) {
    Append("key a\n");  // before the file was opened: not played
    LiveInput live;
    ASSERT_TRUE(live.Open(path.string()));
    EXPECT_TRUE(live.TakeDue(1000).empty());
    // The file is watched: nothing to look at until it changes.
    ASSERT_GE(live.ChangeFd(), 0);
    EXPECT_EQ(live.UntilNext(1000), kInfinite);

    Append("key b\nwait 100\nkey c\nmove 3 ");  // the last line is not whole yet
    auto due = live.TakeDue(1000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].vk, uint32_t('B'));
    EXPECT_EQ(live.UntilNext(1050), 50u);
    EXPECT_EQ(live.UntilNext(1095), 5u);
    // The next batch follows the wait of the one before it.
    Append("4\nkey d\n");
    EXPECT_TRUE(live.TakeDue(1050).empty());
    due = live.TakeDue(1100);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].vk, uint32_t('C'));
    EXPECT_EQ(due[1].kind, InputEvent::Kind::Move);
    EXPECT_EQ(due[1].y, 4);
    EXPECT_EQ(due[2].vk, uint32_t('D'));
}

TEST_F(LiveInputTest, ABatchThatDoesNotParseIsDropped) {
    LiveInput live;
    ASSERT_TRUE(live.Open(path.string()));
    Append("key e\nfly away\n");
    EXPECT_TRUE(live.TakeDue(10).empty());
    Append("key f\n");
    const auto due = live.TakeDue(10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].vk, uint32_t('F'));
}

}  // namespace
