#pragma once
#include <string>

// Threads of this process still alive (from /proc/self/task); -1 when unknown.
int CountProcessThreads();
// Their names, comma-separated (diagnostics).
std::string ProcessThreadNames();
