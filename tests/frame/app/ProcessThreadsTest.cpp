// The check of the process's threads at the program's end: a thread that was
// just joined is not counted as left, one that runs on is, and the real
// program tells of it as it ends.
#include "GameEngine/frame/app/ProcessThreads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/frame/app/ProgramLaunch.h"

namespace {

namespace fs = std::filesystem;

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

TEST(ProcessThreads, TheEndTellsOfAThreadLeftRunningNotOfOneJustJoined) {
    ASSERT_EQ(CountProcessThreads(), 1) << "the test runs alone in its process";
    for (int i = 0; i < 2000; ++i) {
        std::thread([] {}).join();
        ASSERT_EQ(ThreadsLeftAtExit(), "") << "after join " << i;
    }
    std::atomic<bool> end{false};
    std::thread runs([&] {
        pthread_setname_np(pthread_self(), "left-running");
        while (!end) std::this_thread::yield();
    });
    std::string told;
    for (int i = 0; i < 100 && told.find("left-running") == std::string::npos; ++i) told = ThreadsLeftAtExit();
    EXPECT_EQ(told.rfind("meridalune: 1 threads still running at exit (", 0), 0u) << told;
    EXPECT_NE(told.find("left-running)\n"), std::string::npos) << told;
    end = true;
    runs.join();
}

// The real program, with a thread not its own that never ends (preloaded by
// hook/StrayThreadHook.cpp): its end, otherwise a normal one, tells of it.
TEST(ProcessThreads, TheProgramsEndTellsOfAThreadLeftRunning) {
    launch::GameFolder folder("stray-thread");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root();
    std::ofstream(root / "input.txt") << "wait 200\nquit\n";
    const pid_t pid = launch::Spawn(root,
                                    {"MERIDALUNE_INPUT=" + (root / "input.txt").string(),
                                     std::string("LD_PRELOAD=") + MERIDALUNE_STRAY_THREAD_HOOK,
                                     "MERIDALUNE_TEST_STRAY_THREAD=test-stray"},
                                    root / "stderr.txt");
    ASSERT_GT(pid, 0);
    const launch::Ended ended = launch::WaitEnd(pid, 60);
    const std::string err = launch::ReadAll(root / "stderr.txt");
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended) << "; " << err;
    EXPECT_NE(err.find("meridalune: 1 threads still running at exit ("), std::string::npos) << err;
    EXPECT_NE(err.find("test-stray"), std::string::npos) << err;
}

}  // namespace
