#pragma once
// Signs that the program is getting on with its work, for the time limit on
// ending (GameEngine/frame/app/QuitSignals.h): a program that is asked to end
// is cut short only once it has shown none for a while. The steps of the
// shut-down note each one they finish; a file being written (a settings
// file, the flags, a save: each from its temporary file to its rename) is
// one for as long as it is written, however slow the disk, up to a minute
// (a write that takes longer is held up: a disk gone, a lock never let go).
// A program held up on a display that does not answer, or in a call that
// never returns, shows none.

#include <chrono>

// One step of the work done; callable from any thread.
void NoteProgress();

// Marks one file write, for its whole life.
class FileWriteSpan {
public:
    FileWriteSpan();
    ~FileWriteSpan();
    FileWriteSpan(const FileWriteSpan&) = delete;
    FileWriteSpan& operator=(const FileWriteSpan&) = delete;
};

// The time since the last sign: while a file is being written, only what goes
// beyond a minute.
std::chrono::steady_clock::duration TimeWithoutProgress();
