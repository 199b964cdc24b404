/*
 * Checks the deflate and inflate helpers: the buffer forms write into caller storage and return
 * the byte count or -1, and the All forms return an optional vector capped by a size limit. One
 * test round-trips a repetitive text; the other checks that short output, cut input, non-zlib
 * input and a too-small deflate target all fail outright.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/frame/system/Compression.h"

namespace {

TEST(Compression, DeflateThenInflateRoundTrip) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "[Key" + std::to_string(i) + "]=\"value\"\r\n";
    // The slack over the input size keeps deflate from running out of room.
    std::vector<uint8_t> packed(text.size() + 64);
    int32_t n = DeflateBuffer(text.data(), text.size(), packed.data(), packed.size(), -1);
    ASSERT_GT(n, 2);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0x9C);  // zlib header at the default level
    std::vector<char> out(text.size());
    EXPECT_EQ(InflateBuffer(packed.data(), n, out.data(), out.size()), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    // The third argument is the most output allowed; the exact text size is enough here.
    auto all = InflateAll(packed.data(), n, text.size());
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(std::string(all->begin(), all->end()), text);
}

TEST(Compression, BadCutOrOversizedStreamsGiveNothing) {
    std::string text(5000, 'x');
    auto packed = DeflateAll(text.data(), text.size(), 9);
    ASSERT_TRUE(packed.has_value());
    std::vector<char> out(text.size());
    // Output one byte too small: the stream does not end inside it.
    EXPECT_EQ(InflateBuffer(packed->data(), packed->size(), out.data(), text.size() - 1), -1);
    EXPECT_FALSE(InflateAll(packed->data(), packed->size(), text.size() - 1).has_value());
    // Cut stream.
    EXPECT_EQ(InflateBuffer(packed->data(), packed->size() - 3, out.data(), out.size()), -1);
    // Even with 1 MiB of room, a stream missing its last 3 bytes yields nothing, so the stream has
    // to reach its end.
    EXPECT_FALSE(InflateAll(packed->data(), packed->size() - 3, 1 << 20).has_value());
    // Not a zlib stream.
    const char junk[] = "not zlib at all";
    // sizeof includes the terminating NUL, so 16 bytes go in.
    EXPECT_EQ(InflateBuffer(junk, sizeof junk, out.data(), out.size()), -1);
    EXPECT_FALSE(InflateAll(junk, sizeof junk, 1 << 20).has_value());
    // Output too small to deflate into.
    uint8_t tiny[4];
    EXPECT_EQ(DeflateBuffer(text.data(), text.size(), tiny, sizeof tiny, -1), -1);
}

}  // namespace
