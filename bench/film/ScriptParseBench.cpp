// Parses 2,000 generated scripts of a realistic size (a few hundred commands,
// tens of kilobytes each, mostly message lines with Japanese text) in each of
// the engine's script forms, one script per iteration in turn. Reports scripts
// per second, the heap one parsed script keeps at most, and the process's peak
// resident memory.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "platform/core/Text.h"

using namespace FILM;

namespace {

constexpr int kScripts = 2000;

std::u16string Timecode(uint32_t frames) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", frames / 1440 % 100, frames / 24 % 60, frames % 24);
    return AsciiToWide(buf);
}

// One scene: a background, music, then message lines with voices and sound
// effects, an occasional choice, and the closing "[Next]".
std::u16string MakeScript(uint32_t seed, bool tabForm) {
    std::mt19937 rng(seed);
    static const std::u16string kNames[] = {u"美咲", u"遥", u"先生", u"Misaki", u""};
    static const std::u16string kWords[] = {u"今日は", u"とても", u"静かな", u"朝だった。", u"「おはよう」", u"窓の外を",
                                           u"見ていた", u"ー", u"雨が", u"降りそうだ", u"なんて", u"思いながら"};
    std::u16string s = u"# scene " + AsciiToWide(std::to_string(seed)) + u"\r\n";
    const char16_t sep = tabForm ? u'\t' : u',';
    auto command = [&](const std::u16string& name, const std::vector<std::u16string>& args) {
        s += name + u"=";
        if (!tabForm) s += u"\"";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) {
                s += sep;
                if (!tabForm) s += u' ';
            }
            s += args[i];
        }
        s += tabForm ? u";\r\n" : u"\"\r\n";
    };
    uint32_t t = 0;
    command(u"[CreateBG]", {Timecode(0), u"1", u"bg/room" + AsciiToWide(std::to_string(rng() % 40)), Timecode(24 * 600)});
    command(u"[PlayBgm]", {Timecode(0), u"bgm/theme" + AsciiToWide(std::to_string(rng() % 12)), Timecode(24 * 600)});
    const int lines = 150 + static_cast<int>(rng() % 150);
    for (int i = 0; i < lines; ++i) {
        const uint32_t len = 48 + rng() % 96;
        std::u16string text;
        while (text.size() < len / 3) text += kWords[rng() % 12];
        command(u"[PrintText]", {Timecode(t), kNames[rng() % 5], text, Timecode(t + len)});
        if (rng() % 2) command(u"[PlayVoice]", {Timecode(t), u"voice/v" + AsciiToWide(std::to_string(seed * 1000 + i)), Timecode(t + len)});
        if (rng() % 6 == 0) command(u"[PlaySe]", {Timecode(t + 5), u"3", u"se/door", Timecode(t + 40)});
        if (rng() % 40 == 0) command(u"[SetSELECT]", {Timecode(t), u"行く", u"行かない", Timecode(t + 240)});
        t += len + 12;
    }
    command(u"[Next]", {Timecode(t + 24)});
    return s;
}

std::vector<uint8_t> Utf16Le(const std::u16string& s) {
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (char16_t c : s) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
    return out;
}

enum class Form { Ansi, Utf16, Tab };

// The 2,000 scripts of one form; only one form is held at a time, so the peak
// memory of each run is its own corpus and its parsing.
const std::vector<std::vector<uint8_t>>& GetCorpus(Form form) {
    static std::vector<std::vector<uint8_t>> c;
    static Form held = Form::Ansi;
    if (c.empty() || held != form) {
        std::vector<std::vector<uint8_t>>().swap(c);
        held = form;
        for (int i = 0; i < kScripts; ++i) {
            const std::u16string text = MakeScript(static_cast<uint32_t>(i), form == Form::Tab);
            if (form == Form::Ansi) {
                const std::string a = WideToAnsi(text);
                c.emplace_back(a.begin(), a.end());
            } else {
                c.push_back(Utf16Le(text));
            }
        }
    }
    return c;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

double PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB here
}

// The heap one loaded script keeps at its largest, over the whole corpus. Taken
// in a pass of its own: asking the allocator for its figures costs far more
// than it measures, so it stays out of the timed loop.
size_t ScriptHeapPeak(const std::vector<std::vector<uint8_t>>& scripts, ScriptFormat format) {
    size_t peak = 0;
    for (const auto& script : scripts) {
        const size_t before = HeapInUse();
        std::vector<ScriptCommand> commands;
        ScriptParser parser(commands);
        ParseScriptBytes(script.data(), script.size(), format, parser);
        peak = std::max(peak, HeapInUse() - before);
    }
    return peak;
}

// Each iteration parses the next script of the corpus, so a run takes
// thousands of iterations and its mean is steady.
void ParseAll(benchmark::State& state, Form form, ScriptFormat format) {
    const auto& scripts = GetCorpus(form);
    size_t bytes = 0;
    for (const auto& script : scripts) bytes += script.size();
    // Measured once per form: the framework calls this function again for
    // each trial run count.
    static size_t heapPeaks[3] = {};
    size_t& heapPeak = heapPeaks[static_cast<int>(form)];
    if (heapPeak == 0) heapPeak = ScriptHeapPeak(scripts, format);
    size_t records = 0;
    size_t next = 0;
    for (auto _ : state) {
        const auto& script = scripts[next];
        next = next + 1 == scripts.size() ? 0 : next + 1;
        std::vector<ScriptCommand> commands;
        ScriptParser parser(commands);
        ParseScriptBytes(script.data(), script.size(), format, parser);
        records += commands.size();
        benchmark::DoNotOptimize(commands.data());
    }
    const double parsed = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["scripts/s"] = benchmark::Counter(parsed, benchmark::Counter::kIsRate);
    state.counters["records/script"] = static_cast<double>(records) / parsed;
    state.counters["KiB/script"] = static_cast<double>(bytes) / 1024.0 / kScripts;
    state.counters["script_heap_peak_KiB"] = static_cast<double>(heapPeak) / 1024.0;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_Parse2000ScriptsAnsi(benchmark::State& state) { ParseAll(state, Form::Ansi, ScriptFormat{false, false}); }
void BM_Parse2000ScriptsUtf16(benchmark::State& state) { ParseAll(state, Form::Utf16, ScriptFormat{true, false}); }
void BM_Parse2000ScriptsTabForm(benchmark::State& state) { ParseAll(state, Form::Tab, ScriptFormat{true, true}); }

BENCHMARK(BM_Parse2000ScriptsAnsi)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Parse2000ScriptsUtf16)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Parse2000ScriptsTabForm)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
