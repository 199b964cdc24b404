// How fast the movie loader decodes a generated 800 x 452 movie, compared with
// `ffmpeg -i movie.wmv -f null -` on the same file in the same run. The loader
// is driven as fast as it delivers: each engine frame is asked for as soon as
// the previous one has been shown. Goal: ratio (loader / ffmpeg) at most 1.2.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/media/movie/wmvLoader.h"
#include "common/InterfaceBase.h"
#include "tests/platform/video/MovieFixture.h"

extern char** environ;

namespace {

constexpr int kFrames = 240;  // ten seconds at 24 frames a second

// The movie in memory and in a temporary file for the ffmpeg command.
struct BenchMovie {
    std::vector<uint8_t> bytes;
    std::string path;

    BenchMovie() {
        moviefixture::MovieRecipe recipe;
        recipe.width = 800;
        recipe.height = 452;
        recipe.frames = kFrames;
        recipe.gop = 48;
        recipe.busy = true;
        bytes = moviefixture::WriteMovie(recipe);
        char name[] = "/tmp/meridalune-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) {
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path.clear();
            close(fd);
            path = name;
        }
    }
    ~BenchMovie() {
        if (!path.empty()) unlink(path.c_str());
    }
};

const BenchMovie& Movie() {
    static BenchMovie movie;
    return movie;
}

class MemoryFile final : public InterfaceBase<IStreamFile> {
public:
    explicit MemoryFile(const std::vector<uint8_t>* bytes) : m_bytes(bytes) {}
    const char16_t* GetName() override { return u"bench"; }
    uint32_t Read(void* buffer, uint32_t size) override {
        size_t n = m_pos < m_bytes->size() ? std::min<size_t>(size, m_bytes->size() - m_pos) : 0;
        std::copy_n(m_bytes->data() + m_pos, n, static_cast<uint8_t*>(buffer));
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_bytes->size()) return false;
        m_pos = position;
        return true;
    }
    bool SeekRelative(int64_t delta) override { return Seek(m_pos + delta); }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes->size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }
    bool SetPriority(int) override { return true; }
    uint32_t GetAvailable() override { return static_cast<uint32_t>(m_bytes->size() - m_pos); }

private:
    const std::vector<uint8_t>* m_bytes;
    uint64_t m_pos = 0;
};

void InstallMovie() {
    Movie();  // made before any timing
    MovieEnvironment env;
    env.openStreamFile = [](const std::u16string&, uint32_t) -> IStreamFile* {
        auto* f = new MemoryFile(&Movie().bytes);
        f->AddRef();
        return f;
    };
    SetMovieEnvironment(env);
}

// A loader that tells the owner each time it has queued a frame, so the owner
// asks for a frame once it is there, as a renderer does once a frame, instead of
// flooding the loader with clock messages.
class SignallingLoader : public wmvLoader {
public:
    using wmvLoader::wmvLoader;
    ~SignallingLoader() override { Shutdown(); }

    void WaitReads(int count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [&] { return m_reads >= count; });
    }

protected:
    void ReadNextSample() override {
        wmvLoader::ReadNextSample();
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_reads;
        m_cv.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_reads = 0;
};

// Plays the whole movie once as fast as the loader delivers; seconds taken.
double PlayThroughLoader(uint32_t format) {
    auto start = std::chrono::steady_clock::now();
    SignallingLoader loader(u"bench.wmv", format);
    loader.SetLoop(1);
    loader.Start(false);
    for (int i = 0; i < kFrames; ++i) {
        // Frame i's time as the file keeps it (whole milliseconds). The movie has
        // the engine clock's 24 frames a second, so it belongs to engine frame i.
        const int64_t due = std::llround(i * 1000.0 / 24) * 10000;
        loader.WaitReads(i + 1);
        loader.SelectFrame(static_cast<uint32_t>(i));
        if (loader.CurrentFrameTime() != due) std::fprintf(stderr, "frame %d not on show\n", i);
    }
    loader.Shutdown();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `ffmpeg -i movie -f null -`; seconds taken, or a negative value on failure.
double RunFfmpeg(const std::string& path) {
    const char* argv[] = {"ffmpeg", "-nostdin", "-v", "error", "-i", path.c_str(), "-f", "null", "-", nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoaderDecode(benchmark::State& state) {
    InstallMovie();
    const auto format = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        double s = PlayThroughLoader(format);
        state.SetIterationTime(s);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(kFrames) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoaderDecode)->Arg(kGfxFmtYUY2)->Arg(kGfxFmtX8R8G8B8)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both on the same file in the same iteration; the ratio is the loader's time over ffmpeg's.
void BM_LoaderVsFfmpeg(benchmark::State& state) {
    InstallMovie();
    if (Movie().path.empty() || Movie().bytes.empty()) {
        state.SkipWithError("could not write the movie");
        return;
    }
    double loaderTotal = 0, ffmpegTotal = 0;
    for (auto _ : state) {
        double f = RunFfmpeg(Movie().path);
        if (f < 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        double l = PlayThroughLoader(kGfxFmtYUY2);
        loaderTotal += l;
        ffmpegTotal += f;
        state.SetIterationTime(l);
    }
    state.counters["loader_ms"] = loaderTotal * 1000 / state.iterations();
    state.counters["ffmpeg_ms"] = ffmpegTotal * 1000 / state.iterations();
    state.counters["ratio"] = loaderTotal / ffmpegTotal;
}
BENCHMARK(BM_LoaderVsFfmpeg)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
