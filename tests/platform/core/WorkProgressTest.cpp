// The record of progress that the time limit on ending reads: a step's mark
// and a file operation's end are progress; an operation under way is
// progress up to a minute after it began, and not after (a disk that stopped
// answering); the newest one under way counts, whichever ended before it.
// Only the end's own file work counts, not the play's.
#include "platform/core/WorkProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using std::chrono::seconds;

const ProgressClock::time_point kStart{};
ProgressClock::time_point At(int s) { return kStart + seconds(s); }

TEST(WorkProgress, AFileOperationIsProgressForAMinuteAtMost) {
    ProgressBook book(kStart);
    book.Note(At(5));

    // Nothing under way: the last mark.
    EXPECT_EQ(book.Last(At(30)), At(5));
    EXPECT_EQ(book.Oldest(At(30)), seconds(0));

    // Two operations from 10 s and 20 s on.
    ProgressBook::Operation first, second;
    book.Begin(&first, At(10));
    book.Begin(&second, At(20));
    const struct {
        int now;
        int last;
    } underWay[] = {
        {20, 20},  // both just began
        {50, 50},  // however long they run, up to a minute...
        {79, 79},
        {80, 80},  // ...of the newest
        {81, 80},  // and not a moment more
        {500, 80},
    };
    for (const auto& c : underWay) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(book.Last(At(c.now)), At(c.last));
    }
    EXPECT_EQ(book.Oldest(At(100)), seconds(90));

    // The newer one ends: its end is progress, and the older one still counts
    // to a minute after its own start, no longer.
    book.End(&second, At(30));
    EXPECT_EQ(book.Last(At(40)), At(40));
    EXPECT_EQ(book.Last(At(70)), At(70));
    EXPECT_EQ(book.Last(At(75)), At(70));
    EXPECT_EQ(book.Oldest(At(75)), seconds(65));

    // The older one ends late: its end is progress again.
    book.End(&first, At(90));
    EXPECT_EQ(book.Last(At(95)), At(90));
    EXPECT_EQ(book.Oldest(At(95)), seconds(0));
}

// The program's own record: an operation of the end's work under way on
// another thread keeps the last progress at now, and its end is noted; one
// outside that work (the play reading its music meanwhile) is no progress.
TEST(WorkProgress, AnOperationOfTheEndsWorkIsProgressUntilItEnds) {
    for (const bool endWork : {true, false}) {
        SCOPED_TRACE(endWork ? "of the end's work" : "of the play");
        std::atomic<bool> begun{false}, release{false};
        std::thread holder([&] {
            std::optional<EndWork> work;
            if (endWork) work.emplace();
            AsFileOperation([&] {
                begun = true;
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 0;
            });
        });
        while (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const ProgressClock::time_point before = ProgressClock::now();
        if (endWork) {
            EXPECT_GE(LastProgress(), before);
            EXPECT_GE(OldestFileOperation(), std::chrono::milliseconds(50));
        } else {
            EXPECT_LT(LastProgress(), before);
            EXPECT_EQ(OldestFileOperation(), ProgressClock::duration::zero());
        }
        release = true;
        holder.join();
        const ProgressClock::time_point ended = LastProgress();
        if (endWork) {
            EXPECT_GE(ended, before) << "its end is progress";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(LastProgress(), ended) << "nothing under way: the last progress stays";
        EXPECT_EQ(OldestFileOperation(), ProgressClock::duration::zero());
    }
}

}  // namespace
