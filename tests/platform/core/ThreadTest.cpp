#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/core/Thread.h"

namespace {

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
    EXPECT_FALSE(t.Start());
    for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(t.PostMessage(0x8000 + i));
    ASSERT_TRUE(t.PostMessage(kMsgQuit));
    ASSERT_TRUE(t.Join());
    ASSERT_EQ(t.seen.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(t.seen[i], 0x8000 + i);
    EXPECT_EQ(t.GetExitCode(), 7u);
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
    EXPECT_FALSE(t.Join(20));
    EXPECT_TRUE(t.IsStarted());
    ev.Set();
    EXPECT_TRUE(t.Join());
}

TEST(Event, ManualStaysSetAutoResetsAfterOneWait) {
    Event manual(true, false), autoEv(false, false);
    EXPECT_FALSE(manual.IsSet());
    manual.Set();
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(manual.IsSet());
    autoEv.Set();
    EXPECT_TRUE(autoEv.IsSet());
    EXPECT_FALSE(autoEv.IsSet());
    EXPECT_FALSE(autoEv.Wait(10));
}

TEST(Event, WaitForObjectsReportsLowestSignalledAndQueue) {
    Event a(false, false), b(false, false);
    MessageQueue q;
    Waitable* objs[] = {&a, &b, &q};
    EXPECT_EQ(WaitForObjects(objs, 3, 0), kWaitTimeout);
    b.Set();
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
    SleepMs(10);
    ev.Set();
    th.join();
    EXPECT_TRUE(woke);
}

TEST(Locks, RecursiveReentry) {
    CriticalSection cs;
    Mutex m;
    {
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
