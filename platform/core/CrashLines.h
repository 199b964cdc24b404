#pragma once
// The program's lines buffered when it crashes (platform/core/ErrorOutput.h)
// are written out before the process ends, within a second: at an abort
// (the program's own, std::terminate's, or the C library's after it found
// the heap damaged), at a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE), at any
// other signal whose default action dumps core (SIGQUIT, SIGTRAP, SIGSYS,
// SIGXCPU, SIGXFSZ), and when the address checker of a checked build ends
// the process. A signal whose
// handler is a checker's own is left to it. Everything the handlers do is
// async-signal-safe, and each crash ends as it would have: with the signal's
// default action, so core dumps and exit statuses stay as they are.
//
// The address checker's report comes whole: from the moment it finds a
// fault (the program defines __asan_on_error, which calls
// HoldErrorLinesForCheckerReport) the writer writes nothing more, and the
// lines buffered follow the report as the checker ends the process. (A
// build that lets the checker go on after a report, which ours never is,
// would have its lines from then on at the end, in the error log.)

// Installs the handlers; once the error output runs.
void KeepErrorLinesAtCrash();

// The address checker found a fault and is about to write its report.
void HoldErrorLinesForCheckerReport();
