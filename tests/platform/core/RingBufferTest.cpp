/*
 * Tests RingBuffer. The first test runs random reservations, commits, skips and resets and
 * compares the buffer with a deque that holds the same bytes. A buffer of size n holds at most n -
 * 1 bytes. A reservation returns two spans, the second used only when the data wraps past the end
 * of storage. While a reservation is open, a second reservation on the same side and Reset are
 * refused. The second test follows one concrete wrap through the Write and Read helpers. It also
 * checks a default-constructed buffer, which has no room at all.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "platform/core/RingBuffer.h"

namespace {

// Random reserve/commit/skip operations checked against a plain queue of bytes.
TEST(RingBuffer, MatchesASimpleQueueUnderRandomOperations) {
    // Size 1 has no usable room, and size 2 holds one byte, so every request near the limits is
    // tried.
    for (uint32_t size : {1u, 2u, 7u, 64u}) {
        SCOPED_TRACE(size);
        RingBuffer rb(size);
        std::deque<uint8_t> model;
        // Seeding with the size makes each run repeat the same operations.
        std::mt19937 rng(size);
        uint8_t next = 0;
        for (int step = 0; step < 4000; ++step) {
            ASSERT_EQ(rb.GetReadableSize(), model.size());
            ASSERT_EQ(rb.GetWritableSize(), size - 1 - model.size());
            // n runs from 0 to size + 1, so some requests are larger than the buffer can ever
            // hold.
            uint32_t n = rng() % (size + 2);
            switch (rng() % 4) {
                case 0: {  // write n bytes (or fail when they do not fit)
                    uint8_t *f, *s;
                    uint32_t fl, sl;
                    bool ok = rb.ReserveWrite(n, &f, &fl, &s, &sl);
                    // A write fits only if it is no larger than the free room, which is size - 1 -
                    // readable.
                    ASSERT_EQ(ok, n <= size - 1 - model.size());
                    if (!ok) break;
                    ASSERT_EQ(fl + sl, n);
                    // Bytes are numbered in order, and the uint8_t counter wraps at 256, so the
                    // read check below catches reordered data.
                    for (uint32_t i = 0; i < fl; ++i) f[i] = next, model.push_back(next++);
                    for (uint32_t i = 0; i < sl; ++i) s[i] = next, model.push_back(next++);
                    // A second reservation on the same side fails until the commit.
                    ASSERT_FALSE(rb.ReserveWrite(0, &f, &fl, &s, &sl));
                    ASSERT_TRUE(rb.CommitWrite(n));
                    break;
                }
                case 1: {  // read n bytes, committing only part of them
                    const uint8_t *f, *s;
                    uint32_t fl, sl;
                    bool ok = rb.ReserveRead(n, &f, &fl, &s, &sl);
                    ASSERT_EQ(ok, n <= model.size());
                    if (!ok) break;
                    ASSERT_EQ(fl + sl, n);
                    std::vector<uint8_t> got(f, f + fl);
                    got.insert(got.end(), s, s + sl);
                    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(got[i], model[i]);
                    // Reset must fail while a read reservation is open, so no data is dropped
                    // under a reader.
                    ASSERT_FALSE(rb.Reset());  // a reservation is open: data is kept
                    // Commits anywhere from none to all of the reserved bytes, so the uncommitted
                    // rest must be read again next time.
                    uint32_t used = n ? rng() % (n + 1) : 0;
                    ASSERT_TRUE(rb.CommitRead(used));
                    model.erase(model.begin(), model.begin() + used);
                    break;
                }
                case 2: {
                    // Drops n bytes without copying them, and fails when fewer than n are
                    // readable.
                    bool ok = rb.SkipRead(n);
                    ASSERT_EQ(ok, n <= model.size());
                    if (ok) model.erase(model.begin(), model.begin() + n);
                    break;
                }
                default:
                    // Resets on only 1 in 16 of these steps, so the buffer usually fills up and
                    // wraps between resets.
                    if (rng() % 16 == 0) {
                        ASSERT_TRUE(rb.Reset());
                        model.clear();
                    }
                    break;
            }
        }
    }
}

TEST(RingBuffer, WrappingReservationAndCopyHelpers) {
    RingBuffer rb(8);
    uint8_t buf[16] = {};
    EXPECT_EQ(rb.Write("abcdefghij", 10), 7u);  // one byte always stays free
    // Reading 5 leaves "fg" at positions 5 and 6, with 6 bytes free.
    EXPECT_EQ(rb.Read(buf, 5), 5u);
    // K goes to position 7 and LMNO to positions 0 to 3, giving 7 readable bytes.
    EXPECT_EQ(rb.Write("KLMNO", 5), 5u);  // wraps the end
    const uint8_t *f, *s;
    uint32_t fl, sl;
    ASSERT_TRUE(rb.ReserveRead(7, &f, &fl, &s, &sl));
    EXPECT_EQ(fl, 3u);  // positions 5..7
    EXPECT_EQ(sl, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f), fl) + std::string(reinterpret_cast<const char*>(s), sl),
              "fgKLMNO");
    EXPECT_FALSE(rb.CommitRead(8));  // more than is readable; the reservation ends anyway
    // The commit before ended the reservation, so this commit has none to end and fails.
    EXPECT_FALSE(rb.CommitRead(0));
    // Neither failed commit used up any bytes.
    EXPECT_EQ(rb.GetReadableSize(), 7u);

    RingBuffer empty;
    EXPECT_EQ(empty.GetWritableSize(), 0u);
    EXPECT_EQ(empty.Write("x", 1), 0u);
    // Reset succeeds because no reservation is open.
    EXPECT_TRUE(empty.Reset());
}

}  // namespace
