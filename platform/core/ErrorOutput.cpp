#include "platform/core/ErrorOutput.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sent to the writer to cut a write under way short; its handler does
// nothing, and is installed without SA_RESTART, so the write returns.
int StopSignal() { return SIGRTMIN + 4; }

void Interrupted(int) {}

void InstallStopHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = &Interrupted;
        sigemptyset(&action.sa_mask);
        return sigaction(StopSignal(), &action, nullptr) == 0;
    }();
    (void)installed;
}

// How often a stop is sent again until the writer is out of its write: the
// signal may come just before the write, which then waits as before.
constexpr milliseconds kStopEvery{5};
// How long the writer waits for room on a description that someone else
// made not to wait, before it looks again whether it is to stop.
constexpr int kRoomWaitMs = 50;
// How long the writer, stopped, waits for the reader to take its last line:
// the line feed that ends a line the finish cut short, and the line telling
// of the lines left out.
constexpr int kLastLineWaitMs = 100;
// The least time the finish gives the writer to end.
constexpr milliseconds kLeastEndWait{100};

// Core::flags.
constexpr unsigned kWriting = 1;   // the writer is in a write to the descriptor
constexpr unsigned kHeld = 2;      // the writer writes nothing more to it (a crash, a checker's report)
constexpr unsigned kFlushing = 4;  // lines are written straight out at a crash

// Core::marks, at the last byte of each line.
constexpr unsigned char kLineEnd = 1;
constexpr unsigned char kKeptLine = 2;   // kept elsewhere already
constexpr unsigned char kToldLine = 4;  // a line telling of lines left out

// Room for the line telling of lines left out, with a line feed before it.
constexpr size_t kLeftOutBytes = 192;

// Appends text to a line being made, as far as it goes. Async-signal-safe.
void Append(char* out, size_t size, size_t* used, const char* text) {
    while (*text && *used < size) out[(*used)++] = *text++;
}
void AppendCount(char* out, size_t size, size_t* used, uint64_t value) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n > 0 && *used < size) out[(*used)++] = digits[--n];
}

// Makes in `out` (kLeftOutBytes) the line telling of the lines left out
// before it, `kept` of which are kept (in the error log); returns its length.
// Async-signal-safe.
size_t FormatLeftOut(char* out, uint64_t dropped, uint64_t kept) {
    const bool one = dropped == 1;
    size_t used = 0;
    Append(out, kLeftOutBytes, &used, "meridalune: ");
    AppendCount(out, kLeftOutBytes, &used, dropped);
    Append(out, kLeftOutBytes, &used, one ? " line was" : " lines were");
    Append(out, kLeftOutBytes, &used, " left out here (the error output was full)");
    if (kept >= dropped) {
        Append(out, kLeftOutBytes, &used, one ? "; it is in the error log" : "; they are in the error log");
    } else if (kept > 0) {
        Append(out, kLeftOutBytes, &used, "; ");
        AppendCount(out, kLeftOutBytes, &used, kept);
        Append(out, kLeftOutBytes, &used, " of them are in the error log, the others are lost");
    } else {
        Append(out, kLeftOutBytes, &used, one ? "; it is lost" : "; they are lost");
    }
    Append(out, kLeftOutBytes, &used, "\n");
    return used;
}

std::string LeftOutLine(uint64_t dropped, uint64_t kept) {
    char line[kLeftOutBytes];
    return std::string(line, FormatLeftOut(line, dropped, kept));
}

// What a signal handler may call: the thread's id, the monotonic clock in
// milliseconds, a short sleep.
pid_t ThreadId() { return pid_t(syscall(SYS_gettid)); }

int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(long ms) {
    const timespec t{0, ms * 1000000};
    nanosleep(&t, nullptr);
}

enum class Phase {
    Straight,  // no writer yet: lines are written at once
    Buffered,  // the writer writes them
    Gone,      // the output failed: the writer hands them to the keeper
    Finished,  // the writer was stopped: lines go to the keeper
};

}  // namespace

// The output's state, shared by the output and its writer's thread: a writer
// the finish had to leave to itself outlives the output.
//
// The lines not yet written are bytes in a ring, counted from the start:
// those before `done` are written (or handed over), those up to `end` are
// put in. The ring and these two counts are all a crash needs to write the
// lines out, without a lock; `lines` marks where each line lies, for the
// writer and the keeper. Beside the ring, `marks` has a byte for each of its
// bytes, which at the last byte of a line says what the line is, and `told`
// the counts of each line telling of others: so a crash can tell of the lines
// it could not write, without a lock either.
struct ErrorOutput::Core {
    struct Line {
        uint64_t from, to;
        bool kept;
        bool told;  // a line telling of lines left out
        uint64_t toldDropped, toldKept;  // what it tells of
    };
    // A line telling of others, by where it ends.
    struct Told {
        std::atomic<uint64_t> to{0};
        uint64_t dropped = 0, kept = 0;
    };

    Core(int fd, size_t capacity)
        : fd(fd),
          capacity(capacity),
          ring(new char[capacity]),
          marks(new unsigned char[capacity]()),
          toldSlots(capacity / kLeastToldBytes + 1),
          told(new Told[toldSlots]) {}

    const int fd;
    const size_t capacity;
    const std::unique_ptr<char[]> ring;
    const std::unique_ptr<unsigned char[]> marks;
    // Every line telling of others is longer than this, so the ring never
    // holds more of them than there are slots.
    static constexpr size_t kLeastToldBytes = 64;
    const size_t toldSlots;
    const std::unique_ptr<Told[]> told;
    uint64_t toldPut = 0;  // lines telling of others put in, under `lock`
    std::atomic<uint64_t> end{0};
    std::atomic<uint64_t> done{0};
    std::atomic<unsigned> flags{0};
    std::atomic<Phase> phase{Phase::Straight};
    std::atomic<pid_t> writerTid{0};
    std::atomic<bool> stopNow{false};  // `stopping`, read by the writer between writes
    std::atomic<ErrorLineKeeper> keeper{nullptr};
    std::atomic<KeptLinesHeld> held{nullptr};

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Line> lines;  // those not yet done with, in order
    bool stopping = false;
    bool writerOut = false;
    bool finishing = false;                   // a finish is under way
    // Lines left out since the last line telling of them, and how many of
    // those are kept: changed under `lock`, taken at a crash without it.
    std::atomic<uint64_t> dropped{0}, droppedKept{0};
    // The bytes the reader has taken, and how many it had taken as the
    // finish began: the writer, stopped, waits for the reader to take its
    // last line only where the reader took some meanwhile, or all.
    std::atomic<uint64_t> taken{0};
    uint64_t takenAtFinish = 0;
    bool allWrittenAtStop = false;
    int64_t lastLineBy = 0;  // the moment the finish ends, less a margin (monotonic ms)
    std::thread writer;
    pthread_t writerHandle{};
    std::mutex straight;  // lines written straight do not interleave

    void CopyIn(uint64_t at, const char* p, size_t n) {
        const size_t off = size_t(at % capacity), first = std::min(n, capacity - off);
        std::memcpy(ring.get() + off, p, first);
        std::memcpy(ring.get(), p + first, n - first);
    }
    void CopyOut(uint64_t at, char* p, size_t n) const {
        const size_t off = size_t(at % capacity), first = std::min(n, capacity - off);
        std::memcpy(p, ring.get() + off, first);
        std::memcpy(p + first, ring.get(), n - first);
    }
    std::string Text(const Line& l) const {
        std::string text(size_t(l.to - l.from), '\0');
        CopyOut(l.from, text.data(), text.size());
        return text;
    }
    size_t Used() const { return size_t(end.load() - done.load()); }

    bool Keep(const std::string& line) {
        const ErrorLineKeeper k = keeper;
        return k && k(line);
    }

    // Under `lock`, all of these.
    void PutLocked(const std::string& text, bool kept, bool isTold = false, uint64_t toldDropped = 0,
                   uint64_t toldKept = 0) {
        const uint64_t at = end.load(std::memory_order_relaxed), to = at + text.size();
        CopyIn(at, text.data(), text.size());
        for (uint64_t p = at; p + 1 < to; ++p) marks[p % capacity] = 0;
        marks[(to - 1) % capacity] = kLineEnd | (kept ? kKeptLine : 0) | (isTold ? kToldLine : 0);
        if (isTold) {
            Told& slot = told[toldPut++ % toldSlots];
            slot.dropped = toldDropped;
            slot.kept = toldKept;
            slot.to.store(to, std::memory_order_relaxed);
        }
        lines.push_back({at, to, kept, isTold, toldDropped, toldKept});
        end.store(to, std::memory_order_release);
    }
    std::string ToldLocked() const {
        if (dropped == 0 || phase != Phase::Buffered) return {};
        return LeftOutLine(dropped, StillKept() ? droppedKept.load() : 0);
    }
    // Whether the lines the keeper kept are kept still (a log that turned
    // out to be off has dropped them).
    bool StillKept() const {
        const KeptLinesHeld stillKept = held;
        return !stillKept || stillKept();
    }
    // Puts in a line that fits, after the line telling of those left out.
    bool AppendLocked(const std::string& text, bool kept) {
        const std::string toldLine = ToldLocked();
        if (Used() + toldLine.size() + text.size() > capacity) return false;
        if (!toldLine.empty()) {
            // About this output alone; what it tells of goes with it, until
            // it is written.
            PutLocked(toldLine, true, true, dropped, droppedKept);
            dropped = droppedKept = 0;
        }
        PutLocked(text, kept);
        return true;
    }
    void DropDoneLocked() {
        while (!lines.empty() && lines.front().to <= done.load()) lines.pop_front();
    }
    // Where a write from `from` ends: whole lines, at most PIPE_BUF bytes
    // together where they allow (a longer line goes alone). A pipe takes such
    // a write whole or not at all, so no other writer's bytes come inside it.
    uint64_t ChunkEndLocked(uint64_t from) const {
        uint64_t to = from;
        for (const Line& l : lines) {
            if (l.to <= from) continue;
            if (to > from && l.to - from > PIPE_BUF) break;
            to = l.to;
            if (to - from >= PIPE_BUF) break;
        }
        return to;
    }
    // Hands every line not yet done with to the keeper (but those kept
    // already), lines put in meanwhile too; lets go of the lock while the
    // keeper works. Adds to `dropped` and `droppedKept` the lines handed over;
    // a line telling of others is not one, but what it tells of is added
    // (the reader was not told).
    void HandOverLocked(std::unique_lock<std::mutex>& l) {
        for (;;) {
            const uint64_t from = done.load(), to = end.load();
            if (from >= to) return;
            std::vector<std::string> keep;
            uint64_t handed = 0, keptAlready = 0;
            for (const Line& line : lines) {
                if (line.from >= to) break;
                if (line.to <= from) continue;
                if (line.told) {
                    handed += line.toldDropped;
                    keptAlready += line.toldKept;
                    continue;
                }
                ++handed;
                if (line.kept)
                    ++keptAlready;
                else
                    keep.push_back(Text(line));
            }
            l.unlock();
            uint64_t kept = keptAlready;
            for (const std::string& line : keep) kept += Keep(line) ? 1 : 0;
            l.lock();
            dropped += handed;
            droppedKept += kept;
            done.store(to);
            DropDoneLocked();
            changed.notify_all();
        }
    }

    void Run();
    void WriteStraight(const std::string& bytes, ErrorLineWait wait);
    // Writes `n` bytes where the descriptor takes them by `until` (it is
    // tried once at least); whether all were written. The writer's, or (with
    // `atCrash`) the crashing thread's. Async-signal-safe.
    bool WriteBy(const char* p, size_t n, int64_t until, bool atCrash = false);
    // Waits until the writer is out of its write, letting it end the write
    // on its own for the first half of the time (unless `cutAtOnce`), then
    // cutting it short. Async-signal-safe.
    void WaitOutOfWrite(int64_t until, bool cutAtOnce = false) const;
    // Writes what is put in from `done` on straight to the descriptor, until
    // `until`. Async-signal-safe.
    void WriteOut(int64_t until);
    // At a crash, once the lines are written out as far as they could be:
    // the lines left are given up, and the reader is told of them and of the
    // lines left out before, by `until`. Async-signal-safe.
    void TellAtCrash(int64_t until);
};

void ErrorOutput::Core::Run() {
    pthread_setname_np(pthread_self(), "error output");
    writerTid = ThreadId();
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, StopSignal());
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    std::string chunk;
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
        changed.wait(l, [&] {
            return stopping ||
                   (done.load() < end.load() && (phase == Phase::Gone || !(flags.load() & kHeld)));
        });
        if (stopping) break;
        if (phase == Phase::Gone) {
            HandOverLocked(l);
            continue;
        }
        const uint64_t from = done.load();
        chunk.resize(size_t(ChunkEndLocked(from) - from));
        CopyOut(from, chunk.data(), chunk.size());
        if (flags.fetch_or(kWriting) & kHeld) {
            flags.fetch_and(~kWriting);
            continue;
        }
        l.unlock();
        // The launcher's description, as it is: a write waits as long as
        // the reader does, holding this thread alone.
        size_t written = 0;
        bool failed = false;
        while (written < chunk.size() && !stopNow && !(flags.load() & kHeld)) {
            const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
            if (n > 0) {
                written += size_t(n);
                taken.fetch_add(uint64_t(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Someone else made the description not to wait.
                pollfd room{fd, POLLOUT, 0};
                poll(&room, 1, kRoomWaitMs);
            } else {
                failed = true;  // the reader has gone, or the output failed
                break;
            }
        }
        // A crash writes on from here: `done` is in place before the writer
        // is out of its write.
        done.store(from + written);
        flags.fetch_and(~kWriting);
        l.lock();
        DropDoneLocked();
        if (failed) phase = Phase::Gone;
        changed.notify_all();
    }
    // Stopped: the lines left go to the keeper, and what is written last
    // ends a line cut short (after the lines, there is no other to end it)
    // and tells of the lines left out that no line after them told of. A
    // reader that took some of the lines as the finish waited, or all of
    // them, is waited for to take it until the finish ends; one that took
    // nothing, only a moment.
    const bool writing = phase == Phase::Buffered && !(flags.load() & kHeld);
    const bool cut = writing && !lines.empty() && done.load() > lines.front().from;
    const bool reading = allWrittenAtStop || taken.load() != takenAtFinish;
    const int64_t lastBy = reading ? lastLineBy : std::min(lastLineBy, NowMs() + kLastLineWaitMs);
    HandOverLocked(l);
    std::string last = cut ? "\n" : "";
    if (writing) last += ToldLocked();
    dropped = droppedKept = 0;
    l.unlock();
    if (!last.empty()) WriteBy(last.data(), last.size(), lastBy);
    l.lock();
    phase = Phase::Finished;
    writerOut = true;
    changed.notify_all();
}

bool ErrorOutput::Core::WriteBy(const char* p, size_t n, int64_t until, bool atCrash) {
    size_t put = 0;
    for (bool first = true; put < n; first = false) {
        const int64_t left = until - NowMs();
        if (left <= 0 && !first) break;
        pollfd room{fd, POLLOUT, 0};
        const int ready = poll(&room, 1, int(std::max<int64_t>(left, 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(room.revents & POLLOUT)) {
            if (ready == 0 && left > 0) continue;
            break;
        }
        // The writer's write that waits (the reader takes less than poll
        // said) is cut short by the finish; a checker's report or a crash
        // holds it. At a crash the write ends with the process.
        if (!atCrash && (flags.fetch_or(kWriting) & kHeld)) {
            flags.fetch_and(~kWriting);
            break;
        }
        const ssize_t w = ::write(fd, p + put, n - put);
        if (!atCrash) flags.fetch_and(~kWriting);
        if (w > 0)
            put += size_t(w);
        else if (w < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
    }
    return put == n;
}

void ErrorOutput::Core::WriteStraight(const std::string& bytes, ErrorLineWait wait) {
    std::unique_lock<std::mutex> g(straight, std::defer_lock);
    if (wait == ErrorLineWait::Never) {
        // Only what the descriptor takes at once, in one write.
        pollfd room{fd, POLLOUT, 0};
        if (!g.try_lock() || poll(&room, 1, 0) <= 0 || !(room.revents & POLLOUT)) return;
        (void)!::write(fd, bytes.data(), std::min<size_t>(bytes.size(), PIPE_BUF));
        return;
    }
    g.lock();
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n > 0)
            put += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

void ErrorOutput::Core::WaitOutOfWrite(int64_t until, bool cutAtOnce) const {
    const int64_t cutFrom = cutAtOnce ? NowMs() : NowMs() + (until - NowMs()) / 2;
    while ((flags.load() & kWriting) && NowMs() < until) {
        if (NowMs() >= cutFrom) pthread_kill(writerHandle, StopSignal());
        SleepMs(1);
    }
}

void ErrorOutput::Core::WriteOut(int64_t until) {
    char piece[PIPE_BUF];
    uint64_t from = done.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t to = end.load(std::memory_order_acquire);
        if (from >= to) break;
        size_t n = size_t(std::min<uint64_t>(to - from, sizeof piece));
        CopyOut(from, piece, n);
        if (n < to - from) {
            // Whole lines together, where they allow.
            size_t whole = n;
            while (whole > 0 && piece[whole - 1] != '\n') --whole;
            if (whole > 0) n = whole;
        }
        size_t put = 0;
        while (put < n) {
            const int64_t left = until - NowMs();
            pollfd room{fd, POLLOUT, 0};
            const int ready = left > 0 ? poll(&room, 1, int(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || !(room.revents & POLLOUT)) break;
            const ssize_t w = ::write(fd, piece + put, n - put);
            if (w > 0)
                put += size_t(w);
            else if (w < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            else
                break;
        }
        from += put;
        done.store(from);
        if (put < n) break;
    }
}

void ErrorOutput::Core::TellAtCrash(int64_t until) {
    const uint64_t from = done.load(std::memory_order_acquire), to = end.load(std::memory_order_acquire);
    uint64_t lost = dropped.exchange(0), kept = droppedKept.exchange(0);
    // A line partly written is one of those left.
    const bool cut = from > 0 && from < to && !(marks[(from - 1) % capacity] & kLineEnd);
    for (uint64_t p = from; p < to; ++p) {
        const unsigned char mark = marks[p % capacity];
        if (!(mark & kLineEnd)) continue;
        if (mark & kToldLine) {
            for (size_t i = 0; i < toldSlots; ++i) {
                if (told[i].to.load(std::memory_order_relaxed) != p + 1) continue;
                lost += told[i].dropped;
                kept += told[i].kept;
                break;
            }
        } else {
            ++lost;
            if (mark & kKeptLine) ++kept;
        }
    }
    // Told of here, those left are never written after this line.
    done.store(to);
    if (lost == 0) return;
    if (!StillKept()) kept = 0;
    char line[kLeftOutBytes + 1];
    size_t n = 0;
    if (cut) line[n++] = '\n';
    n += FormatLeftOut(line + n, lost, kept);
    WriteBy(line, n, until, true);
}

ErrorOutput::ErrorOutput(int fd, size_t capacity) : m_core(std::make_shared<Core>(fd, capacity)) {}

ErrorOutput::~ErrorOutput() { Finish(milliseconds(0)); }

void ErrorOutput::SetKeeper(ErrorLineKeeper keeper, KeptLinesHeld held) {
    m_core->keeper = keeper;
    m_core->held = held;
}

bool ErrorOutput::Start() {
    Core& c = *m_core;
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.phase != Phase::Straight) return false;
    InstallStopHandler();
    // The writer takes no signal but its own: every other one goes to the
    // threads that wait for it.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    bool started = true;
    try {
        c.writer = std::thread([core = m_core] { core->Run(); });
    } catch (...) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (!started) return false;
    c.writerHandle = c.writer.native_handle();
    c.phase = Phase::Buffered;
    return true;
}

void ErrorOutput::Write(std::string_view line, bool kept, ErrorLineWait wait) {
    Core& c = *m_core;
    std::string text(line);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    std::unique_lock<std::mutex> lock(c.lock);
    switch (c.phase.load()) {
        case Phase::Straight:
            lock.unlock();
            c.WriteStraight(text, wait);
            return;
        case Phase::Buffered:
        case Phase::Gone:
            if (c.AppendLocked(text, kept)) {
                lock.unlock();
                c.changed.notify_all();
                return;
            }
            // No room: the line is left out whole, and told of later.
            ++c.dropped;
            if (kept) {
                ++c.droppedKept;
                return;
            }
            if (wait == ErrorLineWait::Never) return;
            lock.unlock();
            if (c.Keep(text)) {
                lock.lock();
                if (c.droppedKept < c.dropped) ++c.droppedKept;
            }
            return;
        case Phase::Finished:
            lock.unlock();
            if (!kept && wait == ErrorLineWait::May) c.Keep(text);
            return;
    }
}

void ErrorOutput::Finish(milliseconds bound) {
    Core& c = *m_core;
    const Clock::time_point until = Clock::now() + bound;
    const milliseconds endWait = std::max(bound, kLeastEndWait);
    std::unique_lock<std::mutex> lock(c.lock);
    if (c.phase == Phase::Straight || c.phase == Phase::Finished) return;
    if (c.finishing) {
        // Another finish under way ends the output; this one does not wait
        // for it longer than its own bounds.
        c.changed.wait_until(lock, until + endWait, [&] { return c.phase == Phase::Finished; });
        return;
    }
    c.finishing = true;
    c.takenAtFinish = c.taken.load();
    c.changed.wait_until(lock, until, [&] {
        return c.done.load() >= c.end.load() || (c.phase != Phase::Buffered && c.phase != Phase::Gone);
    });
    c.allWrittenAtStop = c.done.load() >= c.end.load();
    // The writer ends its write (cut short), the line it cut, and hands the
    // lines left to the keeper; one held up in a write the stop does not end
    // (a disk that stopped answering), or in the keeper, is left to itself.
    // Its last line is written by the time the finish ends, less a moment
    // for the writer to end.
    const Clock::time_point endBy = Clock::now() + endWait;
    c.lastLineBy = NowMs() + endWait.count() - std::min<int64_t>(endWait.count() / 10, 50);
    c.stopping = true;
    c.stopNow = true;
    c.changed.notify_all();
    while (!c.writerOut && Clock::now() < endBy) {
        if (c.flags.load() & kWriting) pthread_kill(c.writerHandle, StopSignal());
        c.changed.wait_until(lock, std::min(Clock::now() + kStopEvery, endBy));
    }
    const bool out = c.writerOut;
    if (!out) c.phase = Phase::Finished;
    lock.unlock();
    c.changed.notify_all();
    if (out)
        c.writer.join();
    else
        c.writer.detach();
}

bool ErrorOutput::WriterRunning() const {
    std::lock_guard<std::mutex> lock(m_core->lock);
    return m_core->phase == Phase::Buffered || m_core->phase == Phase::Gone;
}

void ErrorOutput::FlushAtCrash(milliseconds bound) {
    Core& c = *m_core;
    const int64_t until = NowMs() + bound.count();
    const Phase phase = c.phase.load();
    if (phase == Phase::Straight || phase == Phase::Finished) return;
    c.flags.fetch_or(kHeld);
    const bool onWriter = c.writerTid.load() == ThreadId();
    if (!onWriter) c.WaitOutOfWrite(until);
    if (c.phase.load() == Phase::Gone) {
        // The writer hands the lines to the keeper, as before.
        while (!onWriter && c.done.load() < c.end.load() && NowMs() < until) SleepMs(1);
        return;
    }
    if (c.flags.fetch_or(kFlushing) & kFlushing) return;  // another crashing thread writes them
    // The last quarter of the bound is for the line telling of the lines
    // that could not be written by then.
    c.WriteOut(until - bound.count() / 4);
    c.TellAtCrash(until);
    c.flags.fetch_and(~kFlushing);
}

void ErrorOutput::HoldForReport() {
    Core& c = *m_core;
    if (c.phase.load() != Phase::Buffered) return;
    c.flags.fetch_or(kHeld);
    // The report has begun: a write still waiting for the reader would come
    // inside it, and is cut short (on a pipe it has written nothing yet).
    if (c.writerTid.load() != ThreadId()) c.WaitOutOfWrite(NowMs() + kErrorOutputFinish.count(), true);
}

ErrorOutput& ProgramErrorOutput() {
    // Never destroyed: exit handlers and the threads still running then write
    // lines too.
    static ErrorOutput* output = new ErrorOutput(STDERR_FILENO);
    return *output;
}

void WriteErrorLine(std::string_view line, bool keptInLog, ErrorLineWait wait) {
    ProgramErrorOutput().Write(line, keptInLog, wait);
}

void WriteErrorLinef(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (size < 0) {
        va_end(again);
        return;
    }
    if (size_t(size) < sizeof small) {
        va_end(again);
        ProgramErrorOutput().Write(std::string_view(small, size_t(size)));
        return;
    }
    std::string text(size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(size_t(size));
    ProgramErrorOutput().Write(text);
}

void SetErrorLineKeeper(ErrorLineKeeper keeper, KeptLinesHeld held) { ProgramErrorOutput().SetKeeper(keeper, held); }

bool StartErrorOutput() {
    // A reader gone fails the write (EPIPE) instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return ProgramErrorOutput().Start();
}

void FinishErrorOutput(milliseconds bound) { ProgramErrorOutput().Finish(bound); }

int ErrorOutputThreads() { return ProgramErrorOutput().WriterRunning() ? 1 : 0; }
