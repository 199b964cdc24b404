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
