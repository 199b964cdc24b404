// Music, effect and voice objects over the streaming player on the null sink:
// the test drives the clock and the sink mixes in lockstep with the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/objects/TickRate.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "ObjectTestSupport.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "tests/media/sound/SoundTestSupport.h"

namespace {

using FILMOBJ::BgmSound;
using FILMOBJ::VoiceSound;

// All test audio is generated and encoded at this sample rate.
constexpr long kRate = 44100;

// Half a second loud, half a second silent, repeated.
std::vector<float> Syllables(uint32_t seconds) {
    // One sample per tick, so three seconds at kRate gives 132300 samples.
    std::vector<float> s(size_t(kRate) * seconds);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (i / (kRate / 2)) % 2 == 0 ? float(0.6 * std::sin(2 * M_PI * 300.0 * double(i) / kRate)) : 0.0f;
    return s;
}

// Largest absolute sample, 0 for an empty buffer. The int conversion lets -32768 give 32768.
int Peak(const std::vector<int16_t>& v) {
    int p = 0;
    for (int16_t s : v) p = std::max(p, std::abs(int(s)));
    return p;
}

// Holds back every reader that passes it until opened (bounded, so a test
// that fails never hangs on it).
class Gate {
public:
    void Pass() {
        std::unique_lock<std::mutex> lock(m_lock);
        // The wait ends after 30 seconds even if the gate never opens, and the reader then goes
        // on.
        m_opened.wait_for(lock, std::chrono::seconds(30), [&] { return m_open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The flag is set under the lock, so a reader between its check and its wait cannot
            // miss the notification.
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

// A streamed file whose first read waits at the gate.
class GatedStream final : public InterfaceBase<IStreamFile> {
public:
    GatedStream(IStreamFile* inner, Gate* gate) : m_gate(gate) { m_inner.Attach(inner); }
    const char16_t* GetName() override { return m_inner->GetName(); }
    // Every read goes through Pass, but once the gate is open Pass returns at once, so only the
    // first read actually waits.
    uint32_t Read(void* buffer, uint32_t size) override {
        m_gate->Pass();
        return m_inner->Read(buffer, size);
    }
    bool Seek(uint64_t position) override { return m_inner->Seek(position); }
    bool SeekRelative(int64_t delta) override { return m_inner->SeekRelative(delta); }
    uint64_t Tell() override { return m_inner->Tell(); }
    uint64_t GetSize() override { return m_inner->GetSize(); }
    uint32_t GetAttribute() override { return m_inner->GetAttribute(); }
    FileHandleValue GetHandle() override { return m_inner->GetHandle(); }
    bool SetPriority(int level) override { return m_inner->SetPriority(level); }
    uint32_t GetAvailable() override { return m_inner->GetAvailable(); }

private:
    IFaceHolder<IStreamFile> m_inner;
    Gate* m_gate;
};

// A file reader whose opening waits at the gate.
class GatedReader final : public SoundFileReader {
public:
    GatedReader(std::unique_ptr<SoundFileReader> inner, Gate* gate) : m_inner(std::move(inner)), m_gate(gate) {}
    bool Open() override {
        m_gate->Pass();
        return m_inner->Open();
    }
    uint64_t Read(void* buffer, uint64_t size) override { return m_inner->Read(buffer, size); }
    bool Seek(uint64_t position) override { return m_inner->Seek(position); }
    uint64_t Tell() override { return m_inner->Tell(); }
    uint64_t GetSize() override { return m_inner->GetSize(); }
    void Close() override { m_inner->Close(); }

private:
    std::unique_ptr<SoundFileReader> m_inner;
    Gate* m_gate;
};

// Opens through the opener installed before it, every file behind the gate;
// installs itself while alive.
class GatedOpener final : public SoundFileOpener {
public:
    // The previous opener is captured before this one installs itself; m_gate and m_inner
    // initialise in declaration order.
    explicit GatedOpener(Gate* gate) : m_gate(gate), m_inner(GetSoundFileOpener()) { SetSoundFileOpener(this); }
    // The opener it captured is put back, so nested GatedOpeners must end in reverse order.
    ~GatedOpener() override { SetSoundFileOpener(m_inner); }
    IStreamFile* OpenStream(const char16_t* path, uint32_t ringSize) override {
        IStreamFile* inner = m_inner->OpenStream(path, ringSize);
        // A failed open stays a failed open and is not wrapped.
        if (!inner) return nullptr;
        auto* gated = new GatedStream(inner, m_gate);
        gated->AddRef();
        return gated;
    }
    std::unique_ptr<SoundFileReader> OpenReader(const char16_t* path) override {
        std::unique_ptr<SoundFileReader> inner = m_inner->OpenReader(path);
        if (!inner) return nullptr;
        return std::make_unique<GatedReader>(std::move(inner), m_gate);
    }

private:
    Gate* m_gate;
    SoundFileOpener* m_inner;
};

class SoundObjectTest : public testing::Test {
protected:
    void SetUp() override {
        // The settings reader hands back empty settings and reports success, so the sound base
        // starts from its defaults.
        DX8SoundBase::SetSettingsReader([](std::string* bytes, size_t) { return bytes->clear(), true; });
        char16_t error[260] = {};
        ASSERT_TRUE(DX8SoundBase::Initialize(error, 260));
        sink.SetLockstep(true, 20000);
        sink.SetCapture(true);
        DX8WaveBase::SetBlockWaitLimit(20000);
        DX8WaveBase::SetQueryWaitLimit(20000);
        // Lengths are three seconds, a quarter second, half a second, one second and three
        // seconds; the voice is mono from Syllables.
        files.Add(u"se.ogg", EncodeOgg(MakeSignal(2, kRate, kRate * 3), 2, kRate));
        files.Add(u"short.ogg", EncodeOgg(MakeSignal(2, kRate, kRate / 4), 2, kRate));
        files.Add(u"bgm_int.ogg", EncodeOgg(MakeSignal(2, kRate, kRate / 2, 2), 2, kRate));
        files.Add(u"bgm_loop.ogg", EncodeOgg(MakeSignal(2, kRate, kRate, 3), 2, kRate));
        files.Add(u"voice.ogg", EncodeOgg(Syllables(3), 1, kRate));
    }
    void TearDown() override {
        // The sound base is terminated before its settings reader is cleared.
        DX8SoundBase::Terminate();
        DX8SoundBase::SetSettingsReader(nullptr);
    }

    // Mixes `ms` more output and returns it.
    std::vector<int16_t> Run(uint32_t ms) {
        // Capture already pending is thrown away, so only the mix of these ms is returned.
        sink.TakeCapture();
        clock.AdvanceMs(ms);
        sink.Pump();
        return sink.TakeCapture16();
    }
    // Every command posted to the player before has been carried out.
    static void Sync(FILMOBJ::SoundObject* s) {
        int64_t v;
        // The length itself is ignored; the call only waits for the player to answer.
        s->GetPlayer()->GetLength(&v);
    }
    // The decoder opens on its own thread; wait (bounded) until it has.
    static bool WaitReady(FILMOBJ::SoundObject* s) {
        // Polls up to 5000 times, sleeping 1 ms each time, about five seconds.
        for (int i = 0; i < 5000 && !s->IsReady(); ++i) SleepMs(1);
        return s->IsReady();
    }
    template <class T>
    std::unique_ptr<T> Loaded(std::unique_ptr<T> s, bool ok) {
        // The object is returned even after a failed Load, so the test goes on and reports every
        // failing check.
        EXPECT_EQ(ok, true);
        EXPECT_TRUE(WaitReady(s.get()));
        return s;
    }
    std::unique_ptr<BgmSound> Effect(const char16_t* name, uint32_t start = 0, uint32_t end = 1000, int loop = 0) {
        // Defaults: start frame 0, end frame 1000, no loop, and no intro part.
        auto s = std::make_unique<BgmSound>(start, end, BgmSound::kKindEffect);
        const bool ok = s->Load(name, nullptr, loop);
        return Loaded(std::move(s), ok);
    }

    // Members are built in declaration order: the clock and the audio backend exist before their
    // scopes install them, and the scopes uninstall before they are destroyed.
    objtest::ScopedServices services;
    ManualClock clock{1000000};
    ScopedClockSource clockScope{&clock};
    NullAudioBackend sink{false};
    ScopedAudioBackend sinkScope{&sink};
    MemoryFileOpener files;
};

TEST(SoundVolume, LevelsBecomeHundredthsOfADecibelPerKind) {
    const struct {
        float level;
        int32_t music, voice;
    } cases[] = {{-11.0f, -10000, -10000}, {-1.0f, 0, 0},  {-0.5f, -87, -75},
                 {-60.0f, -10000, -9000}, {-6.0f, -1050, -900}, {0.0f, 0, 0}};
    for (const auto& c : cases) {
        // No services are installed during this loop, so SetVolume works without them.
        BgmSound music(0, 10, BgmSound::kKindMusic);
        VoiceSound voice(0, 10, 0);
        EXPECT_TRUE(music.SetVolume(c.level));
        EXPECT_TRUE(voice.SetVolume(c.level));
        EXPECT_EQ(music.GetVolume(), c.music) << c.level;
        EXPECT_EQ(voice.GetVolume(), c.voice) << c.level;
    }
    // The master volume of the menu library: level 10 of 10 with master -1.
    objtest::ScopedServices services;
    EXPECT_EQ(FILM::MenuMasterVolume(2), -1.0f);
    BgmSound music(0, 10, BgmSound::kKindMusic);
    // An offset on a sound that is not playing is refused and leaves the offset at 0.
    EXPECT_FALSE(music.SetVolumeOffset(-3.0f)) << "not playing";
    EXPECT_EQ(music.GetVolumeOffset(), 0);
}

TEST_F(SoundObjectTest, EffectStartsAtItsFrameStopsAndEndsWhenItsDataRunsOut) {
    objtest::CapturedLines lines;
    auto se = Effect(u"short", 10, 40);
    // Frame 9 is before the start frame 10, so Play refuses it.
    EXPECT_FALSE(se->Play(9));
    EXPECT_FALSE(se->IsPlaying());
    EXPECT_TRUE(se->Play(10));
    EXPECT_FALSE(se->Play(11)) << "already playing";
    Sync(se.get());
    EXPECT_GT(Peak(Run(200)), 1000);
    EXPECT_FALSE(se->IsFinished());
    // The file lasts a quarter second, so a further second runs its data out.
    Run(1000);
    EXPECT_TRUE(se->IsFinished());
    EXPECT_FALSE(se->IsPlaying());
    EXPECT_FALSE(se->IsFinished()) << "reported once";
    // Erasure happens at the end frame 40, not a frame before, and is traced as "40:Erase_SE".
    EXPECT_FALSE(se->CheckErase(39));
    EXPECT_TRUE(se->CheckErase(40));
    const auto traces = lines.Traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(), u"40:Erase_SE"), traces.end());

    auto longer = Effect(u"se");
    ASSERT_TRUE(longer->Start());
    Sync(longer.get());
    EXPECT_GT(Peak(Run(300)), 1000);
    EXPECT_TRUE(longer->Stop());
    // A second Stop has nothing to stop and returns false.
    EXPECT_FALSE(longer->Stop());
    Sync(longer.get());
    EXPECT_EQ(Peak(Run(300)), 0);
}

TEST_F(SoundObjectTest, VolumeOffsetSpeedAndMute) {
    // Loops, so the three-second file keeps sounding through every Run below.
    auto se = Effect(u"se", 0, 1000, 1);
    se->SetVolume(-11.0f);
    ASSERT_TRUE(se->Start());
    Sync(se.get());
    EXPECT_EQ(Peak(Run(200)), 0) << "level 0 is silent";
    se->SetVolume(-1.0f);
    Sync(se.get());
    const int full = Peak(Run(200));
    EXPECT_GT(full, 1000);
    EXPECT_TRUE(se->SetVolumeOffset(-100.0f));
    // The offset is stored in hundredths of a decibel, -100 clamped to -10000.
    EXPECT_EQ(se->GetVolumeOffset(), -10000);
    Sync(se.get());
    EXPECT_EQ(Peak(Run(200)), 0) << "the offset applies at once, clamped";
    EXPECT_TRUE(se->SetVolumeOffset(0.0f));

    // Speed 12 mutes, 4 keeps it audible, and back at 1 the menu's mute decides.
    se->SetSpeed(12.0f);
    EXPECT_TRUE(se->IsMuted());
    se->SetSpeed(4.0f);
    EXPECT_FALSE(se->IsMuted());
    services.menu.mute = 1;
    se->SetSpeed(1.0f);
    EXPECT_TRUE(se->IsMuted());
    Sync(se.get());
    EXPECT_EQ(Peak(Run(200)), 0);
    services.menu.mute = 0;
    // The same speed is set again so the object reads the menu mute anew.
    se->SetSpeed(1.0f);
    EXPECT_FALSE(se->IsMuted());
    Sync(se.get());
    EXPECT_GT(Peak(Run(200)), 1000) << "one object adds one mute at most, so one unmute frees it";
}

TEST_F(SoundObjectTest, PauseHoldsTheSoundAndResumeGoesOn) {
    auto se = Effect(u"se", 10);
    EXPECT_FALSE(se->Pause()) << "not playing";
    // Either Resume fails or the sound is not left paused; both are acceptable before playback.
    EXPECT_FALSE(se->Resume() && se->IsPaused());
    ASSERT_TRUE(se->Play(10));
    Sync(se.get());
    // Half a second: the pause falls where the play cursor enters the buffer's
    // second half, and the resumed sound must not wait for a refill again.
    EXPECT_GT(Peak(Run(500)), 1000);
    // The pause window starts at frame 10, the start frame.
    EXPECT_FALSE(se->PauseAt(9)) << "before the window";
    EXPECT_TRUE(se->PauseAt(10));
    Sync(se.get());
    EXPECT_EQ(Peak(Run(200)), 0);
    EXPECT_FALSE(se->PauseAt(50)) << "already paused";
    EXPECT_TRUE(se->Resume());
    // Resuming a sound that is already playing still returns true.
    EXPECT_TRUE(se->Resume());
    Sync(se.get());
    EXPECT_GT(Peak(Run(200)), 1000);
    // Under lockstep, a notification the player failed to answer would count as a stall.
    EXPECT_EQ(sink.LockstepStalls(), 0u) << "a notification went unanswered";
}

TEST_F(SoundObjectTest, GuardedSeeksStayOutOfTheLastFramesAndLoopingMusicNeverSeeks) {
    auto se = Effect(u"se", 100);  // 72 frames long
    EXPECT_FALSE(se->Seek(120, 1)) << "not playing";
    ASSERT_TRUE(se->Start());
    // Frame 142 lies 30 frames before the end and is accepted; frame 162, 10 frames before, is
    // refused.
    EXPECT_TRUE(se->Seek(100 + 72 - 30, 1));
    EXPECT_FALSE(se->Seek(100 + 72 - 10, 1));
    EXPECT_FALSE(se->Seek(1000, 1)) << "at its end frame";

    // Unguarded: starts first, then seeks.
    auto other = Effect(u"se", 0);
    // An unguarded seek on a stopped effect starts it.
    EXPECT_TRUE(other->Seek(24, 0));
    EXPECT_TRUE(other->IsPlaying());

    auto music = std::make_unique<BgmSound>(0, 1000, BgmSound::kKindMusic);
    const bool musicOpened = music->Load(u"bgm_loop", u"bgm_int", 1);
    music = Loaded(std::move(music), musicOpened);
    ASSERT_TRUE(music->Start());
    Sync(music.get());
    EXPECT_GT(Peak(Run(300)), 1000);
    // Looping music refuses seeks even while playing.
    EXPECT_FALSE(music->Seek(5, 1));
    // Three seconds is far past the one-second loop and half-second intro.
    Run(3000);
    EXPECT_FALSE(music->IsFinished()) << "the main part loops";
}

TEST_F(SoundObjectTest, VoicesRecordMouthLevelsAndHonourTheMaleVoiceSetting) {
    auto voice = std::make_unique<VoiceSound>(0, 1000, 0);
    const bool voiceOpened = voice->Load(u"voice", 0);
    voice = Loaded(std::move(voice), voiceOpened);
    // The name is given without an extension; the object resolves it to the .ogg file.
    EXPECT_EQ(voice->GetPath(), u"voice.ogg");
    EXPECT_FALSE(voice->NeedsOwner());
    ASSERT_TRUE(voice->Start());
    // A started voice needs an owner until SetAttached gives it one.
    EXPECT_TRUE(voice->NeedsOwner());
    voice->SetAttached(1);
    EXPECT_FALSE(voice->NeedsOwner());
    Sync(voice.get());
    Run(1500);
    // Frames 0 to 11 are loud, 12 to 23 silent, 24 to 35 loud again.
    int loud = 0;
    // The level is sampled per frame and may be zero at some of them, so only more than three of
    // the ten loud frames need to register.
    for (int f = 1; f < 11; ++f) loud += voice->GetLevelAt(FILM::FramesToMediaTime(f)) != 0;
    EXPECT_GT(loud, 3);
    for (int f = 15; f < 22; ++f) EXPECT_EQ(voice->GetLevelAt(FILM::FramesToMediaTime(f)), 0u) << f;
    voice->SetOwnerName(u"BGS3");
    EXPECT_EQ(std::u16string(voice->GetOwnerName()), u"BGS3");

    services.menu.menVoice = 0;
    // The third argument 1 marks this voice as one governed by menVoice.
    auto male = std::make_unique<VoiceSound>(0, 1000, 1);
    const bool maleOpened = male->Load(u"voice", 0);
    male = Loaded(std::move(male), maleOpened);
    // menVoice is read when Start is called, not at Load, so the same object starts once it is set
    // to 1.
    EXPECT_FALSE(male->Start());
    EXPECT_FALSE(male->NeedsOwner());
    services.menu.menVoice = 1;
    EXPECT_TRUE(male->Start());
}

TEST_F(SoundObjectTest, FilesThatCannotBeOpenedAreLoggedAndNeverPlay) {
    objtest::CapturedLines lines;
    BgmSound missing(0, 10, BgmSound::kKindEffect);
    // The missing file is logged in Japanese because english is still false at this point.
    EXPECT_FALSE(missing.Load(u"nothing", nullptr, 0));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.Start());
    EXPECT_FALSE(missing.Play(5));
    // Messages logged from here on are in English.
    services.engine.english = true;
    VoiceSound outside(0, 10, 0);
    EXPECT_FALSE(outside.Load(u"../voice", 0)) << "data names never leave the game folder";
    auto twice = Effect(u"se");
    // A second Load on an already loaded object fails and logs the third line.
    EXPECT_FALSE(twice->Load(u"se", nullptr, 0));
    const auto errors = lines.Errors();
    EXPECT_EQ(errors, (std::vector<std::u16string>{u"ファイル「nothing.ogg」を開くことができません。",
                                                   u"The file name ../voice.ogg is refused: a name in the game's "
                                                   u"data may not start at the root or contain \"..\".",
                                                   u" Unable to open file "}));
}

// Play asked for right after Load, while each decoder is still opening its
// file (held back at the gate): the sound starts as soon as the decoder can.
TEST_F(SoundObjectTest, PlayRightAfterLoadStartsOnceTheDecoderHasOpened) {
    using Make = std::function<std::unique_ptr<FILMOBJ::SoundObject>(bool* loaded)>;
    const struct {
        const char* kind;
        Make make;
    } cases[] = {
        {"music",
         [](bool* loaded) {
             auto s = std::make_unique<BgmSound>(0, 1000, BgmSound::kKindMusic);
             *loaded = s->Load(u"bgm_loop", u"bgm_int", 1);
             return std::unique_ptr<FILMOBJ::SoundObject>(std::move(s));
         }},
        {"effect",
         [](bool* loaded) {
             auto s = std::make_unique<BgmSound>(0, 1000, BgmSound::kKindEffect);
             *loaded = s->Load(u"se", nullptr, 0);
             return std::unique_ptr<FILMOBJ::SoundObject>(std::move(s));
         }},
        {"voice",
         [](bool* loaded) {
             auto s = std::make_unique<VoiceSound>(0, 1000, 0);
             *loaded = s->Load(u"voice", 0);
             return std::unique_ptr<FILMOBJ::SoundObject>(std::move(s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh gate and opener for each case; the opener is installed before make, so Load
        // opens through it.
        Gate gate;
        GatedOpener opener(&gate);
        bool loaded = false;
        std::unique_ptr<FILMOBJ::SoundObject> sound = c.make(&loaded);
        // However the checks below end, the decoder is let through before the
        // sound goes.
        struct OpenAtEnd {
            Gate& gate;
            ~OpenAtEnd() { gate.Open(); }
        } openAtEnd{gate};
        ASSERT_TRUE(loaded);
        // The gate holds the decoder, so it cannot be ready yet.
        ASSERT_FALSE(sound->IsReady()) << "the decoder is still opening";
        // Play is accepted before the decoder is ready and is carried out once it is.
        EXPECT_TRUE(sound->Play(0));
        EXPECT_TRUE(sound->IsPlaying());
        gate.Open();
        ASSERT_TRUE(WaitReady(sound.get()));
        Sync(sound.get());
        EXPECT_GT(Peak(Run(300)), 1000) << "it sounds";
    }
}

}  // namespace
