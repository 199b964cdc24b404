#pragma once
// The real program started from a test: a game folder of its own, a headless
// run in it with its error output kept in a file, and the wait for its end.
// The tests that play the program through its input, its probe or its files
// all start it this way.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace launch {

namespace fs = std::filesystem;

// How a game folder gets the sample game's packs (written once into the test's
// build folder, see tests/tools/samplegame/SampleGameFolder.h).
enum class Packs {
    Linked,  // a link to them: for runs that leave the packs as they are
    Copied,  // a copy of its own, to add to, change or damage
    None,    // no packs at all
};

// A folder as a player has it: the program copied in (it finds its packs and
// writes its user settings next to itself), "Packs", and private places for the
// instance lock and the registry store ("runtime", owner only) and for the home
// folder, so a test never meets a program the user runs, nor another test's.
// Removed at the end unless kept.
class GameFolder {
public:
    explicit GameFolder(const std::string& name, Packs packs = Packs::Linked);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const fs::path& Root() const { return m_root; }
    // False (the reason in Error()) when the folder could not be made whole.
    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_error; }
    // Leaves the folder in place for the reader of a failure.
    void Keep() { m_keep = true; }

private:
    fs::path m_root;
    bool m_ready = false;
    bool m_keep = false;
    std::string m_error;
};

// Where a started program's standard descriptors lead: its input is the
// test's, its output goes nowhere and its error output to a file made anew
// (`errors`), or to an open descriptor of the test's (`errorFd`: the same
// description, its offset and flags as they are). Those `closed` (of 0, 1
// and 2) it finds closed.
struct Streams {
    Streams() = default;
    Streams(fs::path errorFile) : errors(std::move(errorFile)) {}  // the usual case
    fs::path errors;
    int errorFd = -1;
    std::vector<int> closed;
};

// Starts the program of the folder in the folder, headless with the null sound
// sink, its settings and lock in the folder's own places; `environment` adds
// variables ("NAME=value"), and the sanitizers' settings of the test run apply
// to the program too. A variable given replaces one of these of the same name
// (a run on a display gives "MERIDALUNE_HEADLESS=0"); a name alone, without
// "=", leaves that variable out. Its standard descriptors lead where
// `streams` says. The process id, or -1 when it could not be started.
pid_t Spawn(const fs::path& folder, const std::vector<std::string>& environment, const Streams& streams);

// How a process ended: by exit with a code, by a signal, or not at all within
// the time given (it was killed then).
struct Ended {
    bool exited = false;
    int code = -1;   // when exited
    int signal = 0;  // when a signal ended it
    bool timedOut = false;
    int seconds = 0;  // the time it was given
};

// How it ended, in words: "exit code N", "ended by signal N" or "it did not
// end within N s; it was killed".
std::string HowItEnded(const Ended& ended);

// How long a run is given to end once it was asked to (or lost its window):
// seconds on a player's machine, much more on one with every processor busy
// and the checkers on. When the end must come in time, the test looks at that
// apart (the time limit's lines, when they came).
constexpr int kSecondsToEnd = 60;

// Waits at most `seconds` for the process's end. A process still running then
// is killed (after `late`, when given, has had a look at it).
Ended WaitEnd(pid_t pid, int seconds, const std::function<void()>& late = {});

// Waits as WaitEnd: the exit code, or -1 when a signal ended it or it did not
// end in time.
int WaitExit(pid_t pid, int seconds, const std::function<void()>& late = {});

// Kills the process and waits for its end (not for ever: one the kernel holds
// is left, with a line on stderr naming it).
void Kill(pid_t pid);

// The whole file (empty when it cannot be read).
std::string ReadAll(const fs::path& path);

// Whether the condition holds, looking again every 100 ms for at most `seconds`.
bool Within(int seconds, const std::function<bool()>& holds);

}  // namespace launch
