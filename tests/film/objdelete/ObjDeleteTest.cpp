/*
 * Tests objDelete, which releases reference-counted objects and deletes owned ones on a thread of
 * its own once started, and on the calling thread while stopped. Each test object notes its id and
 * thread in a shared Journal from its destructor, so the journal shows when, where and in what
 * order each object went. The tests check post order across both kinds of post, refusal of null,
 * Flush waiting for everything posted before it, Stop handling what is pending, restarting, and
 * posts from other threads racing a Stop or a Flush.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "common/InterfaceBase.h"

using namespace FILM;

namespace {

// Records, in order, which object was released or deleted and on which thread.
struct Journal {
    // Destructors run on the worker thread while the test thread reads the vectors, so every
    // access takes this lock.
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    void Note(int id) {
        std::lock_guard<std::mutex> g(lock);
        order.push_back(id);
        threads.push_back(std::this_thread::get_id());
    }
};

class Counted : public InterfaceBase<IFace> {
public:
    // Takes the reference that PostRelease's release gives back; the journal entry appears only
    // when that release destroys the object.
    Counted(Journal* j, int id) : m_j(j), m_id(id) { AddRef(); }
    ~Counted() override { m_j->Note(m_id); }

private:
    Journal* m_j;
    int m_id;
};

class Owned : public deletableObj {
public:
    Owned(Journal* j, int id) : m_j(j), m_id(id) {}
    ~Owned() override { m_j->Note(m_id); }

private:
    Journal* m_j;
    int m_id;
};

TEST(ObjDelete, ReleasesAndDeletesInOrderOnItsOwnThread) {
    Journal j;
    objDelete d;
    ASSERT_TRUE(d.Start());
    EXPECT_FALSE(d.Start());
    // Even ids go through PostRelease and odd ids through PostDelete, so the order check below
    // proves both kinds share one queue order.
    for (int i = 0; i < 50; ++i) {
        if (i % 2) EXPECT_TRUE(d.PostDelete(new Owned(&j, i)));
        else EXPECT_TRUE(d.PostRelease(new Counted(&j, i)));
    }
    d.Flush();  // every object posted before has gone when Flush returns
    {
        std::lock_guard<std::mutex> g(j.lock);
        ASSERT_EQ(j.order.size(), 50u);
        for (int i = 0; i < 50; ++i) {
            // Ids come back 0 to 49, exactly in post order.
            EXPECT_EQ(j.order[i], i);
            // Not one of the 50 went on the test thread.
            EXPECT_NE(j.threads[i], std::this_thread::get_id());
        }
    }
    // Null is refused by both posts and never queued.
    EXPECT_FALSE(d.PostRelease(nullptr));
    EXPECT_FALSE(d.PostDelete(nullptr));
    d.Flush();  // nothing pending: returns once the thread saw the flush
    d.Stop();
    d.Stop();  // the second stop does nothing
    EXPECT_FALSE(d.IsActive());
}

TEST(ObjDelete, WhileStoppedObjectsGoAtOnceOnTheCaller) {
    Journal j;
    objDelete d;
    d.Flush();  // returns at once
    EXPECT_TRUE(d.PostRelease(new Counted(&j, 1)));
    EXPECT_TRUE(d.PostDelete(new Owned(&j, 2)));
    ASSERT_EQ(j.order, (std::vector<int>{1, 2}));
    EXPECT_EQ(j.threads[0], std::this_thread::get_id());

    // A stopped thread can be started again.
    ASSERT_TRUE(d.Start());
    d.PostRelease(new Counted(&j, 3));
    d.Stop();  // handles what was posted before it
    EXPECT_EQ(j.order.size(), 3u);
}

// Three threads post 200 objects each while Stop runs after at least 100 posts. Posts landing
// after the Stop are handled at once on the caller, as the next test shows, so all 600 must reach
// the journal.
TEST(ObjDelete, PostsRacingAStopAreNeverLost) {
    Journal j;
    objDelete d;
    ASSERT_TRUE(d.Start());
    std::atomic<int> posted{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                d.PostRelease(new Counted(&j, t * 1000 + i));
                ++posted;
            }
        });
    }
    while (posted < 100) std::this_thread::yield();
    d.Stop();
    for (auto& p : posters) p.join();
    std::lock_guard<std::mutex> g(j.lock);
    EXPECT_EQ(j.order.size(), 600u);
}

// Four threads each post and flush 20 times at once; every one of the 80 objects must have gone by
// the final Stop.
TEST(ObjDelete, FlushFromSeveralThreads) {
    Journal j;
    objDelete d;
    ASSERT_TRUE(d.Start());
    std::vector<std::thread> flushers;
    for (int t = 0; t < 4; ++t) {
        flushers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                d.PostRelease(new Counted(&j, t));
                d.Flush();
            }
        });
    }
    for (auto& f : flushers) f.join();
    d.Stop();
    EXPECT_EQ(j.order.size(), 80u);
}

}  // namespace
