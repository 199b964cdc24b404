/*
 * Synthesises all of the sample's audio as float sample buffers and encodes each one as Ogg Vorbis
 * into the game files. AddNote and AddPad mix tones into a buffer at a time offset and grow it as
 * needed, and Normalise scales a finished buffer to a chosen peak. Each of ten table themes yields
 * a two-bar intro and a four-bar loop. Voice lines are syllables shaped by vowel formants, and
 * effects are filtered noise or tones. AddSounds records any failed encode in a flag that ends the
 * loops which check it and makes its result false.
 */
#include "tools/samplegame/Sounds.h"

#include <algorithm>
#include <cmath>

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/OggWriter.h"

namespace samplegame {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kQuality = 0.1f;

// Equal temperament from 440 Hz: 0 gives 440, 12 gives 880, 3 gives about 523.25.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

size_t Samples(double seconds) { return static_cast<size_t>(seconds * kSoundRate); }

// Adds a note: a few harmonics under an attack and exponential decay.
void AddNote(std::vector<float>& out, double at, double length, double hz, double gain, double decay = 3.0,
             double brightness = 0.4) {
    const size_t start = Samples(at), n = Samples(length);
    // The buffer only ever grows, and overlapping notes mix by addition.
    if (out.size() < start + n) out.resize(start + n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // The gain ramps up over the first 10 ms and down over the last 50 ms, so each note starts
        // and ends at zero instead of jumping.
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (length - t) / 0.05);
        const double env = attack * release * std::exp(-decay * t);
        // The fundamental plus the 2nd and 3rd harmonics at brightness and brightness squared: 0.4
        // gives weights 0.4 and 0.16.
        double v = std::sin(2 * kPi * hz * t) + brightness * std::sin(4 * kPi * hz * t) +
                   brightness * brightness * std::sin(6 * kPi * hz * t);
        out[start + i] += static_cast<float>(gain * env * v);
    }
}

// A soft held chord that swells and fades inside its span.
void AddPad(std::vector<float>& out, double at, double length, const std::vector<int>& notes, double gain) {
    const size_t start = Samples(at), n = Samples(length);
    if (out.size() < start + n) out.resize(start + n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // A half sine over the span, 0 at both ends and 1 at the midpoint; squaring it below makes
        // the swell softer.
        const double env = std::sin(kPi * t / length);
        double v = 0;
        for (int note : notes) v += std::sin(2 * kPi * NoteHz(note) * t) + 0.2 * std::sin(4 * kPi * NoteHz(note) * t);
        // Dividing by the note count keeps a chord from getting louder as it gains notes.
        out[start + i] += static_cast<float>(gain * env * env * v / notes.size());
    }
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer is left as it is, so there is no division by zero.
    if (m > 0)
        for (float& v : s) v = v * peak / m;
}

// A theme: a key, a chord progression and a melody pattern.
struct Theme {
    int root;               // semitones from A4
    int chords[4][3];       // four bars, triads relative to the root
    int melody[16];         // scale steps relative to the root (-99: rest)
    double beat;            // seconds per eighth note
};

const Theme& ThemeOf(int theme) {
    static const Theme kThemes[10] = {
        {-9, {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}, {7, 4, 5, 7, 12, 11, 7, -99, 5, 4, 2, 4, 7, -99, 4, 2}, 0.25},
        {-7, {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -2, 2}}, {3, 5, 7, 5, 3, 2, 0, -99, 7, 8, 7, 5, 3, -99, 2, 0}, 0.28},
        {-4, {{0, 4, 7}, {5, 9, 12}, {-3, 0, 4}, {-5, -1, 2}}, {4, -99, 7, 9, 7, 4, 2, 0, 2, 4, -99, 7, 4, 2, 0, -99}, 0.26},
        {-2, {{0, 3, 7}, {-2, 2, 5}, {-4, 0, 3}, {-5, -1, 2}}, {0, 3, 7, 10, 8, 7, 3, -99, 5, 7, 8, 7, 5, 3, 2, -99}, 0.3},
        {-5, {{0, 4, 7}, {2, 5, 9}, {-3, 0, 4}, {-7, -3, 0}}, {12, 11, 9, 7, 9, 7, 4, -99, 5, 7, 9, 7, 4, 2, 4, -99}, 0.22},
        {-9, {{0, 3, 7}, {-5, -2, 2}, {-4, 0, 3}, {-2, 2, 5}}, {7, -99, 5, 3, 2, 3, 5, -99, 7, 8, 10, 8, 7, 5, 3, -99}, 0.34},
        {-1, {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {-7, -3, 0}}, {4, 5, 7, 12, 11, 9, 7, -99, 9, 7, 5, 4, 2, 4, 0, -99}, 0.24},
        {-12, {{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {-5, -1, 2}}, {0, 4, 7, 4, 9, 7, 4, -99, 5, 4, 2, 4, 0, -99, -99, -99}, 0.3},
        {-6, {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {5, 9, 12}}, {7, 9, 11, 12, 11, 9, 7, -99, 4, 5, 7, 9, 7, 5, 4, -99}, 0.27},
        {-8, {{0, 3, 7}, {-4, 0, 3}, {-5, -2, 2}, {-2, 2, 5}}, {3, 2, 0, -99, 7, 5, 3, -99, 8, 7, 5, 3, 2, 0, -99, -99}, 0.32},
    };
    // Out-of-range theme numbers fall to theme 0 or theme 9.
    return kThemes[std::clamp(theme, 0, 9)];
}

// Themes: 1..6 the stories, 7 the title, 8 the menus, 9 the ending.
std::string MusicName(int theme) {
    // Theme 7 gives the title music; every other number outside 1..kStories, including 8 and 9,
    // gives the menu music.
    if (theme >= 1 && theme <= kStories) return StoryMusic(theme);
    return theme == 7 ? kTitleMusic : kMenuMusic;
}

}  // namespace

std::vector<float> MusicIntro(int theme) {
    const Theme& t = ThemeOf(theme);
    std::vector<float> out;
    // A rising arpeggio over the first chord, two bars long.
    for (int i = 0; i < 8; ++i) {
        // i / 3 lifts the chord's three tones by an octave every three notes, so notes 0..7 climb
        // through three octaves. The notes start two eighths apart and each lasts four, so
        // neighbours overlap.
        const int note = t.root + t.chords[0][i % 3] + 12 * (i / 3);
        AddNote(out, i * t.beat * 2, t.beat * 4, NoteHz(note), 0.5, 2.0, 0.3);
    }
    // The chord's root, an octave down, sits under its other two tones for 16 eighths, which is
    // two bars.
    AddPad(out, 0, 16 * t.beat, {t.root + t.chords[0][0] - 12, t.root + t.chords[0][1], t.root + t.chords[0][2]}, 0.3);
    // Cuts the tail of the last arpeggio note, which starts at 14 eighths and would ring until 18.
    out.resize(Samples(16 * t.beat), 0.0f);
    Normalise(out, 0.7f);
    return out;
}

std::vector<float> MusicLoop(int theme) {
    const Theme& t = ThemeOf(theme);
    std::vector<float> out;
    // One bar is eight eighth notes.
    const double bar = 8 * t.beat;
    for (int b = 0; b < 4; ++b) {
        const int* c = t.chords[b];
        AddPad(out, b * bar, bar, {t.root + c[0] - 12, t.root + c[1], t.root + c[2]}, 0.35);
        // The bass plays the bar's chord root two octaves down and stops at 90% of the bar.
        AddNote(out, b * bar, bar * 0.9, NoteHz(t.root + c[0] - 24), 0.35, 1.2, 0.2);  // bass
        for (int i = 0; i < 4; ++i) {
            // Each bar plays four melody entries, one per quarter note: bar b uses entries 4b to
            // 4b + 3. The value is added straight to the semitone count, an octave above the root.
            const int m = t.melody[(b * 4 + i) % 16];
            if (m != -99) AddNote(out, b * bar + i * 2 * t.beat, 2 * t.beat, NoteHz(t.root + 12 + m), 0.45, 2.5, 0.5);
        }
    }
    // Exactly four bars, so the loop joins itself without a gap.
    out.resize(Samples(4 * bar), 0.0f);
    Normalise(out, 0.7f);
    return out;
}

std::vector<float> VoiceLine(int story, int k, bool male) {
    // Syllables: a glottal tone whose harmonics are shaped by two vowel formants,
    // with a pitch that rises and falls like speech.
    static const double kFormants[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
    // Base speaking pitch in Hz for a man's or a woman's voice.
    const double base = male ? 118.0 : 215.0;
    // 4 to 7 syllables; for example, story 1 with k 0 gives 4 + 3 = 7.
    const int syllables = 4 + (story * 3 + k) % 4;
    std::vector<float> out;
    double at = 0.05;
    for (int s = 0; s < syllables; ++s) {
        // Each syllable lasts 0.16, 0.21 or 0.26 s.
        const double length = 0.16 + 0.05 * ((s * 7 + k) % 3);
        const double* f = kFormants[(s * 3 + k + story) % 5];
        // The pitch sways by up to 12% from syllable to syllable, and the last syllable drops to
        // 85%, like the fall at the end of a phrase.
        const double pitch = base * (1.0 + 0.12 * std::sin(s * 1.3 + k)) * (s == syllables - 1 ? 0.85 : 1.0);
        const size_t start = Samples(at), n = Samples(length);
        // Each syllable starts after the previous one ends, so this resize always grows the
        // buffer.
        out.resize(start + n, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kSoundRate;
            const double env = std::sin(kPi * t / length);
            double v = 0;
            // Harmonics stop below 3500 Hz: at 118 Hz that is 29 of them, and at 215 Hz it is 16.
            for (int h = 1; h * pitch < 3500; ++h) {
                const double hz = h * pitch;
                // Gaussian weights peak at the two formants, 160 and 220 Hz wide, with the second
                // at 0.6. Dividing by sqrt(h) rolls off the higher harmonics.
                const double w = std::exp(-std::pow((hz - f[0]) / 160, 2)) + 0.6 * std::exp(-std::pow((hz - f[1]) / 220, 2));
                v += w * std::sin(2 * kPi * hz * t) / std::sqrt(static_cast<double>(h));
            }
            out[start + i] += static_cast<float>(env * v);
        }
        // 30 ms of silence between syllables; the line begins after 50 ms and ends with 100 ms of
        // silence.
        at += length + 0.03;
    }
    out.resize(Samples(at + 0.1), 0.0f);
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> SoundEffectSamples(const std::string& what) {
    std::vector<float> out;
    // A linear congruential generator with a fixed seed that is reset on each call, so every call
    // for the same effect gives identical samples. Each draw maps 16 bits to the range -1 to just
    // under 1.
    uint32_t noise = 0x1234567u;
    auto rnd = [&noise]() {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float>((noise >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    };
    if (what == "wave") {  // a swell of filtered noise
        out.resize(Samples(2.0));
        float lp = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kSoundRate;
            // A one-pole low-pass that moves 5% toward each new noise value turns the hiss into a
            // rumble. The half-sine envelope over 2 s and the factor 4 shape its level before
            // normalising.
            lp += 0.05f * (rnd() - lp);
            out[i] = static_cast<float>(lp * std::sin(kPi * t / 2.0) * 4.0);
        }
    } else if (what == "bell") {  // inharmonic partials that ring out
        // The partials have non-integer frequency ratios and gains of 0.4 / ratio, and brightness
        // 0 makes each one a pure sine.
        for (double ratio : {1.0, 2.76, 5.40, 8.93}) AddNote(out, 0, 2.0, 660 * ratio, 0.4 / ratio, 2.0, 0.0);
    } else if (what == "steps") {  // four short knocks
        out.resize(Samples(1.6));
        for (int s = 0; s < 4; ++s) {
            // The knocks start at 0.1, 0.48, 0.86 and 1.24 s, and each lasts 80 ms, so the last
            // one ends at 1.32 s, inside the 1.6 s buffer.
            const size_t at = Samples(0.1 + 0.38 * s);
            for (size_t i = 0; i < Samples(0.08); ++i)
                out[at + i] += static_cast<float>(rnd() * std::exp(-60.0 * i / kSoundRate));
        }
    } else {  // the menu sounds: short blips of their own pitch
        // "open" and any name not listed get 12 semitones.
        const int pitch = what == "cancel" ? -5 : what == "select" ? 7 : what == "click" ? 3 : what == "up" ? 10 :
                          what == "down" ? 0 : what == "view" ? 5 : 12;
        AddNote(out, 0, 0.18, NoteHz(pitch), 0.5, 14.0, 0.3);
        // A second note five semitones higher, 70 ms later, makes a rising two-note blip.
        if (what == "select" || what == "open") AddNote(out, 0.07, 0.18, NoteHz(pitch + 5), 0.4, 14.0, 0.3);
    }
    Normalise(out, 0.7f);
    return out;
}

bool AddSounds(GameFiles& files, std::string* error) {
    bool ok = true;
    auto add = [&](const std::string& virtualName, const std::vector<float>& samples) {
        // An empty result counts as failure; the error text is left to the encoder.
        std::vector<uint8_t> bytes = EncodeOggVorbis(samples, kSoundRate, kQuality, error);
        if (bytes.empty()) {
            ok = false;
            return;
        }
        files.AddAt(virtualName + ".ogg", std::move(bytes));
    };
    // Themes 1 to 8 each get an intro file and a loop file; theme 9 is used only for the ending
    // music.
    for (int theme = 1; theme <= 8 && ok; ++theme) {
        add(MusicName(theme) + "_int", MusicIntro(theme));
        add(MusicName(theme) + "_loop", MusicLoop(theme));
    }
    {
        // The ending music plays once: the intro, the loop twice, and a last chord.
        std::vector<float> ending = MusicIntro(9);
        const std::vector<float> loop = MusicLoop(9);
        ending.insert(ending.end(), loop.begin(), loop.end());
        ending.insert(ending.end(), loop.begin(), loop.end());
        std::vector<float> last;
        AddNote(last, 0, 2.5, NoteHz(ThemeOf(9).root), 0.6, 1.5, 0.3);
        // The pieces are joined without rescaling: the intro and loop were each normalised to 0.7,
        // and the closing note is appended unnormalised.
        ending.insert(ending.end(), last.begin(), last.end());
        add(kEndingMusic, ending);
    }
    for (int story = 1; story <= kStories && ok; ++story) {
        // The lower half of a story's voices are women's and the upper half men's, matching
        // SceneVoiceIndex.
        for (int k = 0; k < kVoicesPerStory; ++k) add(Voice(story, k), VoiceLine(story, k, k >= kVoicesPerStory / 2));
        for (const char* what : {"wave", "bell", "steps"}) add(SoundEffect(story, what), SoundEffectSamples(what));
    }
    for (const char* what : {"cancel", "select", "click", "up", "down", "view", "open"})
        add(std::string("SysSe/") + what, SoundEffectSamples(what));
    // The menu bar's tunes: one plucked note each, walking up and down a scale.
    static const int kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int n = 1; n <= kMusicBoxTunes && ok; ++n) {
        std::vector<float> tune;
        // The step rises 0..7 and then falls back 6..1 over a cycle of 14 tunes: n = 10 gives 14 -
        // 9 = 5.
        const int step = (n - 1) % 14 < 8 ? (n - 1) % 14 : 14 - (n - 1) % 14;
        // A major scale starting 3 semitones above A4 and spanning one octave.
        AddNote(tune, 0, 0.45, NoteHz(3 + kScale[std::clamp(step, 0, 7)]), 0.5, 6.0, 0.15);
        Normalise(tune, 0.5f);
        add(MusicBoxTune(n), tune);
    }
    return ok;
}

}  // namespace samplegame
