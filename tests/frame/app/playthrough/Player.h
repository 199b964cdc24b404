#pragma once
// A player at the real program: a folder with the program and the sample game,
// a run of the program headless in it, input sent while it runs, and what the
// run shows and sounds read back through its probe (platform/core/PlayProbe.h).
// Every wait is for something to be seen, with a generous time limit for a
// loaded machine; a wait that fails keeps the last frame as a PNG picture in
// the test's folder for the reader of the failure, and a passing run leaves
// none.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"

namespace play {

namespace fs = std::filesystem;

// Screen coordinates of the 800 x 600 window; the pictures of the game fill
// the 800 x 450 area below the top 75 rows.
constexpr int kContentTop = 75;

// A game folder of its own: the program, a link to the sample's packs (the
// runs leave them as they are), and the program's settings, saves, registry
// and instance lock, none of them shared.
using GameFolder = launch::GameFolder;

struct Colour {
    int r = 0, g = 0, b = 0;
    int Brightness() const { return (r + g + b) / 3; }
    // The warm amber of a setting in force or a current page.
    bool Amber() const { return r > 140 && r - b > 60 && g > b; }
};

// Mean colour of a rectangle of the window.
Colour Mean(const probe::Frame& f, int x, int y, int w, int h);
// How many pixels of the rectangle are bright (all channels at least `level`).
int BrightPixels(const probe::Frame& f, int x, int y, int w, int h, int level = 200);
// How many pixels of the rectangle are the orange-red of a highlighted choice.
int OrangePixels(const probe::Frame& f, int x, int y, int w, int h);

// The look of the picture area above the message window: mean colours of a
// grid of blocks, to tell one scene's picture from another.
std::vector<Colour> Fingerprint(const probe::Frame& f);
bool Alike(const std::vector<Colour>& a, const std::vector<Colour>& b);
// Share of pixels that differ between two frames of one size (1 when the sizes differ).
double Difference(const probe::Frame& a, const probe::Frame& b);

using Check = std::function<bool(const probe::Frame&)>;

// One run of the program in a game folder.
class Program {
public:
    // `environment` adds variables to the run's ("NAME=value").
    explicit Program(const GameFolder& folder, const std::vector<std::string>& environment = {});
    ~Program();  // a run still going is killed
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_pid > 0; }

    // Input lines in the scripted-input form, played from now on.
    void Send(const std::string& lines);
    // The pointer moves onto the place, rests there a moment, and clicks.
    void Click(int x, int y, const char* button = "left");
    void Key(const std::string& key);

    // The last frame presented (empty before the first).
    probe::Frame Frame() const;
    // From now on every frame shown is kept, at the history's smaller size
    // with the moment it was shown (program clock), as the run's history
    // holds it; each look at the screen collects what came meanwhile.
    void KeepHistory();
    // The frames kept since KeepHistory, oldest first; keeping stops. *lost
    // counts the frames that were gone from the history before they could be
    // collected.
    std::vector<probe::Frame> TakeHistory(uint64_t* lost);
    // Waits until a frame passes the check; when none does in time (or the
    // run ends first) the last frame is kept as "playthrough-<what>.png" in the
    // test's folder and the result is false.
    bool WaitFor(const std::string& what, const Check& check, int seconds = 90);
    // Waits until a frame kept since KeepHistory passes the check and goes on
    // passing it for a moment of the program's clock. Every kept frame is
    // looked at, however late this side gets to it, so a screen shown only
    // briefly is seen on a busy machine too. Checks take the kept frames at
    // their smaller size (Frame::scale).
    bool WaitForKept(const std::string& what, const Check& check, int seconds = 90);
    // Clicks at the place until a kept frame passes the check, as ClickUntil.
    bool ClickUntilKept(const std::string& what, int x, int y, const Check& check, int seconds = 12);
    // Waits until the screen has stopped changing (two frames, some time
    // apart, alike) and passes the check.
    bool WaitForSettled(const std::string& what, const Check& check, int seconds = 90);
    // Clicks at the place until the screen passes the check: a screen that is
    // still fading in may not take the first click. Each try waits `seconds`;
    // the frame is kept only when the last try fails too.
    bool ClickUntil(const std::string& what, int x, int y, const Check& check, const char* button = "left",
                    int seconds = 12);
    // Presses a key until the screen passes the check.
    bool KeyUntil(const std::string& what, const std::string& key, const Check& check, int seconds = 12);
    // Sends input lines until the screen passes the check.
    bool SendUntil(const std::string& what, const std::string& lines, const Check& check, int seconds = 12);
    // Waits until the sound mixed over half a second is at least `level` loud.
    bool WaitForSound(const std::string& what, double level, int seconds = 60);
    // Mean magnitude of the sound mixed over the next `ms` milliseconds.
    double SoundLevel(int ms) const;
    // Waits for the run's end: its exit code, or -1 (killed after the limit).
    int WaitExit(int seconds = 90);
    // The run's error output so far.
    std::string Stderr() const;
    // Keeps the last frame as "playthrough-<name>.png" in the test's folder.
    void KeepFrame(const std::string& name) const;
    // With MERIDALUNE_KEEP_FRAMES set, keeps the frame of every step passed,
    // numbered in order, for looking at the screens.
    void Passed(const std::string& step);

private:
    // Waits until a frame passes the check (and goes on passing it for a
    // moment), at most `seconds` and no longer than the run lasts.
    bool Poll(const Check& check, int seconds);
    // The same over the kept frames not yet looked at.
    bool PollKept(const Check& check, int seconds);
    // A wait over the kept frames failed: keeps the last frame, and says so.
    bool MissedKept(const std::string& what);
    // Sends the lines, then polls, again until a poll passes (each poll
    // waits up to `seconds`; at least a minute in all).
    bool Resend(const std::string& lines, int seconds, const std::function<bool()>& poll);
    // Whether the run has ended (it is reaped when it has).
    bool Ended();
    // Collects the frames of the history while they are kept.
    void CollectHistory();
    // The input lines of Click.
    static std::string ClickLines(int x, int y, const char* button);

    fs::path m_root;
    fs::path m_probe;
    pid_t m_pid = -1;
    int m_run = 0;
    probe::Reader m_reader;
    bool m_keeping = false;
    uint64_t m_historyNext = 0;
    uint64_t m_historyLost = 0;
    size_t m_historyLooked = 0;  // kept frames a wait has looked at
    std::vector<probe::Frame> m_history;
};

}  // namespace play
