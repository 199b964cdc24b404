#pragma once
// The program's own lines on its error output (stderr), written so that no
// thread that matters ever waits on whoever reads them. The error output may
// lead to a terminal whose output was stopped (Ctrl+S) or that is read
// slowly, to a launcher's pipe or socket that nobody reads, to a file, or to a
// reader that has gone; it may be another user's, and cannot always be opened
// anew. Its description is left as the launcher made it.
//
// Once the writer runs (StartErrorOutput), a line is only copied into the
// program's own buffer (kErrorOutputBytes), and one thread of the output's
// own, which does nothing else, writes the lines from there, whole and in
// order, as the reader takes them: a stalled reader holds that thread alone.
// A line that finds no room is dropped whole and handed to the keeper (the
// program keeps such lines in its error log), and once there is room again
// one line tells how many were left out there. A reader gone (or any other
// failure of the output) hands every line from then on to the keeper.
// FinishErrorOutput writes what is buffered within a bound, then stops the
// writer; after it, lines go to the keeper alone.
//
// Before the writer starts (and in tests and tools, which never start it) a
// line is written straight to stderr. Reports of the sanitizers and lines
// libraries print themselves go to stderr as any program's do.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The program's buffer of lines not yet written.
constexpr size_t kErrorOutputBytes = 64 * 1024;
// How long the end waits for what is buffered to be written: at a normal
// end, and where the process must end now.
constexpr std::chrono::milliseconds kErrorOutputFinish{1000};
constexpr std::chrono::milliseconds kErrorOutputFinishNow{500};

// Keeps a line the error output cannot take (UTF-8, with its line feed);
// returns whether it was kept. Called on the thread that wrote the line, or
// on the writer's, outside every lock of the output.
using ErrorLineKeeper = bool (*)(std::string_view line);

// One error output: the lines written to one descriptor. The program has one,
// on stderr (the functions below); tests make their own.
class ErrorOutput {
public:
    explicit ErrorOutput(int fd, size_t capacity = kErrorOutputBytes);
    // Finishes at once.
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    void SetKeeper(ErrorLineKeeper keeper);
    // Starts the writer; false when it cannot run (lines are then still
    // written straight to the descriptor). Once only.
    bool Start();
    // Writes one line (a missing line feed is added). `kept`: the line is
    // kept elsewhere already, and is not handed to the keeper.
    void Write(std::string_view line, bool kept = false);
    // Waits at most `bound` for the buffer to be written, then stops the
    // writer (a write under way is cut short) within a few milliseconds; the
    // lines left go to the keeper, in the time it takes for them. Later calls
    // do nothing.
    void Finish(std::chrono::milliseconds bound);
    // Whether the writer's thread runs.
    bool WriterRunning() const;

private:
    struct Line {
        std::string text;
        bool kept;
    };
    enum class Phase {
        Straight,  // no writer yet: lines are written at once
        Buffered,  // the writer writes them
        Gone,      // the output failed: lines go to the keeper
        Finished,  // the writer was stopped: lines go to the keeper
    };

    void Run();
    // Writes `bytes` straight to the descriptor.
    void WriteStraight(const std::string& bytes);
    // Appends a line that fits, after the line telling of those left out.
    // Under m_lock.
    bool AppendLocked(std::string& text, bool kept);
    // Takes out what the writer wrote (the first `bytes` bytes). Under m_lock.
    void CommitLocked(size_t bytes);
    // Hands every line to the keeper (but those kept already), then turns
    // to `then`. Under m_lock, which it lets go while the keeper works.
    void HandOverLocked(std::unique_lock<std::mutex>& lock, Phase then);
    bool Keep(const std::string& line);

    const int m_fd;
    const size_t m_capacity;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Line> m_lines;
    size_t m_bytes = 0;         // of m_lines
    size_t m_frontWritten = 0;  // bytes of the first line already written
    Phase m_phase = Phase::Straight;
    bool m_stopping = false;
    std::atomic<bool> m_stopNow{false};  // m_stopping, read by the writer between writes
    bool m_writerOut = false;
    size_t m_dropped = 0, m_droppedKept = 0;  // since the last line telling of them
    std::atomic<ErrorLineKeeper> m_keeper{nullptr};
    std::thread m_writer;
    pthread_t m_writerHandle{};
    bool m_finishing = false;  // a finish is under way
    // Lines written straight do not interleave.
    std::mutex m_straight;
};

// The program's error output, on stderr. It lives until the process ends,
// exit handlers included.

// Writes one line of the program's (UTF-8; a missing line feed is added).
// `keptInLog`: the line went into the error log already.
void WriteErrorLine(std::string_view line, bool keptInLog = false);
void WriteErrorLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where lines the output cannot take go (null: nowhere).
void SetErrorLineKeeper(ErrorLineKeeper keeper);
// Starts the writer, and keeps a reader gone from ending the process
// (SIGPIPE is ignored; the write fails instead).
bool StartErrorOutput();
// As ErrorOutput::Finish; callable from any thread, exit handlers included.
void FinishErrorOutput(std::chrono::milliseconds bound);
// The threads of the error output that run (0 or 1).
int ErrorOutputThreads();
