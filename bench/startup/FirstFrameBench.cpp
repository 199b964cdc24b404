// Starts the real program headless on the sample game, in a game folder as a
// player has it, and times each start from the launch until the program has
// presented its first frame (seen through its probe); the program is then
// ended. Reports the wall time, the processor time the program had used by
// then (all its threads, ended ones too), and "vs_goal": the median wall time
// over 150 ms.
//
//   bench_startup [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/PlayProbe.h"
#include "tests/frame/app/ProgramLaunch.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoalSeconds = 0.150;

// Stops the program where it is and ends it; the processor time it had used
// (every thread it ran, those that had already ended too), from the kernel's
// account of the ended child. 0 when it cannot be had.
double StopAndTakeProcessorSeconds(pid_t pid) {
    ::kill(pid, SIGSTOP);
    ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return 0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_FirstFrame(benchmark::State& state) {
    launch::GameFolder folder("bench-start");
    if (!folder.Ready()) {
        state.SkipWithError(folder.Error().c_str());
        return;
    }
    std::vector<double> wall, cpu;
    int run = 0;
    for (auto _ : state) {
        const fs::path probeFolder = folder.Root() / ("probe-" + std::to_string(++run));
        fs::create_directories(probeFolder);
        probe::Reader reader;
        if (!reader.Open(probeFolder.string())) {
            state.SkipWithError("cannot open the probe");
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = launch::Spawn(folder.Root(), {std::string(probe::kEnvironment) + "=" + probeFolder.string()},
                                        probeFolder / "stderr.txt");
        if (pid < 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        probe::Frame frame;
        bool shown = false;
        const auto limit = t0 + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            if (reader.ReadFrame(&frame)) {
                shown = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double used = StopAndTakeProcessorSeconds(pid);
        if (!shown) {
            state.SkipWithError("the program presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
        wall.push_back(seconds);
        cpu.push_back(used);
    }
    state.counters["median_ms"] = Median(wall) * 1e3;
    state.counters["cpu_median_ms"] = Median(cpu) * 1e3;
    state.counters["vs_goal"] = Median(wall) / kGoalSeconds;
}

}  // namespace

BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
