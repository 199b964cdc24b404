// The count of the process's threads the program's end checks: a thread that
// was just joined is not counted as left, one that runs on is.
#include "GameEngine/frame/app/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ProcessThreads, AJoinedThreadIsNotCountedAsLeftOneThatRunsIs) {
    const int before = CountProcessThreads();
    ASSERT_GT(before, 0);
    // The kernel lists a joined thread for a moment after its end, now and then.
    for (int i = 0; i < 2000; ++i) {
        std::thread([] {}).join();
        ASSERT_EQ(CountProcessThreadsSettled(before), before) << "after join " << i;
    }
    std::atomic<bool> end{false};
    std::thread runs([&] {
        while (!end) std::this_thread::yield();
    });
    EXPECT_EQ(CountProcessThreadsSettled(before), before + 1);
    end = true;
    runs.join();
}

}  // namespace
