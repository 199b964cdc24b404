#pragma once
// The program's own output never holds it up. Its standard output and error
// may lead to a terminal whose output was stopped (Ctrl+S), to a launcher's
// pipe that nobody reads or that is full, or to a pipe whose reader has gone.
// A line written there would wait until the output goes on (with the main
// thread, or a lock, held meanwhile), or end the process by SIGPIPE before its
// shut-down could save anything.
//
// KeepOutputFromHoldingUp makes each of the two that leads to a terminal, a
// pipe or another device a description of this process's own, opened anew and
// set not to wait (the launcher's description, which a shell or a terminal
// shares, is left as it was): what cannot be written at once is dropped, the
// lines written to the error log are kept there. A write to a pipe whose
// reader has gone fails rather than ending the process. A file is left as it
// is: nobody holds its writes up. So is a socket, which cannot be opened anew.
//
// Call it first thing, before any other thread starts.
void KeepOutputFromHoldingUp();

// Makes the one descriptor (1 or 2) its own that does not wait, as above.
// False when it is left as it was (a file, a socket, a descriptor not open for
// writing, or one that cannot be opened anew).
bool MakeOutputUnheld(int fd);
