#pragma once
// How long the program has spent writing its files (a settings file, the flags,
// a save: each from its temporary file to its rename), counted across threads:
// time during which at least one write went on. The time limit on ending leaves
// that time out, so a shut-down that is still saving runs to its end however
// slow the disk is.

#include <chrono>

// Marks one file write, for its whole life.
class FileWriteSpan {
public:
    FileWriteSpan();
    ~FileWriteSpan();
    FileWriteSpan(const FileWriteSpan&) = delete;
    FileWriteSpan& operator=(const FileWriteSpan&) = delete;
};

// The time spent writing up to now, a write going on included.
std::chrono::steady_clock::duration TimeSpentWritingFiles();
