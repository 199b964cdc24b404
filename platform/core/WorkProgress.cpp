#include "platform/core/WorkProgress.h"

#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct Progress {
    std::mutex lock;
    Clock::time_point last = Clock::now();
    int writing = 0;  // file writes going on now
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
    return p.writing > 0 ? Clock::duration::zero() : Clock::now() - p.last;
}
