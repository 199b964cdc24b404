/*
 * Tests the Thread class and the Event, MessageQueue, WaitForObjects and lock types used with it.
 * A Thread subclass overrides Run, usually looping on GetMessage until it answers false after
 * kMsgQuit, and the value Run returns is read through GetExitCode after Join. The tests check
 * message order, restart after Join, join timeouts and the process-wide CountRunning. Priority
 * changes are checked as nice values, read with getpriority on the thread's kernel id. One test
 * lowers RLIMIT_NICE and drops CAP_SYS_NICE on a helper thread so that a raise is refused, and
 * catches its trace line through a swapped DebugSink.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Diagnostics.h"
#include "platform/core/Thread.h"
#include "tests/support/SkipOrFail.h"

namespace {

// Keeps every message id until GetMessage answers false, and returns 7 so the test can see Run's
// result come back through GetExitCode.
class Collector : public Thread {
public:
    std::vector<uint32_t> seen;
    uint32_t Run() override {
        ThreadMsg m;
        while (GetMessage(&m)) seen.push_back(m.message);
        return 7;
    }
};

TEST(Thread, MessagesArriveInOrderAndPostsRightAfterStartAreKept) {
    Collector t;
    ASSERT_TRUE(t.Start());
    // A thread that is already started refuses a second Start.
    EXPECT_FALSE(t.Start());
    // These posts come right after Start, perhaps before Run reaches GetMessage, so they must be
    // queued and not dropped; the rising ids let the test check their order.
    for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(t.PostMessage(0x8000 + i));
    ASSERT_TRUE(t.PostMessage(kMsgQuit));
    ASSERT_TRUE(t.Join());
    ASSERT_EQ(t.seen.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(t.seen[i], 0x8000 + i);
    EXPECT_EQ(t.GetExitCode(), 7u);
    // A thread that has already been joined answers false to another Join.
    EXPECT_FALSE(t.Join());
    // An ended thread refuses posts at once, and can be started again.
    EXPECT_FALSE(t.PostMessage(0x8000));
    ASSERT_TRUE(t.Start());
    t.PostMessage(kMsgQuit);
    EXPECT_TRUE(t.Join());
}

class Finisher : public Thread {
public:
    uint32_t Run() override { return 0; }
};

TEST(Thread, PostToThreadWhoseBodyReturnedFailsAtOnce) {
    Finisher t;
    ASSERT_TRUE(t.Start());
    while (t.IsRunning()) SleepMs(1);
    EXPECT_FALSE(t.PostMessage(0x8001));
    EXPECT_TRUE(t.Join());
}

class Waiter : public Thread {
public:
    // Set by the test before Start and must outlive the thread, since Run blocks on it.
    Event* ev;
    uint32_t Run() override {
        ev->Wait();
        return 0;
    }
};

TEST(Thread, JoinTimeoutKeepsTheThread) {
    Event ev;
    Waiter t;
    t.ev = &ev;
    ASSERT_TRUE(t.Start());
    // The 20 ms join times out while Run blocks, and the thread must stay started so that the
    // untimed Join below still collects it.
    EXPECT_FALSE(t.Join(20));
    EXPECT_TRUE(t.IsStarted());
    ev.Set();
    EXPECT_TRUE(t.Join());
}

// Bodies of the program's own threads are counted from their start to their
// end, in the whole process: what the end after a lost display checks.
TEST(Thread, ARunningBodyIsCountedUntilItEnds) {
    // Threads from other tests may still count, so the check is made against this baseline.
    const int before = Thread::CountRunning();
    Event ev;
    Waiter first, second;
    first.ev = second.ev = &ev;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(Thread::CountRunning(), before + 2);
    ev.Set();
    ASSERT_TRUE(first.Join());
    ASSERT_TRUE(second.Join());
    EXPECT_EQ(Thread::CountRunning(), before);
}

// Records its system id, then waits for messages until told to end.
class Idler : public Thread {
public:
    std::atomic<int> systemId{0};
    // Manual-reset and unset at first; it is set only after systemId is stored, so a reader that
    // waits on it sees a real id.
    Event started{true, false};
    uint32_t Run() override {
        // On Linux, getpriority with PRIO_PROCESS given a kernel thread id addresses that single
        // thread.
        systemId = static_cast<int>(syscall(SYS_gettid));
        started.Set();
        ThreadMsg m;
        while (GetMessage(&m)) {
        }
        return 0;
    }
    void End() {
        PostMessage(kMsgQuit);
        Join();
    }
};

int NiceOf(int systemId) { return getpriority(PRIO_PROCESS, static_cast<id_t>(systemId)); }
int ProcessNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())); }

TEST(Thread, PriorityIsTakenAtStartAndAtOnceWhileRunning) {
    const int base = ProcessNice();
    // The next test expects base + 4, and nice values stop at 19, so a base above 15 leaves no
    // room.
    if (base > 15) ML_SKIP_OR_FAIL("the process already runs at the lowest priority");
    Idler t;
    EXPECT_TRUE(t.SetPriority(kThreadPriorityBelowNormal));  // before the start: kept for it
    ASSERT_TRUE(t.Start());
    t.started.Wait();
    // Below normal is two nice steps above the process: for example, base 0 gives 2.
    EXPECT_EQ(NiceOf(t.systemId), base + 2);
    // Lowering needs no right: the running thread has it when the call returns.
    EXPECT_TRUE(t.SetPriority(kThreadPriorityIdle));
    // Idle reaches the ceiling, 19, whatever the base.
    EXPECT_EQ(NiceOf(t.systemId), 19);
    t.End();
}

// Takes away the calling thread's right to raise priorities (only its own
// effective set changes); false when the system does not let it.
bool DropRaiseRight() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Version 3 fills two 32-bit words, so CAP_SYS_NICE / 32 picks the word and CAP_SYS_NICE % 32
    // picks the bit.
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(Thread, ARefusedRaiseIsAnsweredFalseWithATraceLine) {
    const int base = ProcessNice();
    if (base > 15) ML_SKIP_OR_FAIL("the process already runs at the lowest priority");
    // No allowance to lower nice values either (the usual user limit).
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &oldLimit), 0);
    rlimit noRaise = oldLimit;
    noRaise.rlim_cur = 0;
    // A soft limit of 0 allows no raise of priority unless the thread holds CAP_SYS_NICE.
    ASSERT_EQ(setrlimit(RLIMIT_NICE, &noRaise), 0);

    Idler t;
    // Lowest starts the thread at base + 4, which the refused raise must leave as it is.
    t.SetPriority(kThreadPriorityLowest);
    ASSERT_TRUE(t.Start());
    t.started.Wait();
    std::vector<std::u16string> lines;
    // Catches only the lines written during the attempt; the old sink is put back right after the
    // join.
    DebugSink oldSink = SetDebugSink([&](std::u16string_view l) { lines.emplace_back(l); });
    bool dropped = false, raised = true;
    // Capabilities belong to each thread, so dropping them on a helper leaves the test thread's
    // own rights unchanged.
    std::thread user([&] {
        dropped = DropRaiseRight();
        if (dropped) raised = t.SetPriority(kThreadPriorityHighest);
    });
    user.join();
    SetDebugSink(oldSink);
    // The limit is restored before any skip, so a skipped run still leaves the process as it found
    // it.
    setrlimit(RLIMIT_NICE, &oldLimit);
    // Read before End, while the kernel id still names a live thread.
    int niceAfter = NiceOf(t.systemId);
    t.End();
    if (!dropped) ML_SKIP_OR_FAIL("cannot take the right to raise priorities away here");

    EXPECT_FALSE(raised);
    EXPECT_EQ(niceAfter, base + 4) << "the thread keeps the priority it had";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"refused"), std::u16string::npos);
}

TEST(Event, ManualStaysSetAutoResetsAfterOneWait) {
    Event manual(true, false), autoEv(false, false);
    EXPECT_FALSE(manual.IsSet());
    manual.Set();
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(manual.IsSet());
    autoEv.Set();
    EXPECT_TRUE(autoEv.IsSet());
    // The first IsSet takes the auto-reset signal, so both the second IsSet and the timed Wait
    // find it unset.
    EXPECT_FALSE(autoEv.IsSet());
    EXPECT_FALSE(autoEv.Wait(10));
}

TEST(Event, WaitForObjectsReportsLowestSignalledAndQueue) {
    Event a(false, false), b(false, false);
    MessageQueue q;
    Waitable* objs[] = {&a, &b, &q};
    EXPECT_EQ(WaitForObjects(objs, 3, 0), kWaitTimeout);
    b.Set();
    // The wait takes b's auto-reset signal; if it did not, the next wait would answer index 1 and
    // not the queue at index 2.
    EXPECT_EQ(WaitForObjects(objs, 3, 0), kWaitObject0 + 1);
    q.Post({0x8000, 0, 0});
    EXPECT_EQ(WaitForObjects(objs, 3, 100), kWaitObject0 + 2);
}

TEST(Event, CrossThreadWake) {
    Event ev(false, false);
    std::atomic<bool> woke{false};
    std::thread th([&] {
        ev.Wait();
        woke = true;
    });
    // Gives the thread time to block before Set, though a signal set earlier would still be there
    // for its Wait.
    SleepMs(10);
    ev.Set();
    th.join();
    EXPECT_TRUE(woke);
}

TEST(Locks, RecursiveReentry) {
    CriticalSection cs;
    Mutex m;
    {
        // Both kinds of lock are recursive, so a second lock on the same thread must not deadlock;
        // all four unlock at the block's end, so the other thread can then take them.
        CriticalSectionLock a(cs);
        CriticalSectionLock b(cs);
        MutexLock c(m);
        MutexLock d(m);
    }
    std::atomic<bool> got{false};
    std::thread th([&] {
        CriticalSectionLock a(cs);
        MutexLock c(m);
        got = true;
    });
    th.join();
    EXPECT_TRUE(got);
}

}  // namespace
