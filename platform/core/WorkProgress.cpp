#include "platform/core/WorkProgress.h"

#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// A write that takes longer than this is held up, not slow.
constexpr std::chrono::seconds kLongestWrite{60};

struct Progress {
    std::mutex lock;
    Clock::time_point last = Clock::now();
    int writing = 0;  // file writes going on now (the last began at `last`, or later ones ended then)
};

Progress& P() {
    static Progress* progress = new Progress;  // outlives every thread, exit handlers included
    return *progress;
}

}  // namespace

void NoteProgress() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    p.last = Clock::now();
}

FileWriteSpan::FileWriteSpan() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    ++p.writing;
    p.last = Clock::now();
}

FileWriteSpan::~FileWriteSpan() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    --p.writing;
    p.last = Clock::now();
}

Clock::duration TimeWithoutProgress() {
    Progress& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    const Clock::duration since = Clock::now() - p.last;
    if (p.writing == 0) return since;
    return since > kLongestWrite ? since - kLongestWrite : Clock::duration::zero();
}
