#pragma once
// Signs that the program is getting on with its work, for the time limit on
// ending (GameEngine/frame/app/QuitSignals.h): a program that is asked to end
// is cut short only once it has shown none for a while.
//
// - The steps of the shut-down note each one they finish (NoteProgress).
// - A file operation of the end's work (an open, a read, a write, a flush, a
//   rename... made while an EndWork lives on its thread: the engine taken
//   down, the flags written as the game is left) is one for as long as it
//   runs, however slow the disk, up to a minute: one that takes longer is
//   held up (a disk gone, a network folder that no longer answers), and from
//   then on counts for nothing. Its end is one too. The file operations of
//   the play that goes on meanwhile (music read from its pack as it plays)
//   are none: they go on however the end is held up.
// A program held up on a display that does not answer, or in a call that
// never returns, shows none.

#include <chrono>
#include <utility>

using ProgressClock = std::chrono::steady_clock;

// How long one file operation counts as progress at most.
constexpr std::chrono::seconds kLongestFileOperation{60};

// One step of the work done; callable from any thread.
void NoteProgress();

// The record behind these, on a clock of the caller's: the program keeps one
// for the whole process; tests give their own times.
class ProgressBook {
public:
    // One operation under way, kept in the book until it ends.
    struct Operation {
        ProgressClock::time_point start;
        Operation* prev = nullptr;
        Operation* next = nullptr;
    };

    explicit ProgressBook(ProgressClock::time_point start) : m_last(start) {}
    void Note(ProgressClock::time_point at);
    void Begin(Operation* operation, ProgressClock::time_point at);
    void End(Operation* operation, ProgressClock::time_point at);
    // The last moment of progress, as LastProgress below tells it.
    ProgressClock::time_point Last(ProgressClock::time_point now) const;
    ProgressClock::duration Oldest(ProgressClock::time_point now) const;

private:
    ProgressClock::time_point m_last;
    Operation* m_running = nullptr;  // the operations under way, newest first
};

// The work of the program's end runs on this thread while one lives (nested
// ones are fine): its file operations are progress.
class EndWork {
public:
    EndWork();
    ~EndWork();
    EndWork(const EndWork&) = delete;
    EndWork& operator=(const EndWork&) = delete;
};

// One file operation under way, for its whole life (nested ones are fine);
// progress when it is of the end's work.
class FileOperation {
public:
    FileOperation();
    ~FileOperation();
    FileOperation(const FileOperation&) = delete;
    FileOperation& operator=(const FileOperation&) = delete;

private:
    ProgressBook::Operation m_operation;
    bool m_counted;
};

// Runs one file operation (a call of the system's) as one.
template <class Call>
auto AsFileOperation(Call&& call) {
    FileOperation operation;
    return std::forward<Call>(call)();
}

// The last moment the program showed progress: a step's or an operation's
// end, or now while an operation under way is younger than
// kLongestFileOperation (else the moment it reached that age).
ProgressClock::time_point LastProgress();

// How long the oldest file operation under way has run (zero when none runs).
ProgressClock::duration OldestFileOperation();

// The program begins to end: it was asked to (a quit the player confirmed,
// the session's end), and the time it is given starts now, unless a
// termination signal started it already. Callable from any thread.
void NoteProgramEnding();
// Who is told of it (the quit watcher); null for nobody.
void SetProgramEndingListener(void (*listener)());

// Where a step of the shut-down begins, each after the mark of the one before
// it. Nothing happens there, but in a test of the time limit, which asks each
// step to take longer (MERIDALUNE_TEST_SLOW_END_STEPS, milliseconds) and
// counts only the steps' marks as progress, not the file operations within
// them: the marks are kept apart from these, so a step whose mark were
// missing shows as two steps' time without progress.
void EndStepBegins();
