/*
 * Runs the program with a probe folder of its own, feeds it scripted input and reads back what it
 * shows and sounds. The constructor makes "probe-N" under the game folder, opens the reader on it
 * and spawns the program pointed at it. Send appends input lines to the probe's input file. The
 * waits poll either the latest frame (Poll) or frames collected from the run's history (PollKept),
 * and a check must keep passing for 150 ms. KeepHistory must come before WaitForKept,
 * ClickUntilKept or TakeHistory, since CollectHistory does nothing until it is called.
 */
#include "tests/frame/app/playthrough/Player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gfx/PresentTarget.h"

namespace play {

namespace {

using Clock = std::chrono::steady_clock;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Compares only the low 24 bits of each pixel. A size mismatch or an empty frame counts as wholly
// different (1.0). Example: 720 differing pixels of 800 x 450 give 0.002.
double Difference(const probe::Frame& a, const probe::Frame& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return double(differ) / double(a.pixels.size());
}

// ---- pixels -------------------------------------------------------------------

Colour Mean(const probe::Frame& f, int x, int y, int w, int h) {
    // The rectangle is clipped to the frame, and n counts only the pixels inside it; pixels are
    // read as 0xRRGGBB.
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = std::max(0, y); j < std::min(int(f.height), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(int(f.width), x + w); ++i) {
            const uint32_t p = f.At(i, j);
            r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255, ++n;
        }
    // A rectangle wholly outside the frame gives black.
    if (n == 0) return {};
    return {int(r / n), int(g / n), int(b / n)};
}

// Clipped like Mean; a pixel counts only when all three channels reach the level.
int BrightPixels(const probe::Frame& f, int x, int y, int w, int h, int level) {
    int n = 0;
    for (int j = std::max(0, y); j < std::min(int(f.height), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(int(f.width), x + w); ++i) {
            const uint32_t p = f.At(i, j);
            if (int((p >> 16) & 255) >= level && int((p >> 8) & 255) >= level && int(p & 255) >= level) ++n;
        }
    return n;
}

int OrangePixels(const probe::Frame& f, int x, int y, int w, int h) {
    int n = 0;
    for (int j = std::max(0, y); j < std::min(int(f.height), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(int(f.width), x + w); ++i) {
            const uint32_t p = f.At(i, j);
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Example: (230, 100, 40) counts, while (230, 140, 40) fails on green.
            if (r > 190 && g < 130 && b < 90) ++n;
        }
    return n;
}

// Twelve 200 x 120 blocks, row by row, covering columns 0 to 799 and rows 75 to 434 of the frame.
std::vector<Colour> Fingerprint(const probe::Frame& f) {
    std::vector<Colour> blocks;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            blocks.push_back(Mean(f, column * 200, kContentTop + row * 120, 200, 120));
    return blocks;
}

// Every channel of every block must be within 10; lists of different lengths are never alike.
bool Alike(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].r - b[i].r) > 10 || std::abs(a[i].g - b[i].g) > 10 || std::abs(a[i].b - b[i].b) > 10)
            return false;
    return true;
}

// ---- run ----------------------------------------------------------------------

Program::Program(const GameFolder& folder, const std::vector<std::string>& environment) : m_root(folder.Root()) {
    // Shared by every Program in the test process, so each run gets its own probe folder: probe-1,
    // probe-2 and so on.
    static int runs = 0;
    m_run = ++runs;
    m_probe = m_root / ("probe-" + std::to_string(m_run));
    fs::create_directories(m_probe);
    // When the reader cannot open, nothing is spawned and m_pid stays -1, so Started() is false.
    if (!m_reader.Open(m_probe.string())) return;
    std::vector<std::string> env = environment;
    env.push_back(std::string(probe::kEnvironment) + "=" + m_probe.string());
    m_pid = launch::Spawn(m_root, env, m_probe / "stderr.txt");
}

Program::~Program() { launch::Kill(m_pid); }

void Program::Send(const std::string& lines) {
    // The file is created by the first send; when it cannot be opened, the lines are dropped.
    const int fd = ::open((m_probe / probe::kInputFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // Completes a last line that lacks its newline; an empty string stays empty.
    const std::string text = lines.empty() || lines.back() == '\n' ? lines : lines + "\n";
    // One write: the program reads whole lines only, so a batch arrives whole.
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

std::string Program::ClickLines(int x, int y, const char* button) {
    // Menus take a click only on the item the resting pointer highlights.
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    const std::string near = std::to_string(x + 1) + " " + std::to_string(y);
    // Example: (523, 372, "left") gives "move 523 372", "wait 250", "move 524 372", "wait 250",
    // "click left 524 372". The click lands where the pointer last moved.
    return "move " + at + "\nwait 250\nmove " + near + "\nwait 250\nclick " + button + " " + near + "\n";
}

void Program::Click(int x, int y, const char* button) { Send(ClickLines(x, y, button)); }

void Program::Key(const std::string& key) { Send("key " + key + "\n"); }

probe::Frame Program::Frame() const {
    probe::Frame f;
    // A failed read leaves the frame empty.
    m_reader.ReadFrame(&f);
    return f;
}

void Program::KeepHistory() {
    m_history.clear();
    m_historyLost = 0;
    m_historyLooked = 0;
    // Only what comes from now on.
    std::vector<probe::Frame> before;
    // Reading into a throwaway vector moves m_historyNext past the frames already there.
    m_reader.ReadHistory(&m_historyNext, &before);
    m_keeping = true;
}

void Program::CollectHistory() {
    // ReadHistory's result, the frames lost since the last read, adds to the lost count; new
    // frames append to m_history.
    if (m_keeping) m_historyLost += m_reader.ReadHistory(&m_historyNext, &m_history);
}

std::vector<probe::Frame> Program::TakeHistory(uint64_t* lost) {
    CollectHistory();
    m_keeping = false;
    m_historyLooked = 0;
    *lost = m_historyLost;
    // m_history is moved out; *lost must point somewhere.
    return std::move(m_history);
}

bool Program::Poll(const Check& check, int seconds) {
    // A check counts once it has held for a moment: a frame in the middle of a
    // fade or a change of screen may pass it by chance.
    constexpr auto kHeld = std::chrono::milliseconds(150);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    bool holding = false;
    Clock::time_point since = Clock::now();
    probe::Frame f;
    while (Clock::now() < end) {
        CollectHistory();
        if (m_reader.ReadFrame(&f) && check(f)) {
            // Any frame that fails, or a failed read, restarts the moment. Example: passes at 0,
            // 50, 100 and 160 ms return at 160.
            if (!holding) since = Clock::now();
            holding = true;
            if (Clock::now() - since >= kHeld) return true;
        } else {
            holding = false;
        }
        // Checked after the frame, so the last frame of a run that ended still counts.
        if (Ended()) break;
        Pause(30);
    }
    return false;
}

bool Program::Ended() {
    // Once the run is reaped its id is gone: waitpid must not see -1, which
    // stands for any child of the test.
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
    return m_pid <= 0;
}

bool Program::WaitFor(const std::string& what, const Check& check, int seconds) {
    if (Poll(check, seconds)) return true;
    KeepFrame(what);
    return false;
}

bool Program::PollKept(const Check& check, int seconds) {
    // As Poll, but the moment counts on the clock the frames were shown by.
    constexpr uint64_t kHeldMicros = 150000;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    bool holding = false;
    uint64_t since = 0;
    for (;;) {
        // What the run showed before it ended counts too.
        const bool ended = Ended() || Clock::now() >= end;
        CollectHistory();
        for (; m_historyLooked < m_history.size(); ++m_historyLooked) {
            const probe::Frame& f = m_history[m_historyLooked];
            if (!check(f)) {
                // A frame is kept once, however long it stays: the ones that
                // passed were on screen until this one came.
                if (holding && f.shownAtMicros - since >= kHeldMicros) return true;
                holding = false;
                continue;
            }
            if (!holding) since = f.shownAtMicros;
            holding = true;
            if (f.shownAtMicros - since >= kHeldMicros) return true;
        }
        if (ended) return false;
        Pause(30);
    }
}

bool Program::MissedKept(const std::string& what) {
    // Always false, so the callers' "||" yields false after a non-fatal test failure.
    KeepFrame(what);
    ADD_FAILURE() << what << ": not in any of the " << m_history.size() << " frames kept ("
                  << m_historyLost << " gone before they could be collected)";
    return false;
}

bool Program::WaitForKept(const std::string& what, const Check& check, int seconds) {
    return PollKept(check, seconds) || MissedKept(what);
}

bool Program::ClickUntilKept(const std::string& what, int x, int y, const Check& check, int seconds) {
    // m_historyLooked persists across attempts, so each poll only examines frames newer than those
    // already judged.
    return Resend(ClickLines(x, y, "left"), seconds, [&] { return PollKept(check, seconds); }) || MissedKept(what);
}

bool Program::WaitForSettled(const std::string& what, const Check& check, int seconds) {
    probe::Frame before;
    return WaitFor(what, [&](const probe::Frame& f) {
        // The first comparison is against an empty frame, so it never settles; each unsettled
        // frame is followed by a 200 ms pause. The compared frames therefore lie at least that far
        // apart.
        const bool settled = Difference(before, f) < 0.002;
        before = f;
        if (!settled) Pause(200);
        return settled && check(f);
    }, seconds);
}

bool Program::ClickUntil(const std::string& what, int x, int y, const Check& check, const char* button, int seconds) {
    return SendUntil(what, ClickLines(x, y, button), check, seconds);
}

bool Program::KeyUntil(const std::string& what, const std::string& key, const Check& check, int seconds) {
    return SendUntil(what, "key " + key + "\n", check, seconds);
}

bool Program::Resend(const std::string& lines, int seconds, const std::function<bool()>& poll) {
    // Example: seconds 12 gives 5 attempts, 5 gives 12, and 0 gives 60 (the inner max avoids
    // dividing by zero).
    const int attempts = std::max(5, 60 / std::max(1, seconds));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Send(lines);
        if (poll()) return true;
    }
    return false;
}

bool Program::SendUntil(const std::string& what, const std::string& lines, const Check& check, int seconds) {
    if (Resend(lines, seconds, [&] { return Poll(check, seconds); })) return true;
    KeepFrame(what);
    return false;
}

bool Program::WaitForSound(const std::string& what, double level, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && !Ended())
        if (SoundLevel(500) >= level) return true;
    KeepFrame(what);
    return false;
}

void Program::Passed(const std::string& step) {
    // Shared across all runs in the process: numbering and time count from the first call.
    static int passed = 0;
    static const Clock::time_point start = Clock::now();
    if (std::getenv("MERIDALUNE_KEEP_FRAMES")) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++passed);
        KeepFrame(number + step);
        std::printf("%6.1f s  %s\n", std::chrono::duration<double>(Clock::now() - start).count(), step.c_str());
    }
}

double Program::SoundLevel(int ms) const {
    const probe::Sound before = m_reader.ReadSound();
    Pause(ms);
    return m_reader.ReadSound().LevelSince(before);
}

int Program::WaitExit(int seconds) {
    const int code = launch::WaitExit(m_pid, seconds, [this] { KeepFrame("exit"); });
    // Marks the run as gone, so Ended reports it and nothing waits on the old id again.
    m_pid = -1;
    return code;
}

std::string Program::Stderr() const { return launch::ReadAll(m_probe / "stderr.txt"); }

void Program::KeepFrame(const std::string& name) const {
    probe::Frame f;
    // Without a frame no picture is written. The stride is width × 4 bytes.
    if (!m_reader.ReadFrame(&f)) return;
    MemoryPresentTarget picture;
    picture.PresentFrame(f.pixels.data(), int(f.width), int(f.height), int(f.width) * 4);
    picture.WritePng("playthrough-" + name + ".png");
}

}  // namespace play
