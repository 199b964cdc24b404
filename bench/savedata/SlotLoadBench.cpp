// Saves and loads a slot whose back log holds 1,000 or 10,000 entries (route
// points, each with its copy of the game flags, as a long play gathers them;
// about 1.7 KB each) through the engine's save slots, in a temporary folder.
// The save is the whole save as the save screen makes it (slot file and flag
// file, each replaced on disk), in the process that gathered the back log, as
// in play; the load reads the slot file back into the back log in a fresh
// process each time, as a load from the title does (only the load is timed).
// The load's counter "vs_save" is its time over the save's time for the same
// slot (so 2.0 = a load takes twice as long as the save).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "GameEngine/frame/system/Paths.h"
#include "bench/support/FreshProcess.h"
#include "platform/core/Text.h"
#include "tests/film/savedata/SaveTestSupport.h"

namespace fs = std::filesystem;
using namespace FILM;

namespace {

constexpr int kFlagsPerEntry = 38;
constexpr int kSlot = 7;

SaveSettings SlotNames() { return test::Names(u"Save/Slot%02d.dat", u"Save%02d", u"Save/Flag.dat"); }

std::u16string Name(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return Utf8ToWide(buf);
}

// A save folder with one slot of `entries` back-log entries in it.
class SlotFolder {
public:
    explicit SlotFolder(int entries) {
        SetDebugSink([](std::u16string_view) {});
        SetMessageBoxSink(&m_boxes);
        std::string pattern = (fs::temp_directory_path() / "ml_bench_slots_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        fs::create_directories(m_root + "/Save");
        SetModuleDirectory(Utf8ToWide(m_root));
        m_start = std::make_unique<test::Start>(SlotNames());
        test::FakeEngine& engine = m_start->engine;
        engine.pollsPerLoad = 0;
        for (int i = 0; i < kFlagsPerEntry; ++i) {
            if (i % 4 == 0) {
                FlagBase* f = engine.game->Get(Name("RouteNote%03d", i));
                f->SetString(u"the long way round by the river");
                f->Release();
            } else {
                test::FakeEngine::Set(engine.game.Get(), Name("Scene%03d_Seen", i), i * 37);
            }
        }
        engine.backLog.AddScriptChange(u"Story/Chapter01", 1.0f, engine.game.Get());
        for (int i = 0; i < entries; ++i) {
            test::FakeEngine::Set(engine.game.Get(), u"Step", i);
            engine.backLog.AddRoutePoint(Name("Story/Chapter%02d", i % 30), Name("SP%05d", i), engine.game.Get());
        }
    }

    ~SlotFolder() {
        m_start.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    bool Save() { return m_start->saves.SaveGame(kSlot, u"2024/05/01 12:00", u"01", u"by the river") == 1; }
    bool Load() { return m_start->saves.LoadGame(kSlot) == 1; }

    const std::string& Root() const { return m_root; }
    uint64_t SlotBytes() const { return fs::file_size(m_root + "/Save/Slot07.dat"); }
    size_t RoutePoints() const { return m_start->engine.backLog.GetRoutePointNames().size(); }

    // The save's time, the best of a few (the first also makes the slot).
    double SaveSeconds() {
        if (m_saveSeconds == 0) {
            double best = 1e9;
            for (int i = 0; i < 3; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                if (!Save()) std::abort();
                best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
            m_saveSeconds = best;
        }
        return m_saveSeconds;
    }

private:
    test::QuietBoxes m_boxes;
    std::string m_root;
    std::unique_ptr<test::Start> m_start;
    double m_saveSeconds = 0;
};

SlotFolder& Folder(int entries) {
    static std::map<int, std::unique_ptr<SlotFolder>> folders;
    auto& f = folders[entries];
    if (!f) f = std::make_unique<SlotFolder>(entries);
    return *f;
}

void BM_SaveSlot(benchmark::State& state) {
    SlotFolder& folder = Folder(int(state.range(0)));
    for (auto _ : state)
        if (!folder.Save()) state.SkipWithError("the save failed");
    state.counters["slot_KiB"] = double(folder.SlotBytes()) / 1024.0;
}

// A fresh process: the engine of a program at its title, then the slot's load.
int LoadInChild(const std::string& root, int entries) {
    SetDebugSink([](std::u16string_view) {});
    test::QuietBoxes boxes;
    SetMessageBoxSink(&boxes);
    SetModuleDirectory(Utf8ToWide(root));
    test::Start start(SlotNames());
    start.engine.pollsPerLoad = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const bool loaded = start.saves.LoadGame(kSlot) == 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!loaded || start.engine.backLog.GetRoutePointNames().size() != size_t(entries)) return 1;
    return fresh::Answer(seconds);
}

void BM_LoadSlot(benchmark::State& state) {
    const int entries = int(state.range(0));
    SlotFolder& folder = Folder(entries);
    const double save = folder.SaveSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const double load = fresh::Run({"load", folder.Root(), std::to_string(entries)});
        if (load < 0) {
            state.SkipWithError("the load failed");
            return;
        }
        state.SetIterationTime(load);
        seconds += load;
    }
    state.counters["slot_KiB"] = double(folder.SlotBytes()) / 1024.0;
    state.counters["save_ms"] = save * 1e3;
    state.counters["vs_save"] = seconds / double(state.iterations()) / save;
}

}  // namespace

BENCHMARK(BM_SaveSlot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSlot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv) {
    if (fresh::IsChild(argc, argv)) {
        const auto args = fresh::ChildArgs(argc, argv);
        return args.size() == 3 && args[0] == "load" ? LoadInChild(args[1], std::atoi(args[2].c_str())) : 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
