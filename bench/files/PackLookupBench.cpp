// Looks names up in packs of 2,000 and 20,000 entries whose names are alike
// (voice files numbered within numbered folders, as a game ships them: many
// names of one length whose characters add up to the same sums), spelled in
// another letter case than stored, as game data names them. The counter
// "vs_2000" is the time of one lookup over that in the 2,000-entry pack (timed
// in turns with it), so how lookups grow with the pack is a ratio (1.0 = not
// at all).
//
// BM_PackLookup looks up 1,000 names spread evenly over the pack, again and
// again, as a game opens the files of its scenes: the cost of the lookup
// itself. BM_PackLookupEveryName goes through every name of the pack in a
// shuffled order, so a larger pack also pays for its index no longer fitting
// the processor's caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace {

// The stored name of entry i, and the same name as data spells it.
std::u16string StoredName(int i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Voice/Ch%02d/V%02d_%05d.ogg", i % 40, i / 1000 % 100, i);
    return Utf8ToWide(buf);
}

std::u16string LookupName(int i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "voice/ch%02d/v%02d_%05d.OGG", i % 40, i / 1000 % 100, i);
    return Utf8ToWide(buf);
}

struct LookupPacks {
    std::string root;

    LookupPacks() {
        SetDebugSink([](std::u16string_view) {});
        std::string pattern = (fs::temp_directory_path() / "ml_bench_lookup_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        fs::create_directories(root + "/Packs");
        const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
        for (int count : {2000, 20000}) {
            packbuilder::PackWriter writer(key);
            for (int i = 0; i < count; ++i) {
                packbuilder::PackInput in;
                in.name = StoredName(i);
                in.data = {uint8_t(i), uint8_t(i >> 8)};
                writer.Add(std::move(in));
            }
            std::string error;
            if (!writer.Write(root + "/Packs/" + PackName(count) + ".GPK", &error)) std::abort();
        }
        SetModuleDirectory(Utf8ToWide(root));
        ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), u"", false});
        PackGroup::SetIndexKey(key.data(), key.size());
        for (int count : {2000, 20000})
            if (!OpenPatchFile(Utf8ToWide(PackName(count)))) std::abort();
    }

    ~LookupPacks() {
        ClosePacks();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static std::string PackName(int count) { return "Look" + std::to_string(count); }
};

LookupPacks& Packs() {
    static LookupPacks packs;
    return packs;
}

enum class Spread { Scenes, EveryName };

// The names to look up, in a shuffled order so that consecutive lookups do
// not walk the index in its own order: 1,000 spread evenly over the pack, or
// every name.
std::vector<std::u16string> Queries(int count, Spread spread) {
    constexpr int kScenes = 1000;
    std::vector<std::u16string> names;
    if (spread == Spread::Scenes)
        for (int i = 0; i < kScenes; ++i) names.push_back(LookupName(int(int64_t(i) * count / kScenes)));
    else
        for (int i = 0; i < count; ++i) names.push_back(LookupName(i));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

size_t LookUp(const PackFileSet& set, const std::vector<std::u16string>& names, size_t from, size_t n) {
    size_t found = 0;
    PACKFILE::PackFileIndex entry;
    for (size_t i = 0; i < n; ++i) found += set.TryFind(names[(from + i) % names.size()], -1, &entry) ? 1 : 0;
    return found;
}

double SecondsOf(const PackFileSet& set, const std::vector<std::u16string>& names, size_t from, size_t n,
                 bool* allFound) {
    const auto t0 = std::chrono::steady_clock::now();
    const size_t found = LookUp(set, names, from, n);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    *allFound = *allFound && found == n;
    return seconds;
}

// Each iteration times a batch of lookups in the pack measured, then one in
// the 2,000-entry pack: the ratio comes from batches taken side by side, so a
// machine busy with other work slows both alike.
void Measure(benchmark::State& state, Spread spread) {
    const int count = int(state.range(0));
    Packs();
    const PackFileSet* set = FindPackSet(Utf8ToWide(LookupPacks::PackName(count)));
    const PackFileSet* base = FindPackSet(u"Look2000");
    if (!set || !base || set->GetBase().GetEntryCount() != size_t(count)) {
        state.SkipWithError("the pack did not open whole");
        return;
    }
    const std::vector<std::u16string> names = Queries(count, spread);
    const std::vector<std::u16string> baseNames = Queries(2000, spread);
    constexpr size_t kBatch = 1000;
    size_t at = 0;
    double seconds = 0, baseSeconds = 0;
    bool allFound = true;
    for (auto _ : state) {
        const double t = SecondsOf(*set, names, at, kBatch, &allFound);
        state.SetIterationTime(t);
        seconds += t;
        baseSeconds += SecondsOf(*base, baseNames, at, kBatch, &allFound);
        at += kBatch;
    }
    if (!allFound) state.SkipWithError("a name was not found");
    const double lookups = double(state.iterations()) * kBatch;
    state.SetItemsProcessed(int64_t(lookups));
    state.counters["ns_per_lookup"] = seconds / lookups * 1e9;
    state.counters["vs_2000"] = seconds / baseSeconds;
}

void BM_PackLookup(benchmark::State& state) { Measure(state, Spread::Scenes); }
void BM_PackLookupEveryName(benchmark::State& state) { Measure(state, Spread::EveryName); }

}  // namespace

BENCHMARK(BM_PackLookup)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PackLookupEveryName)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseManualTime();
