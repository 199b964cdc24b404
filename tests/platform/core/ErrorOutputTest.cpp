// The error output on a pipe the test holds: a reader that takes nothing
// holds no thread that writes a line; the lines reach a reader that takes
// them slowly whole and in order; those that find no room are left out whole
// and kept once each; the finish ends a write that waits, in its bound, and
// nothing is written after it.
#include "platform/core/ErrorOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // Reads slowly, 100 bytes at a time, until the lines read include `last`
    // or nothing came for a few seconds.
    std::vector<std::string> ReadSlowlyUntil(const std::string& last) {
        std::vector<std::string> lines;
        auto quiet = std::chrono::steady_clock::now();
        while (lines.empty() || lines.back() != last) {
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

}  // namespace
