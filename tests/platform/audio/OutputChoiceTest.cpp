// Which output a run plays through, and how long the outputs' threads live.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Sync.h"
#include "tests/support/SkipOrFail.h"

namespace {

// Sets (or, with nullopt, removes) environment variables and puts them back.
class ScopedEnv {
public:
    // Each call saves the value the name has right now, so a second Set of the same name adds a
    // second entry; the destructor undoes them newest first, and the value from before the first
    // Set is put back last and stays.
    void Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        Apply(name, value);
    }
    ~ScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Apply(it->first.c_str(), it->second);
    }

private:
    // nullopt removes the variable instead of setting it to an empty string, so "unset" and ""
    // stay distinct, as the tables test both.
    static void Apply(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Writes nothing into the buffer; setting the event lets a test wait until the backend has called
// Render at least once.
class SignalRenderer : public AudioRenderer {
public:
    void Render(void* out, uint32_t) override {
        (void)out;
        rendered.Set();
    }
    Event rendered{true, false};
};

// Two 16-bit channels make 4 bytes a frame, so 44100 frames a second come to 44100 * 4 bytes a
// second.
constexpr WaveFormat kStereo16{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0};

TEST(OutputChoice, SdlOutputIsTakenOnlyWhenItCanOpenADevice) {
    struct Case {
        const char* audio;
        const char* headless;
        bool nullSinkForced;
    };
    // nullSinkForced means the variables alone must yield the null backend; otherwise either
    // backend may come out, depending on whether SDL finds a device. An explicit "sdl" outranks
    // headless "1".
    const Case cases[] = {
        {"null", nullptr, true},
        {nullptr, "1", true},
        {nullptr, "yes", true},
        {nullptr, "TRUE", true},
        {nullptr, "On", true},
        {nullptr, "maybe", true},  // not a value it takes: the start ends anyway, silent
        {"sdl", "1", false},
        {nullptr, "0", false},
        {nullptr, "no", false},
        {nullptr, "False", false},
        {nullptr, "OFF", false},
        {nullptr, "", false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("audio=") + (c.audio ? c.audio : "-") + " headless=" + (c.headless ? c.headless : "-"));
        ScopedEnv env;
        env.Set("MERIDALUNE_AUDIO", c.audio ? std::optional<std::string>(c.audio) : std::nullopt);
        env.Set("MERIDALUNE_HEADLESS", c.headless ? std::optional<std::string>(c.headless) : std::nullopt);
        // SDL's own choice of driver: on a machine without sound hardware it starts
        // and lists nothing.
        env.Set("SDL_AUDIODRIVER", std::nullopt);
        std::unique_ptr<AudioBackend> backend = MakeAudioBackend();
        ASSERT_NE(backend, nullptr);
        // Forced cases stop after the type check and open no stream.
        if (c.nullSinkForced) {
            EXPECT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
            continue;
        }
        // An SDL backend is acceptable here only if it lists at least one device; any other result
        // must be the null backend.
        if (auto* sdl = dynamic_cast<SdlAudioBackend*>(backend.get())) {
            EXPECT_FALSE(sdl->ListDevices().empty());
        } else {
            EXPECT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
        }
        // Whatever was chosen can open its default output.
        SignalRenderer renderer;
        // A null device asks for the default output; whichever backend was chosen must give a
        // stream.
        EXPECT_NE(backend->Open(nullptr, kStereo16, &renderer), nullptr);
    }
}

TEST(OutputChoice, OnlyAHeadlessValueThatSaysSoSilencesTheRun) {
    // SDL's dummy driver starts everywhere and lists one device: the SDL
    // output is taken exactly when the run is not headless.
    ScopedEnv env;
    env.Set("MERIDALUNE_AUDIO", std::nullopt);
    env.Set("SDL_AUDIODRIVER", std::string("dummy"));
    {
        // The probe is scoped so it is destroyed before the loop asks the factory for backends.
        SdlAudioBackend probe;
        if (!probe.IsAvailable() || probe.ListDevices().empty())
            ML_SKIP_OR_FAIL("needs SDL's dummy audio driver (a build with SDL2)");
    }
    const struct {
        const char* headless;
        bool sdl;
    } cases[] = {
        {nullptr, true}, {"", true},      {"0", true},     {"no", true},     {"No", true},
        {"false", true}, {"FALSE", true}, {"off", true},   {"oFF", true},    {"1", false},
        {"yes", false},  {"YES", false},  {"true", false}, {"True", false},  {"on", false},
        {"ON", false},   {"2", false},    {"nope", false}, {" 1", false},   {"yes ", false},
    };
    for (const auto& c : cases) {
        std::string shown = "headless=";
        if (c.headless) shown.append("\"").append(c.headless).append("\"");
        else shown += "-";
        SCOPED_TRACE(shown);
        // Each iteration adds another saved entry; the destructor still ends on the value from
        // before the test.
        env.Set("MERIDALUNE_HEADLESS", c.headless ? std::optional<std::string>(c.headless) : std::nullopt);
        std::unique_ptr<AudioBackend> backend = MakeAudioBackend();
        ASSERT_NE(backend, nullptr);
        // Both checks together require exactly one of the two backend types for every case.
        EXPECT_EQ(dynamic_cast<SdlAudioBackend*>(backend.get()) != nullptr, c.sdl);
        EXPECT_EQ(dynamic_cast<NullAudioBackend*>(backend.get()) != nullptr, !c.sdl);
    }
}

TEST(NullSink, ItsPumpRunsOnlyWhileAStreamIsOpen) {
    // Built with true, the sink renders on its own pump while a stream is open; built with false,
    // as at the end, it never pumps.
    NullAudioBackend sink(true);
    EXPECT_FALSE(sink.IsPumping());
    SignalRenderer first;
    SignalRenderer second;
    auto a = sink.Open(nullptr, kStereo16, &first);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(sink.IsPumping());
    EXPECT_TRUE(first.rendered.Wait(5000));
    // b is opened before a is closed, so one stream stays open throughout and the pump must
    // survive the first close.
    auto b = sink.Open(nullptr, kStereo16, &second);
    a.reset();
    EXPECT_TRUE(sink.IsPumping());
    EXPECT_TRUE(second.rendered.Wait(5000));
    b.reset();
    EXPECT_FALSE(sink.IsPumping());

    // Opened again after it went idle, it pumps again.
    first.rendered.Reset();
    a = sink.Open(nullptr, kStereo16, &first);
    EXPECT_TRUE(first.rendered.Wait(5000));
    a.reset();
    EXPECT_FALSE(sink.IsPumping());

    NullAudioBackend driven(false);
    auto c = driven.Open(nullptr, kStereo16, &first);
    EXPECT_FALSE(driven.IsPumping());
}

TEST(DefaultOutput, IsMadeOnFirstUseKeptAndReleasedOnRequest) {
    ScopedEnv env;
    env.Set("MERIDALUNE_AUDIO", std::string("null"));
    // Releasing first drops any default made earlier, so the next Get builds one from
    // MERIDALUNE_AUDIO=null.
    ReleaseDefaultAudioBackend();
    AudioBackend* backend = GetAudioBackend();
    auto* sink = dynamic_cast<NullAudioBackend*>(backend);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(GetAudioBackend(), backend);
    {
        NullAudioBackend installed(false);
        // While the scope lives, Get returns the installed backend; afterwards the kept default
        // comes back unchanged.
        ScopedAudioBackend scope(&installed);
        EXPECT_EQ(GetAudioBackend(), &installed);
    }
    EXPECT_EQ(GetAudioBackend(), backend);

    SignalRenderer renderer;
    auto stream = backend->Open(nullptr, kStereo16, &renderer);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(renderer.rendered.Wait(5000));
    stream.reset();
    EXPECT_FALSE(sink->IsPumping());
    // The volume set here would survive only if release kept the old object; the fresh default
    // reports 0.
    backend->SetMasterVolume(-1200);
    ReleaseDefaultAudioBackend();
    // A new default, not the old one's settings.
    EXPECT_EQ(GetAudioBackend()->GetMasterVolume(), 0);
    ReleaseDefaultAudioBackend();
    // A release with no default made must do nothing.
    ReleaseDefaultAudioBackend();  // nothing left to release
}

}  // namespace
