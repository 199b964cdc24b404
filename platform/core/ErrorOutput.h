#pragma once
// The program's own lines on its error output (stderr), written so that no
// thread that matters ever waits on whoever reads them. The error output may
// lead to a terminal whose output was stopped (Ctrl+S) or that is read
// slowly, to a launcher's pipe or socket that nobody reads, to a file (on a
// disk that may stop answering), or to a reader that has gone; it may be
// another user's, and cannot always be opened anew. Its description is left
// as the launcher made it.
//
// Once the writer runs (StartErrorOutput), a line is only copied into the
// program's own buffer (kErrorOutputBytes), and one thread of the output's
// own, which does nothing else, writes the lines from there, whole and in
// order, as the reader takes them: a stalled reader holds that thread alone.
// A line that finds no room is dropped whole and handed to the keeper (the
// program keeps such lines in its error log), and once there is room again
// one line tells how many were left out there and whether they were kept. A
// reader gone (or any other failure of the output) turns the writer to
// handing every line to the keeper. FinishErrorOutput writes what is
// buffered within a bound, hands the rest to the keeper and tells of it, and
// ends the writer within that bound again, whatever the reader, the keeper or
// the disk do; after it, lines go to the keeper alone.
//
// A thread that must never wait (the time limit on the program's end) writes
// its lines with ErrorLineWait::Never: they go into the buffer or are left
// out, and never to the keeper on that thread.
//
// A crash loses none of the lines buffered before it (CrashLines.h): the
// buffer is a ring of bytes that a signal handler can write out.
//
// Before the writer starts (and in tests and tools, which never start it) a
// line is written straight to stderr. Reports of the sanitizers and lines
// libraries print themselves go to stderr as any program's do.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

// The program's buffer of lines not yet written.
constexpr size_t kErrorOutputBytes = 64 * 1024;
// How long the end waits for what is buffered to be written, at a normal end
// and where the process must end now; the writer is then given as long again
// to end.
constexpr std::chrono::milliseconds kErrorOutputFinish{1000};
constexpr std::chrono::milliseconds kErrorOutputFinishNow{500};

// Keeps a line the error output cannot take (UTF-8, with its line feed);
// returns whether it was kept. Called on the thread that wrote the line, or
// on the writer's, outside every lock of the output.
using ErrorLineKeeper = bool (*)(std::string_view line);
// Whether the lines kept so far are still kept (a log that turned out to be
// off has dropped them): asked when the line telling of lines left out is
// written. Must not wait.
using KeptLinesHeld = bool (*)();

enum class ErrorLineWait {
    May,    // on overflow, or once the output has ended, the keeper runs on this thread
    Never,  // the line goes into the buffer or is left out; the keeper never runs here
};

// One error output: the lines written to one descriptor. The program has one,
// on stderr (the functions below); tests make their own.
class ErrorOutput {
public:
    explicit ErrorOutput(int fd, size_t capacity = kErrorOutputBytes);
    // Finishes at once.
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    void SetKeeper(ErrorLineKeeper keeper, KeptLinesHeld held = nullptr);
    // Starts the writer; false when it cannot run (lines are then still
    // written straight to the descriptor). Once only.
    bool Start();
    // Writes one line (a missing line feed is added). `kept`: the line is
    // kept elsewhere already, and is not handed to the keeper.
    void Write(std::string_view line, bool kept = false, ErrorLineWait wait = ErrorLineWait::May);
    // Waits at most `bound` for the buffer to be written, then stops the
    // writer (a write under way is cut short) and lets it hand the lines left
    // to the keeper and write a last line: a line feed that ends a line it
    // cut, and the line telling of the lines left out that no later line told
    // of (those left now, and those a line still unwritten told of, among
    // them). It waits for that at most `bound` again (a tenth of a second at
    // least): a reader that took some lines in the first bound, or all of
    // them, is given that time to take the last line, one that took none a
    // tenth of a second. A writer that does not end by then is left to
    // itself. Later calls wait for the first, within their own bounds.
    void Finish(std::chrono::milliseconds bound);
    // Whether the writer's thread runs.
    bool WriterRunning() const;

    // At a crash, on the crashing thread: the writer writes no more, and what
    // is buffered is written straight to the descriptor (or, where the output
    // had failed, left to the writer to keep), within `bound`. The lines it
    // could not write in the first three quarters of it are given up, and a
    // line tells of them (and of those left out before that no line told of)
    // in the last quarter. Async-signal-safe; also for a crash on the
    // writer's own thread.
    void FlushAtCrash(std::chrono::milliseconds bound);
    // A checker is about to write its report, and then end the process: the
    // writer writes no more, so no line comes inside the report (the lines
    // follow it, by FlushAtCrash).
    void HoldForReport();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

// The program's error output, on stderr. It lives until the process ends,
// exit handlers included.

// Writes one line of the program's (UTF-8; a missing line feed is added).
// `keptInLog`: the line went into the error log already.
void WriteErrorLine(std::string_view line, bool keptInLog = false, ErrorLineWait wait = ErrorLineWait::May);
void WriteErrorLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where lines the output cannot take go (null: nowhere), and whether those
// kept are still kept.
void SetErrorLineKeeper(ErrorLineKeeper keeper, KeptLinesHeld held = nullptr);
// Starts the writer, and keeps a reader gone from ending the process
// (SIGPIPE is ignored; the write fails instead).
bool StartErrorOutput();
// As ErrorOutput::Finish; callable from any thread, exit handlers included.
void FinishErrorOutput(std::chrono::milliseconds bound);
// The threads of the error output that run (0 or 1).
int ErrorOutputThreads();
// The program's error output itself (for the crash handlers).
ErrorOutput& ProgramErrorOutput();
