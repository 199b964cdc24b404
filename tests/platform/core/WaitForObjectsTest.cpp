// Waits on several events and a message queue while other threads set them and
// post to it: every signal is taken exactly once, none is lost, and a wait that
// finds several objects signalled answers the lowest one as one picture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/Sync.h"

namespace {

// Long enough never to run out on a busy machine; a wait that does has missed
// a wake-up, and the test fails instead of hanging.
constexpr uint32_t kLostWakeUpMs = 20000;

TEST(WaitForObjects, EverySignalAndMessageIsTakenExactlyOnceByWaitersOnAllOfThem) {
    constexpr int kEvents = 3, kRounds = 1500, kMessages = 3000, kWaiters = 3;
    constexpr uint32_t kMsgWork = 0x8001, kMsgDone = 0x8002;
    std::vector<std::unique_ptr<Event>> events, acks;
    for (int i = 0; i < kEvents; ++i) {
        events.push_back(std::make_unique<Event>(false, false));
        acks.push_back(std::make_unique<Event>(false, false));
    }
    MessageQueue queue;
    Waitable* objs[kEvents + 1] = {events[0].get(), events[1].get(), events[2].get(), &queue};

    std::atomic<int> taken[kEvents] = {};
    std::atomic<int> messages{0}, lost{0};
    auto waiter = [&] {
        for (;;) {
            const uint32_t r = WaitForObjects(objs, kEvents + 1, kLostWakeUpMs);
            if (r == kWaitTimeout || r == kWaitFailed) {
                ++lost;
                return;
            }
            const uint32_t i = r - kWaitObject0;
            if (i < kEvents) {
                ++taken[i];
                acks[i]->Set();
                continue;
            }
            // Another waiter may have emptied the queue since it was seen.
            ThreadMsg msg;
            if (!queue.Peek(&msg)) continue;
            if (msg.message == kMsgDone) return;
            ++messages;
        }
    };
    // Each setter sets its event again only once the last signal was taken.
    auto setter = [&](int i) {
        for (int round = 0; round < kRounds; ++round) {
            events[size_t(i)]->Set();
            if (!acks[size_t(i)]->Wait(kLostWakeUpMs)) {
                ++lost;
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWaiters; ++w) threads.emplace_back(waiter);
    std::vector<std::thread> setters;
    for (int i = 0; i < kEvents; ++i) setters.emplace_back(setter, i);
    std::thread poster([&] {
        for (int m = 0; m < kMessages; ++m) queue.Post({kMsgWork, 0, 0});
    });
    for (auto& t : setters) t.join();
    poster.join();
    for (int w = 0; w < kWaiters; ++w) queue.Post({kMsgDone, 0, 0});
    for (auto& t : threads) t.join();

    EXPECT_EQ(lost.load(), 0);
    for (int i = 0; i < kEvents; ++i) EXPECT_EQ(taken[i].load(), kRounds) << "event " << i;
    EXPECT_EQ(messages.load(), kMessages);
    EXPECT_EQ(queue.Size(), 0u);
}

// One thread sets `first` and then `second`. A waiter on both that finds the
// second must also find the first, which was set before it and is taken by
// nobody else: the lowest signalled index, 0, is the answer every time. The
// waiter polls (as the program's IsSet calls do) so that its looks overlap the
// setting as often as possible; a look that saw the objects one at a time
// would now and then find the first not yet set and the second already set.
TEST(WaitForObjects, AnObjectSetBeforeAnotherIsNeverPassedOver) {
    constexpr int kRounds = 5000;
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual-reset" : "auto-reset");
        Event first(manual, false), never(manual, false), second(manual, false), next(false, false);
        Waitable* objs[] = {&first, &never, &second};
        std::atomic<int> wrong{0};
        std::thread waiter([&] {
            for (int r = 0; r < kRounds; ++r) {
                uint32_t got;
                while ((got = WaitForObjects(objs, 3, 0)) == kWaitTimeout) {
                }
                wrong += got != kWaitObject0;
                // Take both before the next round.
                if (manual) {
                    while (!second.IsSet()) {
                    }
                    first.Reset();
                    second.Reset();
                } else {
                    while (!(got == kWaitObject0 + 2 || second.IsSet())) {
                    }
                }
                next.Set();
            }
        });
        for (int r = 0; r < kRounds; ++r) {
            first.Set();
            second.Set();
            next.Wait();
        }
        waiter.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

}  // namespace
