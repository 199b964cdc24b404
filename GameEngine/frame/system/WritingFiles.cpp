#include "GameEngine/frame/system/WritingFiles.h"

#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct Writes {
    std::mutex lock;
    int going = 0;              // writes going on now
    Clock::time_point since;    // when the first of them began
    Clock::duration before{};   // time spent in the writes that ended
};

Writes& W() {
    static Writes* writes = new Writes;  // outlives every thread, exit handlers included
    return *writes;
}

}  // namespace

FileWriteSpan::FileWriteSpan() {
    Writes& w = W();
    std::lock_guard<std::mutex> g(w.lock);
    if (w.going++ == 0) w.since = Clock::now();
}

FileWriteSpan::~FileWriteSpan() {
    Writes& w = W();
    std::lock_guard<std::mutex> g(w.lock);
    if (--w.going == 0) w.before += Clock::now() - w.since;
}

Clock::duration TimeSpentWritingFiles() {
    Writes& w = W();
    std::lock_guard<std::mutex> g(w.lock);
    return w.before + (w.going > 0 ? Clock::now() - w.since : Clock::duration::zero());
}
