#include "platform/core/ErrorOutput.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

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

// How often a stop is sent again until the writer is out: the signal may
// come just before the write, which then waits as before.
constexpr std::chrono::milliseconds kStopEvery{5};
// How long the writer waits for room on a description that someone else
// made not to wait, before it looks again whether it is to stop.
constexpr int kRoomWaitMs = 50;

// The line telling of the lines left out before it, `kept` of which are kept.
std::string LeftOutLine(size_t dropped, size_t kept) {
    std::string line = "meridalune: " + std::to_string(dropped) + (dropped == 1 ? " line was" : " lines were") +
                       " left out here (the error output was full)";
    if (kept >= dropped)
        line += dropped == 1 ? "; it is in the error log" : "; they are in the error log";
    else if (kept > 0)
        line += "; " + std::to_string(kept) + " of them are in the error log";
    return line + "\n";
}

}  // namespace

ErrorOutput::ErrorOutput(int fd, size_t capacity) : m_fd(fd), m_capacity(capacity) {}

ErrorOutput::~ErrorOutput() { Finish(std::chrono::milliseconds(0)); }

void ErrorOutput::SetKeeper(ErrorLineKeeper keeper) { m_keeper = keeper; }

bool ErrorOutput::Start() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_phase != Phase::Straight) return false;
    InstallStopHandler();
    // The writer takes no signal but its own: every other one goes to the
    // threads that wait for it.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    bool started = true;
    try {
        m_writer = std::thread(&ErrorOutput::Run, this);
    } catch (...) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (!started) return false;
    m_writerHandle = m_writer.native_handle();
    m_phase = Phase::Buffered;
    return true;
}

void ErrorOutput::Write(std::string_view line, bool kept) {
    std::string text(line);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    {
        std::unique_lock<std::mutex> lock(m_lock);
        switch (m_phase) {
            case Phase::Straight: break;
            case Phase::Buffered:
                if (AppendLocked(text, kept)) {
                    lock.unlock();
                    m_changed.notify_all();
                    return;
                }
                // No room: the line is left out whole, and told of later.
                ++m_dropped;
                if (kept) {
                    ++m_droppedKept;
                    return;
                }
                lock.unlock();
                if (Keep(text)) {
                    lock.lock();
                    if (m_droppedKept < m_dropped) ++m_droppedKept;
                }
                return;
            case Phase::Gone:
            case Phase::Finished:
                lock.unlock();
                if (!kept) Keep(text);
                return;
        }
    }
    WriteStraight(text);
}

void ErrorOutput::Finish(std::chrono::milliseconds bound) {
    const Clock::time_point until = Clock::now() + bound;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_phase == Phase::Straight || m_phase == Phase::Finished) return;
    if (m_finishing) {
        // Another finish under way ends the output; this one does not wait
        // for it longer than its own bound.
        m_changed.wait_until(lock, until, [&] { return m_phase == Phase::Finished; });
        return;
    }
    m_finishing = true;
    m_changed.wait_until(lock, until, [&] { return m_lines.empty() || m_phase != Phase::Buffered; });
    m_stopping = true;
    m_stopNow = true;
    m_changed.notify_all();
    while (!m_writerOut) {
        pthread_kill(m_writerHandle, StopSignal());
        m_changed.wait_for(lock, kStopEvery);
    }
    HandOverLocked(lock, Phase::Finished);
    lock.unlock();
    m_changed.notify_all();
    m_writer.join();
}

bool ErrorOutput::WriterRunning() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_phase == Phase::Buffered || m_phase == Phase::Gone;
}

void ErrorOutput::Run() {
    pthread_setname_np(pthread_self(), "error output");
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, StopSignal());
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    std::string chunk;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || (m_phase == Phase::Buffered && !m_lines.empty()); });
        if (m_stopping) break;
        // Whole lines, at most PIPE_BUF bytes together where they allow (a
        // longer line goes alone): a pipe takes such a write whole or not at
        // all, so no other writer's bytes come inside it.
        chunk.clear();
        size_t from = m_frontWritten;
        for (const Line& l : m_lines) {
            if (!chunk.empty() && chunk.size() + l.text.size() > PIPE_BUF) break;
            chunk.append(l.text, from);
            from = 0;
            if (chunk.size() >= PIPE_BUF) break;
        }
        lock.unlock();
        // The launcher's description, as it is: a write waits as long as
        // the reader does, holding this thread alone.
        size_t done = 0;
        bool failed = false;
        while (done < chunk.size() && !m_stopNow) {
            const ssize_t n = ::write(m_fd, chunk.data() + done, chunk.size() - done);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Someone else made the description not to wait.
                pollfd room{m_fd, POLLOUT, 0};
                poll(&room, 1, kRoomWaitMs);
            } else {
                failed = true;  // the reader has gone, or the output failed
                break;
            }
        }
        lock.lock();
        CommitLocked(done);
        if (failed) HandOverLocked(lock, Phase::Gone);
        m_changed.notify_all();
    }
    m_writerOut = true;
    m_changed.notify_all();
}

void ErrorOutput::WriteStraight(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_straight);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

bool ErrorOutput::AppendLocked(std::string& text, bool kept) {
    std::string told;
    if (m_dropped > 0) told = LeftOutLine(m_dropped, m_droppedKept);
    if (m_bytes + told.size() + text.size() > m_capacity) return false;
    if (!told.empty()) {
        m_bytes += told.size();
        m_lines.push_back({std::move(told), true});  // about this output alone
        m_dropped = m_droppedKept = 0;
    }
    m_bytes += text.size();
    m_lines.push_back({std::move(text), kept});
    return true;
}

void ErrorOutput::CommitLocked(size_t bytes) {
    while (bytes > 0 && !m_lines.empty()) {
        const std::string& front = m_lines.front().text;
        const size_t rest = front.size() - m_frontWritten;
        if (bytes < rest) {
            m_frontWritten += bytes;
            return;
        }
        bytes -= rest;
        m_bytes -= front.size();
        m_lines.pop_front();
        m_frontWritten = 0;
    }
}

void ErrorOutput::HandOverLocked(std::unique_lock<std::mutex>& lock, Phase then) {
    // Lines written meanwhile still come into the buffer, and go after
    // these: the keeper has them in order.
    for (;;) {
        std::deque<Line> left;
        left.swap(m_lines);
        m_bytes = 0;
        m_frontWritten = 0;
        if (left.empty()) break;
        lock.unlock();
        for (const Line& l : left)
            if (!l.kept) Keep(l.text);
        lock.lock();
    }
    m_phase = then;
}

bool ErrorOutput::Keep(const std::string& line) {
    const ErrorLineKeeper keeper = m_keeper;
    return keeper && keeper(line);
}

namespace {

// Never destroyed: exit handlers and the threads still running then write
// lines too.
ErrorOutput& Program() {
    static ErrorOutput* output = new ErrorOutput(STDERR_FILENO);
    return *output;
}

}  // namespace

void WriteErrorLine(std::string_view line, bool keptInLog) { Program().Write(line, keptInLog); }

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
        Program().Write(std::string_view(small, size_t(size)));
        return;
    }
    std::string text(size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(size_t(size));
    Program().Write(text);
}

void SetErrorLineKeeper(ErrorLineKeeper keeper) { Program().SetKeeper(keeper); }

bool StartErrorOutput() {
    // A reader gone fails the write (EPIPE) instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return Program().Start();
}

void FinishErrorOutput(std::chrono::milliseconds bound) { Program().Finish(bound); }

int ErrorOutputThreads() { return Program().WriterRunning() ? 1 : 0; }
