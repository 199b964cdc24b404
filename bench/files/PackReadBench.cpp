// Reads every entry of a large generated pack (raw and "DFLT" entries, several
// hundred MB, built in a temporary folder at start) and reports MB/s next to a
// plain sequential read of the same file. The counter "vs_plain" is the
// entry read's time over the plain read's time for the same pack bytes, so the
// cost of the file layer over the disk is a ratio (1.0 = no cost).
//
//   bench_files [--benchmark_filter=...]      ML_BENCH_PACK_MB=<size> to scale
#include <benchmark/benchmark.h>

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
    uint64_t packBytes = 0;
    std::vector<std::u16string> raw, packed;
    uint64_t rawBytes = 0, packedBytes = 0;
    double plainSeconds = 0;  // one plain read of the whole pack file

    BenchPack() {
        DebugSink quiet = [](std::u16string_view) {};
        SetDebugSink(quiet);
        const char* mb = std::getenv("ML_BENCH_PACK_MB");
        size_t totalMb = mb ? std::strtoul(mb, nullptr, 10) : 320;
        size_t rawCount = std::max<size_t>(1, totalMb * 2 / 3 / 4);
        size_t packedCount = std::max<size_t>(1, totalMb / 3 / 2);

        std::string pattern = (fs::temp_directory_path() / "ml_bench_files_XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        fs::create_directories(root + "/Packs");
        packPath = root + "/Packs/Bench.GPK";

        std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
        packbuilder::PackWriter writer(key);
        uint32_t x = 12345;
        for (size_t i = 0; i < rawCount; ++i) {
            packbuilder::PackInput in;
            in.name = u"Movie/m" + Utf8ToWide(std::to_string(i)) + u".wmv";
            in.data.resize(kRawEntry);
            for (auto& b : in.data) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
            in.prefixLength = 7;
            in.part = uint16_t(i % 2);
            raw.push_back(in.name);
            rawBytes += in.data.size();
            writer.Add(std::move(in));
        }
        const std::string line = "[PrintText]=\"A voice across the water, and then the lights.\"\r\n";
        for (size_t i = 0; i < packedCount; ++i) {
            packbuilder::PackInput in;
            in.name = u"Script/s" + Utf8ToWide(std::to_string(i)) + u".tcs";
            while (in.data.size() < kPackedEntry) {
                in.data.insert(in.data.end(), line.begin(), line.end());
                in.data.push_back(uint8_t('0' + (x = x * 1664525u + 1013904223u) % 10));
            }
            in.storage = packbuilder::Storage::Deflate;
            packed.push_back(in.name);
            packedBytes += in.data.size();
            writer.Add(std::move(in));
        }
        std::string error;
        if (!writer.Write(packPath, &error)) std::abort();
        packBytes = fs::file_size(packPath) + (fs::exists(packPath + "1") ? fs::file_size(packPath + "1") : 0);

        SetModuleDirectory(Utf8ToWide(root));
        ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), u"", false});
        PackGroup::SetIndexKey(key.data(), key.size());
        if (!OpenPatchFile(u"Bench")) std::abort();
        GetStreamEngine().StartEngine();

        PlainRead();  // warm the page cache
        auto t0 = std::chrono::steady_clock::now();
        PlainRead();
        plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    ~BenchPack() {
        GetStreamEngine().Stop();
        ClosePacks();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Reads the base file and its part in 1 MiB chunks.
    uint64_t PlainRead() const {
        std::vector<uint8_t> buf(kChunk);
        uint64_t total = 0;
        for (const std::string& p : {packPath, packPath + "1"}) {
            FileHandle f;
            if (!f.Open(Utf8ToWide(p).c_str(), FileHandle::kModeRead)) continue;
            for (uint64_t n; (n = f.Read(buf.data(), buf.size())) > 0 && n != FileHandle::kError;) total += n;
        }
        return total;
    }
};

BenchPack& Pack() {
    static BenchPack pack;
    return pack;
}

template <class Open>
uint64_t ReadEntries(const std::vector<std::u16string>& names, Open open) {
    std::vector<uint8_t> buf(kChunk);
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

// Reports throughput and the time ratio against a plain read of `diskBytes`.
template <class Body>
void Measure(benchmark::State& state, uint64_t bytes, uint64_t diskBytes, Body body) {
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(body());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    double plainForSameBytes = Pack().plainSeconds * double(diskBytes) / double(Pack().packBytes);
    state.counters["vs_plain"] = (seconds / double(state.iterations())) / plainForSameBytes;
}

void BM_PlainSequentialRead(benchmark::State& state) {
    Measure(state, Pack().packBytes, Pack().packBytes, [] { return Pack().PlainRead(); });
}

void BM_ReadRawEntries(benchmark::State& state) {
    Measure(state, Pack().rawBytes, Pack().rawBytes, [] { return ReadEntries(Pack().raw, OpenGameFile); });
}

void BM_ReadDfltEntries(benchmark::State& state) {
    // Compared with reading their stored (compressed) bytes from disk.
    uint64_t stored = Pack().packBytes - Pack().rawBytes;
    Measure(state, Pack().packedBytes, stored, [] { return ReadEntries(Pack().packed, OpenGameFile); });
}

void BM_ReadEveryEntry(benchmark::State& state) {
    Measure(state, Pack().rawBytes + Pack().packedBytes, Pack().packBytes, [] {
        return ReadEntries(Pack().raw, OpenGameFile) + ReadEntries(Pack().packed, OpenGameFile);
    });
}

void BM_StreamRawEntries(benchmark::State& state) {
    Measure(state, Pack().rawBytes, Pack().rawBytes, [] {
        return ReadEntries(Pack().raw, [](const char16_t* p) -> IFile* { return OpenStreamFile(p, 0x80000); });
    });
}

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRawEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDfltEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamRawEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
