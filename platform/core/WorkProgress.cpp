#include "platform/core/WorkProgress.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct Progress {
    std::mutex lock;
    ProgressBook book{ProgressClock::now()};
};

Progress& P() {
    static Progress* progress = new Progress;  // outlives every thread, exit handlers included
    return *progress;
}

std::atomic<void (*)()> g_endingListener{nullptr};

// Milliseconds each step of the end is made longer by, in a test of the
// time limit (0: none).
long SlowerEndSteps() {
    static const long slower = [] {
        const char* v = std::getenv("MERIDALUNE_TEST_SLOW_END_STEPS");
        return v ? std::max(0L, std::strtol(v, nullptr, 10)) : 0L;
    }();
    return slower;
}

// Whether file operations of the end's work are progress: always, but in
// that test, which looks at the steps' own marks (a step's file operations
// would stand in for a mark missing next to them).
bool FileOperationsCount() {
    static const bool count = SlowerEndSteps() == 0;
    return count;
}

// The EndWork scopes open on this thread.
thread_local int t_endWork = 0;

}  // namespace

void ProgressBook::Note(ProgressClock::time_point at) { m_last = std::max(m_last, at); }

void ProgressBook::Begin(Operation* operation, ProgressClock::time_point at) {
    operation->start = at;
    operation->prev = nullptr;
    operation->next = m_running;
    if (m_running) m_running->prev = operation;
    m_running = operation;
}

void ProgressBook::End(Operation* operation, ProgressClock::time_point at) {
    if (operation->prev)
        operation->prev->next = operation->next;
    else
        m_running = operation->next;
    if (operation->next) operation->next->prev = operation->prev;
    Note(at);
}

ProgressClock::time_point ProgressBook::Last(ProgressClock::time_point now) const {
    ProgressClock::time_point last = m_last;
    // The newest operation under way counts longest; the list is newest first.
    if (m_running) last = std::max(last, std::min(now, m_running->start + kLongestFileOperation));
    return last;
}

ProgressClock::duration ProgressBook::Oldest(ProgressClock::time_point now) const {
    const Operation* oldest = m_running;
    while (oldest && oldest->next) oldest = oldest->next;
    return oldest ? now - oldest->start : ProgressClock::duration::zero();
}

void NoteProgress() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    p.book.Note(ProgressClock::now());
}

EndWork::EndWork() { ++t_endWork; }

EndWork::~EndWork() { --t_endWork; }

FileOperation::FileOperation() : m_counted(t_endWork > 0 && FileOperationsCount()) {
    if (!m_counted) return;
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    p.book.Begin(&m_operation, ProgressClock::now());
}

FileOperation::~FileOperation() {
    if (!m_counted) return;
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    p.book.End(&m_operation, ProgressClock::now());
}

ProgressClock::time_point LastProgress() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    return p.book.Last(ProgressClock::now());
}

ProgressClock::duration OldestFileOperation() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    return p.book.Oldest(ProgressClock::now());
}

void NoteProgramEnding() {
    if (void (*listener)() = g_endingListener.load()) listener();
}

void SetProgramEndingListener(void (*listener)()) { g_endingListener = listener; }

void EndStepBegins() {
    if (const long slower = SlowerEndSteps(); slower > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slower));
}
