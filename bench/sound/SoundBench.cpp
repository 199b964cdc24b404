// Decoding a long generated Ogg Vorbis file through our decoders and through
// `oggdec` (vorbis-tools) on the same file in the same run, reported as a ratio;
// and the mixer's cost per second of sound with 16 voices playing.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "GameEngine/media/sound/OggVorbisACM.h"
#include "GameEngine/media/sound/VorbisfileACM.h"
#include "common/IFaceHolder.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/core/Clock.h"
#include "tests/media/sound/SoundTestSupport.h"

// Declared here because posix_spawnp below passes the bench's own environment on to oggdec.
extern char** environ;

namespace {

// Length of the generated signal; it is also the per-iteration count behind the audio_s_per_s rate
// counters.
constexpr int kSeconds = 60;

const Bytes& LongOgg() {
    // Encoded once, on the first call: 2 channels at 44100 Hz for 44100 * 60 = 2,646,000 frames
    // per channel.
    static const Bytes ogg = EncodeOgg(MakeSignal(2, 44100, 44100 * kSeconds, 9), 2, 44100, 0.4f);
    return ogg;
}

// The same bytes as a file for the command-line decoder.
const std::string& LongOggPath() {
    // Built once: mkstemps replaces the XXXXXX and keeps the last 4 characters, ".ogg", so oggdec
    // sees the suffix. The descriptor is closed at once because the bytes are written through a
    // new stream on the same name.
    static const std::string path = [] {
        char name[] = "/tmp/meridalune-bench-XXXXXX.ogg";
        const int fd = mkstemps(name, 4);
        if (fd >= 0) close(fd);
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(LongOgg().data()),
                                                    static_cast<std::streamsize>(LongOgg().size()));
        return std::string(name);
    }();
    return path;
}

// Its destructor deletes the temporary file. Its only instance is a function-local static in the
// ratio benchmark, so the file goes at program exit, and only if that benchmark ran.
struct RemoveFileAtExit {
    ~RemoveFileAtExit() { std::remove(LongOggPath().c_str()); }
};

// Pulls buffers until GetNextBuffer returns false, releasing each one. The summed byte count is
// returned so DoNotOptimize keeps the decode alive.
size_t DecodeAll(IAudioCodecModule* d) {
    size_t bytes = 0;
    IAudioDecodeBuffer* b = nullptr;
    while (d->GetNextBuffer(&b)) {
        uint32_t size = 0;
        b->GetSize(&size);
        bytes += size;
        b->Release();
    }
    return bytes;
}

size_t DecodeWithStreamDecoder() {
    // Each call builds a new decoder over a new memory stream, so every iteration decodes the
    // whole file from its start.
    IFaceHolder<IAudioCodecModule> d(new OggVorbisACM());
    IStreamFile* f = NewMemoryStream(LongOgg());
    static_cast<IOggVorbisACM*>(d.Get())->Open(f);
    f->Release();
    return DecodeAll(d.Get());
}

size_t DecodeWithFileDecoder() {
    IFaceHolder<IAudioCodecModule> d(new VorbisfileACM());
    IStreamFile* f = NewMemoryStream(LongOgg());
    static_cast<IVorbisFileACM*>(d.Get())->Open(new FileSoundReader(f));
    f->Release();
    return DecodeAll(d.Get());
}

// Runs `oggdec -Q -o /dev/null file`; false when it is missing or fails.
bool RunOggdec() {
    const std::string& path = LongOggPath();
    char* argv[] = {const_cast<char*>("oggdec"), const_cast<char*>("-Q"), const_cast<char*>("-o"),
                    const_cast<char*>("/dev/null"), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    // The p variant searches PATH; a non-zero result means oggdec could not be started.
    if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A run counts only if oggdec exited normally with status 0; being killed by a signal is a
    // failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DecodeStreamDecoder(benchmark::State& state) {
    // Called before the loop so the one-time encode is not counted in the first iteration.
    LongOgg();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeWithStreamDecoder());
    // The rate divides 60 seconds of audio per iteration by the elapsed time. For example, 50 ms
    // per decode reports 1200.
    state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeStreamDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFileDecoder(benchmark::State& state) {
    LongOgg();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeWithFileDecoder());
    state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeFileDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration times both on the same file; the ratio is ours / oggdec (goal <= 1.1).
void BM_DecodeRatioAgainstOggdec(benchmark::State& state) {
    static RemoveFileAtExit cleanup;
    LongOggPath();
    // This first run checks that oggdec exists and reads the file once before anything is timed.
    if (!RunOggdec()) {
        state.SkipWithError("oggdec (vorbis-tools) is not available");
        return;
    }
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double a = SecondsOf([] { benchmark::DoNotOptimize(DecodeWithStreamDecoder()); });
        const double b = SecondsOf([] { RunOggdec(); });
        ours += a;
        theirs += b;
        // Only our decoder's time is the iteration time; oggdec's time also includes starting its
        // process.
        state.SetIterationTime(a);
    }
    state.counters["ours_ms"] = ours * 1000 / static_cast<double>(state.iterations());
    state.counters["oggdec_ms"] = theirs * 1000 / static_cast<double>(state.iterations());
    // Both sums cover the same iterations, so the ratio of sums equals the ratio of means. For
    // example, 400 ms against 500 ms gives 0.8.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
// A fixed 5 iterations, because each one launches oggdec.
BENCHMARK(BM_DecodeRatioAgainstOggdec)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One second of output with 16 voices: half at the output rate, half resampled.
void BM_Mixer16Voices(benchmark::State& state) {
    // The manual clock lets each iteration advance time by exactly one second instead of waiting
    // for real time.
    ManualClock clock;
    ScopedClockSource clockScope(&clock);
    NullAudioBackend sink(false);
    ScopedAudioBackend scope(&sink);
    IFaceHolder<ISoundDevice> device;
    if (SoundCreateDevice(nullptr, device.Address()) != kSoundOk) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<IFaceHolder<ISoundBuffer>> voices(16);
    const std::vector<float> signal = MakeSignal(2, 44100, 44100, 4);
    for (size_t i = 0; i < voices.size(); ++i) {
        // Every fourth voice (3, 7, 11, 15) is mono; odd voices run at 22050 Hz and even ones at
        // 44100 Hz.
        const uint16_t channels = i % 4 == 3 ? 1 : 2;
        const uint32_t rate = i % 2 ? 22050 : 44100;
        // A 16-bit PCM format where blockAlign is channels * 2. For example, voice 3 has a
        // blockAlign of 2 and 44100 bytes per second.
        const WaveFormat f{kWaveFormatPcm, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2), 16, 0};
        SoundBufferDesc desc;
        desc.flags = kSoundBufferCtrlVolume | kSoundBufferCtrlFrequency | kSoundBufferCtrlPositionNotify;
        // One second of sound: rate * blockAlign bytes.
        desc.bufferBytes = rate * f.blockAlign;
        desc.format = &f;
        device->CreateSoundBuffer(&desc, voices[i].Address());
        void* p = nullptr;
        uint32_t n = 0;
        voices[i]->Lock(0, desc.bufferBytes, &p, &n, nullptr, nullptr, 0);
        auto* s = static_cast<int16_t*>(p);
        // Fills n / 2 16-bit samples, wrapping the signal index and scaling each sample by 8000.
        for (uint32_t k = 0; k < n / 2; ++k) s[k] = static_cast<int16_t>(signal[k % signal.size()] * 8000);
        voices[i]->Unlock(p, n, nullptr, 0);
        // Volume falls by 100 per voice: voice 0 is at 0 and voice 15 at -1500.
        voices[i]->SetVolume(-100 * static_cast<int32_t>(i));
        // Voices 0, 3, 6, 9, 12 and 15 play at 1.5 times their rate, for example 44100 becomes
        // 66150.
        if (i % 3 == 0) voices[i]->SetFrequency(rate * 3 / 2);
        voices[i]->Play(kSoundPlayLooping);
    }
    for (auto _ : state) {
        // Advances the clock one second before pumping, so each Pump has one second of output to
        // mix.
        clock.AdvanceMs(1000);
        benchmark::DoNotOptimize(sink.Pump());
    }
    state.SetLabel("per second of 44.1 kHz stereo output");
}
BENCHMARK(BM_Mixer16Voices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
