// The error output on a pipe, a socket or a terminal the test holds: a reader
// that takes nothing holds no thread that writes a line; the lines reach a
// reader that takes them slowly whole and in order, also where each takes
// several writes; those that find no room are left out whole, kept once each
// and told of truthfully, at the latest at the finish; the finish ends a
// write that waits, in its bound, ends a line it cut, and nothing is written
// after it; neither the finish nor a line of a thread that must not wait
// ever waits on a writer held up in a write or in the keeper.
#include "platform/core/ErrorOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/OwnedFd.h"
#include "tests/support/TextLines.h"

namespace {

using namespace std::chrono_literals;

// The lines handed to the keeper.
struct KeptLines {
    std::mutex lock;
    std::vector<std::string> lines;
};
KeptLines& Kept() {
    static KeptLines kept;
    return kept;
}
bool KeepLine(std::string_view line) {
    std::lock_guard<std::mutex> lock(Kept().lock);
    Kept().lines.emplace_back(line);
    return true;
}
bool AnyKept() {
    std::lock_guard<std::mutex> lock(Kept().lock);
    return !Kept().lines.empty();
}
std::vector<std::string> TakeKept() {
    std::lock_guard<std::mutex> lock(Kept().lock);
    return std::move(Kept().lines);
}

// The line `i` of a test: 100 bytes with its line feed.
std::string Numbered(int i) {
    std::string line = "line " + std::to_string(i) + " ";
    line.resize(99, '.');
    return line + "\n";
}

// A pipe whose buffer is full before the test writes anything: a write to it
// waits until the reader takes something. Its first line is the filler.
struct FullPipe {
    int reader = -1, writer = -1;
    std::string partial;  // read, not yet a whole line

    explicit FullPipe(bool waits = true) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        reader = fds[0], writer = fds[1];
        const int size = fcntl(writer, F_SETPIPE_SZ, 4096);
        const std::string filler = std::string(size > 0 ? size_t(size) - 1 : 0, '#') + "\n";
        if (size <= 0 || ::write(writer, filler.data(), filler.size()) != ssize_t(filler.size())) Close();
        if (!waits) fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) | O_NONBLOCK);
    }
    ~FullPipe() { Close(); }
    void Close() {
        if (reader >= 0) ::close(reader);
        if (writer >= 0) ::close(writer);
        reader = writer = -1;
    }
    bool Ready() const { return reader >= 0; }

    // Reads at most `bytes` (waiting at most `ms` for them) and returns the
    // whole lines among what was read so far, the filler left out.
    std::vector<std::string> Read(size_t bytes, int ms) {
        std::vector<std::string> lines;
        pollfd p{reader, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return lines;
        std::string got(bytes, '\0');
        const ssize_t n = ::read(reader, got.data(), got.size());
        if (n <= 0) return lines;
        partial.append(got.data(), size_t(n));
        for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
            if (partial[0] != '#') lines.push_back(partial.substr(0, end + 1));
        return lines;
    }
    // Reads slowly, 100 bytes at a time, until the last line read is `last`
    // (or is one `isLast` takes) or nothing came for a few seconds.
    std::vector<std::string> ReadSlowlyUntil(const std::string& last) {
        return ReadSlowlyUntil([&](const std::string& line) { return line == last; });
    }
    std::vector<std::string> ReadSlowlyUntil(const std::function<bool(const std::string&)>& isLast) {
        std::vector<std::string> lines;
        auto quiet = std::chrono::steady_clock::now();
        while (lines.empty() || !isLast(lines.back())) {
            std::vector<std::string> got = Read(100, 100);
            if (!got.empty() || !partial.empty()) quiet = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - quiet > 5s) break;
            lines.insert(lines.end(), got.begin(), got.end());
            std::this_thread::sleep_for(200us);
        }
        return lines;
    }
};

// An error output on a full pipe, started, its lines left out going to KeepLine.
struct OnAFullPipe {
    FullPipe pipe;
    ErrorOutput output;
    bool started;

    explicit OnAFullPipe(bool waits = true) : pipe(waits), output(pipe.writer) {
        TakeKept();
        output.SetKeeper(&KeepLine);
        started = pipe.Ready() && output.Start();
    }
};

// Runs `work` on a thread of its own; whether it ended within a minute. When
// it did not, `unstick` runs and it is waited for again.
bool EndsOnItsOwn(const std::function<void()>& work, const std::function<void()>& unstick) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread t([work, done] {
        work();
        done->set_value();
    });
    const bool inTime = ended.wait_for(60s) == std::future_status::ready;
    while (!inTime && ended.wait_for(10ms) != std::future_status::ready) unstick();
    t.join();
    return inTime;
}

TEST(ErrorOutput, AReaderThatTakesNothingHoldsNoWriterAndGetsEveryLineWholeAndInOrderLater) {
    const struct {
        const char* what;
        bool waits;
    } cases[] = {
        {"a description that waits", true},
        {"a description someone made not to wait", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnAFullPipe run(c.waits);
        ASSERT_TRUE(run.started);
        FullPipe& pipe = run.pipe;
        ErrorOutput& output = run.output;
        // Four threads, 100 lines each: 40 KB, nothing of which the pipe takes now.
        constexpr int kThreads = 4, kEach = 100;
        const bool returned = EndsOnItsOwn(
            [&] {
                std::vector<std::thread> threads;
                for (int t = 0; t < kThreads; ++t)
                    threads.emplace_back([&output, t] {
                        for (int i = 0; i < kEach; ++i) output.Write(Numbered(t * kEach + i));
                    });
                for (std::thread& t : threads) t.join();
            },
            [&] { pipe.Read(65536, 0); });
        EXPECT_TRUE(returned) << "a line waited for the reader";
        output.Write("last");
        const std::vector<std::string> lines = pipe.ReadSlowlyUntil("last\n");
        // Every line once and whole, each thread's in the order written.
        std::vector<int> next(kThreads, 0);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const int n = std::atoi(lines[i].c_str() + 5);
            ASSERT_EQ(lines[i], Numbered(n)) << "line " << i;
            ASSERT_EQ(n % kEach, next[size_t(n / kEach)]++) << "line " << i;
        }
        EXPECT_EQ(lines.size(), size_t(kThreads * kEach + 1));
        EXPECT_EQ(TakeKept(), std::vector<std::string>{});
    }
}

TEST(ErrorOutput, LinesThatFindNoRoomAreLeftOutWholeKeptOnceEachAndToldOf) {
    OnAFullPipe run;
    ASSERT_TRUE(run.started);
    FullPipe& pipe = run.pipe;
    ErrorOutput& output = run.output;
    // 100 KB: more than the output holds. From line 800 on every other line
    // is kept elsewhere already.
    constexpr int kLines = 1000, kKeptFrom = 800;
    auto keptElsewhere = [](int i) { return i >= kKeptFrom && i % 2 == 0; };
    for (int i = 0; i < kLines; ++i) output.Write(Numbered(i), keptElsewhere(i));
    const std::vector<std::string> kept = TakeKept();
    ASSERT_FALSE(kept.empty());
    const int held = std::atoi(kept.front().c_str() + 5);
    EXPECT_GE(held * 100, int(kErrorOutputBytes) - 100) << "the output holds at least its buffer's worth";
    EXPECT_LT(held, kKeptFrom);
    // The keeper has each line left out once, in order, but those kept elsewhere.
    std::vector<std::string> expected;
    for (int i = held; i < kLines; ++i)
        if (!keptElsewhere(i)) expected.push_back(Numbered(i));
    EXPECT_EQ(kept, expected);

    // Once the reader has taken the lines held, there is room: the next line
    // comes after the one telling of those left out.
    const std::vector<std::string> lines = pipe.ReadSlowlyUntil(Numbered(held - 1));
    ASSERT_EQ(lines.size(), size_t(held));
    for (int i = 0; i < held; ++i) ASSERT_EQ(lines[size_t(i)], Numbered(i));
    output.Write("last");
    const std::string told = "meridalune: " + std::to_string(kLines - held) +
                             " lines were left out here (the error output was full); they are in the error log\n";
    EXPECT_EQ(pipe.ReadSlowlyUntil("last\n"), (std::vector<std::string>{told, "last\n"}));
}

TEST(ErrorOutput, TheFinishEndsAWriteThatWaitsWithinItsBoundAndNothingIsWrittenAfterIt) {
    OnAFullPipe run;
    ASSERT_TRUE(run.started);
    FullPipe& pipe = run.pipe;
    ErrorOutput& output = run.output;
    // The writer waits in its write of these lines, all through the bound.
    for (int i = 0; i < 10; ++i) output.Write(Numbered(i), i == 3);
    const bool bounded = EndsOnItsOwn([&] { output.Finish(200ms); }, [&] { pipe.Read(65536, 0); });
    EXPECT_TRUE(bounded) << "the finish waited for the reader";
    EXPECT_FALSE(output.WriterRunning());
    // The reader, taking all it can from now on, finds nothing of the output's.
    std::vector<std::string> read;
    auto take = [&] {
        std::vector<std::string> got = pipe.Read(65536, 20);
        read.insert(read.end(), got.begin(), got.end());
    };
    EXPECT_TRUE(EndsOnItsOwn([&] { output.Write(Numbered(10)); }, take)) << "a line waited for the reader";
    std::vector<std::string> expected;
    for (int i = 0; i <= 10; ++i)
        if (i != 3) expected.push_back(Numbered(i));
    EXPECT_EQ(TakeKept(), expected) << "the lines left go to the keeper, but the one kept elsewhere";
    for (int i = 0; i < 10; ++i) take();
    EXPECT_EQ(read, std::vector<std::string>{});
    EXPECT_EQ(pipe.partial, "");
}

TEST(ErrorOutput, AReaderGoneHandsEveryLineToTheKeeper) {
    OnAFullPipe run;
    ASSERT_TRUE(run.started);
    ::close(run.pipe.reader);
    run.pipe.reader = -1;
    ErrorOutput& output = run.output;
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        output.Write(Numbered(i));
        expected.push_back(Numbered(i));
        // Some lines before the writer found the reader gone, some after.
        if (i == 25) std::this_thread::sleep_for(100ms);
    }
    output.Finish(1s);
    EXPECT_EQ(TakeKept(), expected);
}

// A keeper that holds every line it is given until the test lets it go (a
// log on a disk that stopped answering).
struct HeldKeeper {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int inside = 0;  // calls waiting in it
    std::vector<std::string> lines;
};
HeldKeeper& Holder() {
    static HeldKeeper* holder = new HeldKeeper;  // a writer left to itself may call it at the end
    return *holder;
}
bool KeepWhenLetGo(std::string_view line) {
    HeldKeeper& h = Holder();
    std::unique_lock<std::mutex> lock(h.lock);
    ++h.inside;
    h.changed.notify_all();
    h.changed.wait(lock, [&] { return h.open; });
    --h.inside;
    h.lines.emplace_back(line);
    return true;
}
void HoldKeeper(bool hold) {
    HeldKeeper& h = Holder();
    std::lock_guard<std::mutex> lock(h.lock);
    h.open = !hold;
    if (hold) h.lines.clear();
    h.changed.notify_all();
}
bool KeeperEntered() {
    HeldKeeper& h = Holder();
    std::unique_lock<std::mutex> lock(h.lock);
    return h.changed.wait_for(lock, 30s, [&] { return h.inside > 0; });
}

// A pipe whose reader has gone.
struct GonePipe {
    testfd::Fd writer;
    GonePipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        ::close(fds[0]);
        writer.Reset(fds[1]);
    }
};

// The stop signal of the writer (SIGRTMIN + 4) restarting the write it
// interrupts: the writer is then held in a write as on a disk that stopped
// answering, which no signal ends. The handler before is put back after.
struct StopSignalRestarts {
    struct sigaction before {};
    StopSignalRestarts() {
        struct sigaction restart {};
        restart.sa_handler = [](int) {};
        sigemptyset(&restart.sa_mask);
        restart.sa_flags = SA_RESTART;
        sigaction(SIGRTMIN + 4, &restart, &before);
    }
    ~StopSignalRestarts() { sigaction(SIGRTMIN + 4, &before, nullptr); }
};

TEST(ErrorOutput, TheFinishEndsWithinItsBoundsWhateverHoldsTheWriter) {
    signal(SIGPIPE, SIG_IGN);  // as the program has it: a reader gone fails the write
    const struct {
        const char* what;
        bool readerGone;  // else a full pipe, in a write the stop signal does not end
    } cases[] = {
        {"the reader gone, the writer in a keeper that never returns", true},
        {"the writer in a write no signal ends", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HoldKeeper(true);
        FullPipe pipe;
        GonePipe gone;
        ASSERT_TRUE(pipe.Ready() && gone.writer.Get() >= 0);
        auto output = std::make_unique<ErrorOutput>(c.readerGone ? gone.writer.Get() : pipe.writer);
        output->SetKeeper(&KeepWhenLetGo);
        ASSERT_TRUE(output->Start());
        std::optional<StopSignalRestarts> restarts;
        if (!c.readerGone) restarts.emplace();
        for (int i = 0; i < 10; ++i) output->Write(Numbered(i));
        if (c.readerGone) {
            ASSERT_TRUE(KeeperEntered());
        }
        const auto started = std::chrono::steady_clock::now();
        const bool bounded = EndsOnItsOwn([&] { output->Finish(200ms); }, [&] {
            HoldKeeper(false);
            pipe.Read(65536, 0);
        });
        EXPECT_TRUE(bounded) << "the finish waited for the writer";
        // 200 ms for the lines, 200 ms for the writer to end; a busy machine
        // may add some.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_FALSE(output->WriterRunning());
        // The output goes while its writer is held, which may go on after it.
        output.reset();
        HoldKeeper(false);
        restarts.reset();
        pipe.Read(65536, 0);
    }
}

TEST(ErrorOutput, ALineOfAThreadThatMustNotWaitNeverWaitsOnTheKeeper) {
    signal(SIGPIPE, SIG_IGN);
    HoldKeeper(true);
    GonePipe gone;
    ASSERT_GE(gone.writer.Get(), 0);
    ErrorOutput output(gone.writer.Get(), 4096);
    output.SetKeeper(&KeepWhenLetGo);
    ASSERT_TRUE(output.Start());
    // The writer finds the reader gone and hands the lines to the keeper,
    // which holds it; the buffer fills up behind it.
    output.Write(Numbered(0));
    ASSERT_TRUE(KeeperEntered());
    for (int i = 1; i < 100; ++i) output.Write(Numbered(i), true);
    EXPECT_TRUE(EndsOnItsOwn([&] { output.Write(Numbered(100), false, ErrorLineWait::Never); },
                             [] { HoldKeeper(false); }))
        << "a line that found no room waited on the keeper";
    // Nor once the output has ended.
    output.Finish(0ms);
    EXPECT_TRUE(EndsOnItsOwn([&] { output.Write(Numbered(101), false, ErrorLineWait::Never); },
                             [] { HoldKeeper(false); }))
        << "a line after the end waited on the keeper";
    HoldKeeper(false);
}

// Kept or not, and still kept or not: the keeper of each case.
std::atomic<bool> g_stillKept{true};
bool StillKept() { return g_stillKept; }
bool KeepNothing(std::string_view) { return false; }

TEST(ErrorOutput, TheLineTellingOfLinesLeftOutSaysWhereTheyAreAndComesAtTheLatestAtTheFinish) {
    const struct {
        const char* what;
        ErrorLineKeeper keeper;
        bool stillKept;
        const char* told;  // after the number of lines
    } cases[] = {
        {"kept in the log", &KeepLine, true, " lines were left out here (the error output was full); they are in the error log"},
        {"kept, but the log turned out to be off", &KeepLine, false,
         " lines were left out here (the error output was full); they are lost"},
        {"no log", &KeepNothing, true, " lines were left out here (the error output was full); they are lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnAFullPipe run;
        ASSERT_TRUE(run.started);
        run.output.SetKeeper(c.keeper, &StillKept);
        g_stillKept = c.stillKept;
        // More than the output holds, and no line after them: only the
        // finish tells of those left out, once all it holds is written. The
        // reader pauses before the last line held: the line telling of the
        // others comes however long the reader takes for it.
        constexpr int kLines = 1000;
        for (int i = 0; i < kLines; ++i) run.output.Write(Numbered(i));
        std::thread finish([&] { run.output.Finish(30s); });
        std::vector<std::string> lines = run.pipe.ReadSlowlyUntil(Numbered(int(kErrorOutputBytes / 100) - 2));
        std::this_thread::sleep_for(500ms);
        const std::vector<std::string> rest =
            run.pipe.ReadSlowlyUntil([](const std::string& line) { return line.rfind("meridalune: ", 0) == 0; });
        lines.insert(lines.end(), rest.begin(), rest.end());
        finish.join();
        ASSERT_GE(lines.size(), 2u);
        const int held = int(lines.size()) - 1;
        EXPECT_EQ(lines[size_t(held - 1)], Numbered(held - 1));
        EXPECT_EQ(lines.back(), "meridalune: " + std::to_string(kLines - held) + c.told + "\n");
        TakeKept();
    }
    g_stillKept = true;
}

TEST(ErrorOutput, WhatALineStillUnwrittenToldOfIsToldOfAtTheFinish) {
    OnAFullPipe run;
    ASSERT_TRUE(run.started);
    // More than the output holds: those left out are told of before the next
    // line that finds room, here "after", which goes in behind all the lines
    // held.
    constexpr int kLines = 1000;
    for (int i = 0; i < kLines; ++i) run.output.Write(Numbered(i));
    std::vector<std::string> read;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (read.empty() && std::chrono::steady_clock::now() < until) {
        std::vector<std::string> got = run.pipe.Read(65536, 100);
        read.insert(read.end(), got.begin(), got.end());
    }
    ASSERT_FALSE(read.empty()) << "the writer wrote nothing";
    run.output.Write("after");
    ASSERT_FALSE(TakeKept().empty());
    // The reader takes a little at a time (at most 10 KB a second, far less
    // than the lines held) until the finish hands the lines left to the
    // keeper; from then on, all there is. The line telling of those left out
    // first is still unwritten then: the reader is told of them at the finish.
    std::atomic<bool> handing{false};
    std::thread reader([&] {
        const auto quietFor = 5s;
        auto quiet = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - quiet < quietFor) {
            if (!handing) handing = AnyKept();
            std::vector<std::string> got = run.pipe.Read(handing ? 65536 : 100, 100);
            if (!got.empty() || !run.pipe.partial.empty()) quiet = std::chrono::steady_clock::now();
            read.insert(read.end(), got.begin(), got.end());
            if (!read.empty() && read.back().rfind("meridalune: ", 0) == 0) return;
            if (!handing) std::this_thread::sleep_for(10ms);
        }
    });
    run.output.Finish(2s);
    reader.join();
    ASSERT_GE(read.size(), 2u);
    const int got = int(read.size()) - 1;
    for (int i = 0; i < got; ++i) ASSERT_EQ(read[size_t(i)], Numbered(i));
    // The lines not read: those left out at first, those the finish left,
    // and "after"; all of them kept.
    EXPECT_EQ(read.back(), "meridalune: " + std::to_string(kLines - got + 1) +
                               " lines were left out here (the error output was full); they are in the error log\n");
    TakeKept();
}

TEST(ErrorOutput, ACrashTellsOfTheLinesItCouldNotWriteAndWhereTheyAre) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    testfd::Fd reader(ends[0]), writer(ends[1]);
    TakeKept();
    ErrorOutput output(writer.Get(), 4096);
    output.SetKeeper(&KeepLine);
    ASSERT_TRUE(output.Start());
    // The writer writes nothing (as where a checker's report began): 40
    // lines fill the buffer, the first 20 of them kept in the log already,
    // and the 10 after them are left out and kept.
    output.HoldForReport();
    for (int i = 0; i < 50; ++i) output.Write(Numbered(i), i < 20);
    EXPECT_EQ(TakeKept().size(), 10u);
    // A crash whose bound has run out writes none of the lines, and tells of
    // all of them.
    output.FlushAtCrash(0ms);
    std::string got(65536, '\0');
    pollfd p{reader.Get(), POLLIN, 0};
    const ssize_t n = poll(&p, 1, 0) > 0 ? ::read(reader.Get(), got.data(), got.size()) : 0;
    got.resize(size_t(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(got,
              "meridalune: 50 lines were left out here (the error output was full); 30 of them are in the error "
              "log, the others are lost\n");
}

// Reads `fd` slowly (`bytes` every `everyMs`) on a thread of its own; after
// Stop, all it can until nothing came for a second.
struct SlowReader {
    int fd;
    std::mutex lock;
    std::string text;
    std::atomic<bool> stopping{false};
    std::thread thread;
    SlowReader(int fd, size_t bytes, int everyMs) : fd(fd) {
        thread = std::thread([this, bytes, everyMs] {
            auto quiet = std::chrono::steady_clock::now();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
                pollfd p{this->fd, POLLIN, 0};
                std::string got(stopping ? 65536 : bytes, '\0');
                const ssize_t n = poll(&p, 1, 0) > 0 ? ::read(this->fd, got.data(), got.size()) : 0;
                if (n > 0) {
                    std::lock_guard<std::mutex> g(lock);
                    text.append(got.data(), size_t(n));
                    quiet = std::chrono::steady_clock::now();
                } else if (stopping && std::chrono::steady_clock::now() - quiet > 1s) {
                    return;
                }
            }
        });
    }
    // Whether the text read came to hold `what`, waiting at most a minute.
    bool WaitFor(const std::string& what) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        for (;; std::this_thread::sleep_for(10ms)) {
            std::lock_guard<std::mutex> g(lock);
            if (text.find(what) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > until) return false;
        }
    }
    std::string Stop() {
        stopping = true;
        thread.join();
        return text;
    }
};

TEST(ErrorOutput, ALineTheFinishCutsIsEndedWithALineFeedOnTheTerminal) {
    testfd::Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master.Get() >= 0 && grantpt(master.Get()) == 0 && unlockpt(master.Get()) == 0);
    testfd::Fd terminal(::open(ptsname(master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(terminal.Get(), 0);
    TakeKept();
    ErrorOutput output(terminal.Get());
    output.SetKeeper(&KeepLine);
    ASSERT_TRUE(output.Start());
    // A line of 50 KB, more than the terminal holds, which the reader takes
    // at 50 KB a second: the finish comes well inside it.
    const std::string longLine = "long " + std::string(50000, 'x') + "\n";
    output.Write(longLine);
    output.Write(Numbered(1));
    SlowReader reader(master.Get(), 1024, 20);
    ASSERT_TRUE(reader.WaitFor("long x"));
    output.Finish(200ms);
    std::string text = reader.Stop();
    std::erase(text, '\r');  // the terminal ends each line with a carriage return
    // What the terminal shows last: the part of the long line written, ended
    // by a line feed, and the line telling of the lines left (the long one
    // and the one after it), which are kept whole.
    const std::vector<std::string> lines = textlines::Split(text, true);
    ASSERT_GE(lines.size(), 2u) << text;
    const std::string& cut = lines[lines.size() - 2];
    EXPECT_TRUE(cut.size() > 6 && cut.size() < longLine.size() && longLine.compare(0, cut.size() - 1, cut, 0, cut.size() - 1) == 0)
        << "the long line was not cut: " << cut.substr(0, 40) << "..." << cut.substr(cut.size() > 40 ? cut.size() - 40 : 0);
    EXPECT_EQ(lines.back(), "meridalune: 2 lines were left out here (the error output was full); they are in the error log\n");
    EXPECT_EQ(text.back(), '\n') << "a half line without its line feed: ..." << text.substr(text.size() - 40);
    EXPECT_EQ(TakeKept(), (std::vector<std::string>{longLine, Numbered(1)})) << "the lines left are kept whole";
}

TEST(ErrorOutput, ALineThatTakesSeveralShortWritesArrivesWhole) {
    // A socket someone made not to wait, with little room: each long line
    // takes several writes. The output holds a few lines only, and its buffer
    // goes round many times.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    testfd::Fd writer(ends[0]), reader(ends[1]);
    const int small = 4096;
    setsockopt(writer.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(reader.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    fcntl(writer.Get(), F_SETFL, O_NONBLOCK);
    TakeKept();
    ErrorOutput output(writer.Get(), 10000);
    output.SetKeeper(&KeepLine);
    ASSERT_TRUE(output.Start());
    auto lineOf = [](int i) {
        std::string line = "line " + std::to_string(i) + " ";
        for (int k = 0; line.size() < size_t(1000 + 97 * i); ++k) line += char('a' + (i + k) % 26);
        return line + "\n";
    };
    constexpr int kLines = 40;
    std::string expected, got;
    for (int i = 0; i < kLines; ++i) expected += lineOf(i);
    // A line is written once the reader has the line before the one before it:
    // never more than the output holds. Neither side waits past a minute: a
    // line that never comes fails the test.
    const auto until = std::chrono::steady_clock::now() + 60s;
    std::atomic<int> linesRead{0};
    std::thread writing([&] {
        for (int i = 0; i < kLines; ++i) {
            while (i >= 2 && linesRead < i - 1) {
                if (std::chrono::steady_clock::now() > until) return;
                std::this_thread::sleep_for(1ms);
            }
            output.Write(lineOf(i));
        }
    });
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < until) {
        std::string piece(300, '\0');
        pollfd p{reader.Get(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(reader.Get(), piece.data(), piece.size());
        if (n > 0) got.append(piece.data(), size_t(n));
        linesRead = int(std::count(got.begin(), got.end(), '\n'));
        std::this_thread::sleep_for(1ms);
    }
    writing.join();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(TakeKept(), std::vector<std::string>{});
}

}  // namespace
