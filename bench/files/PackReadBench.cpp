// Reads every entry of a large generated pack (raw and "DFLT" entries, several
// hundred MB, built in a temporary folder at start) and reports the bytes per
// second of each way of reading, next to a plain read of the same bytes.
//
// BM_PlainSequentialRead reads the raw entries' stored bytes straight from the
// pack files, 1 MiB at a time, in the order the entry rows read them; it is the
// yardstick. Each entry row times, in every iteration, its own read and the
// matching plain work on the same bytes back to back (in alternating order),
// and "vs_plain" is the median of those paired ratios (1.0 = no cost over the
// plain read): both figures come from the same moments of the same run, so a
// machine that drifts or is busy moves both alike. The plain work for "DFLT"
// entries is a plain read of their stored bytes followed by inflating them
// with zlib, as the file layer must.
//
// BM_StreamRawEntries measures the first pass of a process, as a player's
// first movie is: each iteration runs two fresh processes over the pack built
// here (page cache warm), one reading the raw entries streamed and one reading
// them plainly, in alternating order, and "vs_plain" is the median of their
// paired ratios. BM_StreamRawEntriesRepeated is the same read repeated within
// one process.
//
//   bench_files [--benchmark_filter=...]      ML_BENCH_PACK_MB=<size> to scale
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/frame/files/FileHandle.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "bench/support/FreshProcess.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kRawEntry = 4u << 20;
constexpr size_t kPackedEntry = 2u << 20;
constexpr size_t kChunk = 1u << 20;

struct BenchPack {
    std::string root;
    std::string packPath;
    std::vector<std::u16string> raw, packed;
    uint64_t rawBytes = 0, packedBytes = 0;
    // Where each entry's stored bytes lie in the pack files.
    struct Stored {
        std::u16string partPath;
        uint64_t start = 0;   // of the bytes after the prefix kept in the index
        uint64_t length = 0;  // the same bytes
        uint64_t unpacked = 0;
    };
    std::vector<Stored> rawStored, packedStored;

    bool owner = true;  // built the pack, removes it at the end

    // Builds the pack in a new folder, or (a fresh process of the first-pass
    // row) opens the one built in `existing`.
    explicit BenchPack(const std::string& existing = {}) {
        DebugSink quiet = [](std::u16string_view) {};
        SetDebugSink(quiet);
        const char* mb = std::getenv("ML_BENCH_PACK_MB");
        size_t totalMb = mb ? std::strtoul(mb, nullptr, 10) : 320;
        size_t rawCount = std::max<size_t>(1, totalMb * 2 / 3 / 4);
        size_t packedCount = std::max<size_t>(1, totalMb / 3 / 2);

        owner = existing.empty();
        std::string pattern = (fs::temp_directory_path() / "ml_bench_files_XXXXXX").string();
        root = !owner ? existing : ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        fs::create_directories(root + "/Packs");
        packPath = root + "/Packs/Bench.GPK";

        std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
        packbuilder::PackWriter writer(key);
        uint32_t x = 12345;
        for (size_t i = 0; i < rawCount; ++i) {
            packbuilder::PackInput in;
            in.name = u"Movie/m" + Utf8ToWide(std::to_string(i)) + u".wmv";
            raw.push_back(in.name);
            rawBytes += kRawEntry;
            if (!owner) continue;
            in.data.resize(kRawEntry);
            for (auto& b : in.data) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
            in.prefixLength = 7;
            in.part = uint16_t(i % 2);
            writer.Add(std::move(in));
        }
        const std::string line = "[PrintText]=\"A voice across the water, and then the lights.\"\r\n";
        for (size_t i = 0; i < packedCount; ++i) {
            packbuilder::PackInput in;
            in.name = u"Script/s" + Utf8ToWide(std::to_string(i)) + u".tcs";
            packed.push_back(in.name);
            if (!owner) continue;  // (packedBytes stays 0: the fresh processes read raw entries only)
            while (in.data.size() < kPackedEntry) {
                in.data.insert(in.data.end(), line.begin(), line.end());
                in.data.push_back(uint8_t('0' + (x = x * 1664525u + 1013904223u) % 10));
            }
            in.storage = packbuilder::Storage::Deflate;
            packedBytes += in.data.size();
            writer.Add(std::move(in));
        }
        std::string error;
        if (owner && !writer.Write(packPath, &error)) std::abort();

        SetModuleDirectory(Utf8ToWide(root));
        ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), u"", false});
        PackGroup::SetIndexKey(key.data(), key.size());
        if (!OpenPatchFile(u"Bench")) std::abort();
        GetStreamEngine().StartEngine();
        rawStored = Locate(raw);
        packedStored = Locate(packed);
        if (!owner) return;
        PlainRead(rawStored);  // warm the page cache
        PlainReadAndInflate(packedStored);
    }

    ~BenchPack() {
        GetStreamEngine().Stop();
        ClosePacks();
        std::error_code ec;
        if (owner) fs::remove_all(root, ec);
    }

    static std::vector<Stored> Locate(const std::vector<std::u16string>& names) {
        std::vector<Stored> out;
        for (const auto& name : names) {
            auto reader = FindFileInPacks(u"Bench/" + name);
            if (!reader) std::abort();
            const uint64_t prefix = std::min<uint64_t>(reader->GetPrefixLength(), reader->GetStoredSize());
            out.push_back({reader->GetPartPath(), reader->GetDataStart(), reader->GetStoredSize() - prefix,
                           reader->GetValue()});
        }
        return out;
    }

    // Reads each entry's stored bytes from its pack file in chunks (1 MiB
    // unless told), one open per entry as the entry reads do.
    static uint64_t PlainRead(const std::vector<Stored>& entries, size_t chunk = kChunk) {
        std::vector<uint8_t> buf(chunk);
        uint64_t total = 0;
        for (const Stored& e : entries) {
            FileHandle f;
            if (!f.Open(e.partPath.c_str(), FileHandle::kModeRead) || !f.Seek(int64_t(e.start))) std::abort();
            for (uint64_t left = e.length; left > 0;) {
                const uint64_t n = f.Read(buf.data(), std::min<uint64_t>(left, buf.size()));
                if (n == 0 || n == FileHandle::kError) std::abort();
                total += n;
                left -= n;
            }
        }
        return total;
    }

    // Reads each entry's stored bytes whole and inflates them with zlib.
    static uint64_t PlainReadAndInflate(const std::vector<Stored>& entries) {
        std::vector<uint8_t> packed, unpacked;
        uint64_t total = 0;
        for (const Stored& e : entries) {
            FileHandle f;
            packed.resize(size_t(e.length));
            unpacked.resize(size_t(e.unpacked));
            if (!f.Open(e.partPath.c_str(), FileHandle::kModeRead) || !f.Seek(int64_t(e.start)) ||
                f.Read(packed.data(), packed.size()) != packed.size())
                std::abort();
            uLongf outLen = uLongf(unpacked.size());
            if (uncompress(unpacked.data(), &outLen, packed.data(), uLong(packed.size())) != Z_OK) std::abort();
            total += outLen;
        }
        return total;
    }
};

BenchPack& Pack() {
    static BenchPack pack;
    return pack;
}

template <class Open>
uint64_t ReadEntries(const std::vector<std::u16string>& names, Open open, size_t chunk = kChunk) {
    std::vector<uint8_t> buf(chunk);
    uint64_t total = 0;
    for (const auto& name : names) {
        std::u16string path = u"Bench/" + name;
        IFaceHolder<IFile> f;
        f.Attach(open(path.c_str()));
        if (!f) std::abort();
        while (uint32_t n = f->Read(buf.data(), uint32_t(buf.size()))) total += n;
    }
    return total;
}

template <class Body>
double SecondsOf(Body body) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(body());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    double median = *mid;
    if (v.size() % 2 == 0) median = (median + *std::max_element(v.begin(), mid)) / 2;
    return median;
}

// Times `body` and, right beside it in every iteration, `plain` on the same
// bytes (each first in every other iteration). Reports the body's throughput
// and the median of the paired time ratios.
template <class Body, class Plain>
void MeasureAgainstPlain(benchmark::State& state, uint64_t bytes, Body body, Plain plain) {
    Pack();  // built before the first timing
    std::vector<double> ratios;
    for (auto _ : state) {
        double own, yardstick;
        if (ratios.size() % 2 == 0) {
            own = SecondsOf(body);
            yardstick = SecondsOf(plain);
        } else {
            yardstick = SecondsOf(plain);
            own = SecondsOf(body);
        }
        state.SetIterationTime(own);
        ratios.push_back(own / yardstick);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["vs_plain"] = Median(ratios);
}

uint64_t PlainRaw() { return BenchPack::PlainRead(Pack().rawStored); }
uint64_t PlainPacked() { return BenchPack::PlainReadAndInflate(Pack().packedStored); }

void BM_PlainSequentialRead(benchmark::State& state) {
    Pack();
    for (auto _ : state) benchmark::DoNotOptimize(PlainRaw());
    state.SetBytesProcessed(int64_t(Pack().rawBytes) * state.iterations());
}

void BM_ReadRawEntries(benchmark::State& state) {
    MeasureAgainstPlain(state, Pack().rawBytes, [] { return ReadEntries(Pack().raw, OpenGameFile); }, PlainRaw);
}

void BM_ReadDfltEntries(benchmark::State& state) {
    MeasureAgainstPlain(state, Pack().packedBytes, [] { return ReadEntries(Pack().packed, OpenGameFile); },
                        PlainPacked);
}

void BM_ReadEveryEntry(benchmark::State& state) {
    MeasureAgainstPlain(
        state, Pack().rawBytes + Pack().packedBytes,
        [] { return ReadEntries(Pack().raw, OpenGameFile) + ReadEntries(Pack().packed, OpenGameFile); },
        [] { return PlainRaw() + PlainPacked(); });
}

uint64_t StreamRaw(BenchPack& pack, size_t chunk = kChunk) {
    return ReadEntries(
        pack.raw, [](const char16_t* p) -> IFile* { return OpenStreamFile(p, 0x80000); }, chunk);
}

void BM_StreamRawEntriesRepeated(benchmark::State& state) {
    MeasureAgainstPlain(state, Pack().rawBytes, [] { return StreamRaw(Pack()); }, PlainRaw);
}

// A fresh process: opens the pack as the program does at its start, then
// times one read of every raw entry, streamed or plain, in chunks of the
// given size.
int ReadInChild(const std::string& how, const std::string& root, size_t chunk) {
    BenchPack pack(root);
    if (chunk == 0) return 2;
    const bool streamed = how == "stream";
    if (!streamed && how != "plain") return 2;
    uint64_t expected = pack.rawBytes;
    if (!streamed)
        for (const auto& e : pack.rawStored) expected -= e.unpacked - e.length;  // the prefix kept in the index
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t bytes = streamed ? StreamRaw(pack, chunk) : BenchPack::PlainRead(pack.rawStored, chunk);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return bytes == expected ? fresh::Answer(seconds) : 1;
}

// The argument is the size of each read in KiB: 1024 as a whole-file reader
// takes them, 64 as the movie reader does (through the ring).
void BM_StreamRawEntries(benchmark::State& state) {
    const std::string root = Pack().root;
    const std::string chunk = std::to_string(state.range(0) * 1024);
    std::vector<double> ratios;
    for (auto _ : state) {
        double own, yardstick;
        if (ratios.size() % 2 == 0) {
            own = fresh::Run({"stream", root, chunk});
            yardstick = fresh::Run({"plain", root, chunk});
        } else {
            yardstick = fresh::Run({"plain", root, chunk});
            own = fresh::Run({"stream", root, chunk});
        }
        if (own <= 0 || yardstick <= 0) {
            state.SkipWithError("a fresh process failed");
            return;
        }
        state.SetIterationTime(own);
        ratios.push_back(own / yardstick);
    }
    state.SetBytesProcessed(int64_t(Pack().rawBytes) * state.iterations());
    state.counters["vs_plain"] = Median(ratios);
}

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRawEntries)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadDfltEntries)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadEveryEntry)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StreamRawEntries)->Arg(1024)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_StreamRawEntriesRepeated)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (fresh::IsChild(argc, argv)) {
        const auto args = fresh::ChildArgs(argc, argv);
        return args.size() == 3 ? ReadInChild(args[0], args[1], std::strtoul(args[2].c_str(), nullptr, 10)) : 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
