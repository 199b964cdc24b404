// Processor time of the real program (headless, or in a window of a virtual X
// server) while its title waits for the player, and of its engine thread while
// the sample game plays itself (auto mode). Each run is one whole program on
// the sample game; the times are read from /proc over 15 s once the screen
// has come to rest. Counters:
//   cpu_pct     processor time of the whole process, % of one core (goal
//               for the idle title: under 5)
//   engine_pct  in play, the busiest thread the game started (the engine
//               thread), % of one core
//   frames_s    frames presented a second (headless runs, from the probe)
//   wakes_s     times a second that a thread of the program went to sleep and
//               was woken again (voluntary context switches of all threads):
//               every timed sleep is one, and so is every wait for another
//               thread (goal in play: under 150, aim for under 100)
// MERIDALUNE_BENCH_PROGRAM names another build of the program to measure in
// its place (a before-and-after comparison).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMeasureSeconds = 15;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Processor seconds of a process or thread from its stat file.
double CpuSeconds(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string line;
    if (!std::getline(in, line)) return 0;
    // Fields after the command name (which may hold blanks) in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

std::map<int, double> ThreadSeconds(pid_t pid) {
    std::map<int, double> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out[std::atoi(e->d_name)] = CpuSeconds(dir + "/" + e->d_name + "/stat");
        closedir(d);
    }
    return out;
}

double ProcessSeconds(pid_t pid) { return CpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

// Voluntary context switches of the threads running now, summed.
uint64_t VoluntarySwitches(pid_t pid) {
    uint64_t sum = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name + "/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sum += std::stoull(line.substr(24));
        }
        closedir(d);
    }
    return sum;
}

// Processor time and wake-ups of the process over the measuring time.
struct Measure {
    explicit Measure(pid_t pid) : pid(pid), cpu(ProcessSeconds(pid)), wakes(VoluntarySwitches(pid)) {}
    void Report(benchmark::State& state) const {
        // A thread that ended in between takes its count along: wakes_s is at least this.
        const uint64_t w = VoluntarySwitches(pid);
        state.counters["cpu_pct"] = 100.0 * (ProcessSeconds(pid) - cpu) / kMeasureSeconds;
        state.counters["wakes_s"] = double(w > wakes ? w - wakes : 0) / kMeasureSeconds;
    }
    pid_t pid;
    double cpu;
    uint64_t wakes;
};

// A game folder with the program to measure in it.
bool PrepareFolder(const launch::GameFolder& folder, benchmark::State& state) {
    if (!folder.Ready()) {
        state.SkipWithError(folder.Error().c_str());
        return false;
    }
    if (const char* other = std::getenv("MERIDALUNE_BENCH_PROGRAM")) {
        std::error_code ec;
        fs::copy_file(other, folder.Root() / "meridalune", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            state.SkipWithError(("cannot copy " + std::string(other)).c_str());
            return false;
        }
    }
    return true;
}

// Waits until the probe's frame has stayed the same for two seconds, at least
// `notBefore` seconds after the start (the logo and the title's fade-in).
bool WaitAtRest(probe::Reader& reader, int notBefore, int limit = 90) {
    const auto start = Clock::now();
    probe::Frame last, f;
    auto since = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(limit)) {
        Pause(250);
        if (!reader.ReadFrame(&f)) continue;
        if (f.pixels != last.pixels) {
            last = f;
            since = Clock::now();
        } else if (Clock::now() - since > std::chrono::seconds(2) &&
                   Clock::now() - start > std::chrono::seconds(notBefore)) {
            return true;
        }
    }
    return false;
}

void AppendInput(const fs::path& probeFolder, const std::string& lines) {
    std::ofstream(probeFolder / probe::kInputFile, std::ios::app) << lines;
}

// A headless run with a probe, brought to its title at rest; the process id,
// or -1 (the run killed and the benchmark skipped) when it never gets there.
pid_t StartAtTitle(const launch::GameFolder& folder, const fs::path& probeFolder, probe::Reader* reader,
                   benchmark::State& state) {
    fs::create_directories(probeFolder);
    reader->Open(probeFolder.string());
    const pid_t pid = launch::Spawn(folder.Root(), {std::string(probe::kEnvironment) + "=" + probeFolder.string()},
                                    folder.Root() / "stderr.txt");
    if (pid > 0 && WaitAtRest(*reader, 8)) return pid;
    launch::Kill(pid);
    state.SkipWithError("the title did not come to rest");
    return -1;
}

void IdleTitleHeadless(benchmark::State& state) {
    for (auto _ : state) {
        launch::GameFolder folder("idle-title");
        if (!PrepareFolder(folder, state)) return;
        const fs::path probeFolder = folder.Root() / "probe";
        probe::Reader reader;
        const pid_t pid = StartAtTitle(folder, probeFolder, &reader, state);
        if (pid <= 0) return;
        probe::Frame before, after;
        reader.ReadFrame(&before);
        const Measure measure(pid);
        Pause(kMeasureSeconds * 1000);
        measure.Report(state);
        reader.ReadFrame(&after);
        launch::Kill(pid);
        state.counters["frames_s"] = double(after.presented - before.presented) / kMeasureSeconds;
    }
}

// A virtual X server on a free display, for the time of a run.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The server writes its display number to the descriptor once it takes connections.
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) Stop();
        m_display = ":" + number;
    }
    ~VirtualDisplay() { Stop(); }
    bool Ready() const { return m_pid > 0; }
    const std::string& Name() const { return m_display; }

private:
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    std::string m_display;
};

void IdleTitleInWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            state.SkipWithError("no virtual X server (Xvfb) here");
            return;
        }
        VirtualDisplay display;
        if (!display.Ready()) {
            state.SkipWithError("the virtual X server did not start");
            return;
        }
        launch::GameFolder folder("idle-window");
        if (!PrepareFolder(folder, state)) return;
        const pid_t pid = launch::Spawn(folder.Root(), {"MERIDALUNE_HEADLESS=0", "DISPLAY=" + display.Name()},
                                        folder.Root() / "stderr.txt");
        // No probe in a window: the logo and the title's fade-in are over by then.
        Pause(12000);
        const Measure measure(pid);
        Pause(kMeasureSeconds * 1000);
        measure.Report(state);
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        launch::Kill(pid);
        if (ended) {
            state.SkipWithError("the program ended early");
            return;
        }
    }
}

void EngineThreadInPlay(benchmark::State& state) {
    for (auto _ : state) {
        launch::GameFolder folder("play");
        if (!PrepareFolder(folder, state)) return;
        const fs::path probeFolder = folder.Root() / "probe";
        probe::Reader reader;
        const pid_t pid = StartAtTitle(folder, probeFolder, &reader, state);
        if (pid <= 0) return;
        std::set<int> titleThreads;
        for (auto& [tid, s] : ThreadSeconds(pid)) titleThreads.insert(tid);
        // New game (the title's first button), then auto mode: the story
        // reads itself, scene after scene.
        AppendInput(probeFolder, "move 170 447\nwait 250\nmove 171 447\nwait 250\nclick left 171 447\n");
        Pause(5000);
        AppendInput(probeFolder, "key a ctrl\n");
        Pause(1000);
        const auto t0 = ThreadSeconds(pid);
        const Measure measure(pid);
        Pause(kMeasureSeconds * 1000);
        const auto t1 = ThreadSeconds(pid);
        measure.Report(state);
        launch::Kill(pid);
        double engine = 0;
        for (auto& [tid, s] : t1) {
            if (titleThreads.count(tid)) continue;
            auto it = t0.find(tid);
            engine = std::max(engine, s - (it == t0.end() ? 0.0 : it->second));
        }
        state.counters["engine_pct"] = 100.0 * engine / kMeasureSeconds;
    }
}

BENCHMARK(IdleTitleHeadless)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleTitleInWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(EngineThreadInPlay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
