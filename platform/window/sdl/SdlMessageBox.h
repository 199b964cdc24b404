#pragma once
// Message boxes in a process of their own.
//
// A box waits for the user inside SDL's own loop (under X, on a connection of
// its own), which nothing else can end: while it waited, the program could
// neither end on a termination request nor live through the display going
// away. So each box is shown by a run of the program's own file started for
// that box alone. The caller waits for its answer; when it must leave first
// (the program is asked to end, the display went away) it ends that process
// and takes the cautious answer. Nothing of the box stays in the program: no
// thread, no connection, no call waiting on the server.
//
// A process started for a box shows it before its main function runs (a
// static initialiser of SdlMessageBox.cpp, so every program that can show a
// box can be one) and ends with the answer.

#include <cstdint>
#include <functional>
#include <string>

namespace wnd {

// The answer that changes nothing: No, Cancel, or OK where it is the only button.
int CautiousAnswer(uint32_t flags);

// Shows a box (texts in UTF-8, MB_ flags) in a process of its own and returns
// the button pressed. `leave` is asked about ten times a second while the box
// is up: when it answers true the box's process is ended and the answer is the
// cautious one, as it is when that process ends without an answer. -1, and
// *why, when the process cannot be started.
int ShowBoxInOwnProcess(const std::string& text, const std::string& caption, uint32_t flags,
                        const std::function<bool()>& leave, std::string* why);

}  // namespace wnd
