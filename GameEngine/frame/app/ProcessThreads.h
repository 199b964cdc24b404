#pragma once
#include <string>

// Threads of this process still alive (from /proc/self/task); -1 when unknown.
int CountProcessThreads();
// The same, once no more than `expected` are left, or after a fifth of a
// second: a thread that was just joined is still listed for a moment after
// its end, and is not counted as left.
int CountProcessThreadsSettled(int expected);
// Their names, comma-separated (diagnostics).
std::string ProcessThreadNames();
// What the program's end tells of the threads left besides the calling one
// and `meantToRun` more of the program's own that still have work to do then
// (counted once the list settles): "meridalune: N threads still running at
// exit (<names>)" and a line end, or nothing when none is left.
std::string ThreadsLeftAtExit(int meantToRun = 0);
