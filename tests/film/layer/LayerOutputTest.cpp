// What a script layer puts out: pictures and fades drawn through the software
// device at their frames, and voices, effects and ending music on the null
// sound sink, stepped by the layer's ticks.

#include <gtest/gtest.h>

#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/objects/ImageChar.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "LayerTestSupport.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/sound/SoundTestSupport.h"

namespace {

using FILMOBJ::BaseLayer;
using layertest::FakeEngine;
using layertest::FakeHost;
using layertest::GameFiles;
using layertest::LayerHandle;

// Opaque fill of the test picture; frames where the picture shows must sample exactly this word,
// so it has to keep alpha 0xFF.
constexpr uint32_t kRed = 0xFFD02010u;

// ---- Drawing ----

class LayerDrawTest : public GraphicBaseTest {
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    // The shared render states are released first, then the base fixture's own teardown runs.
    void TearDown() override {
        FILM::ReleaseRenderStates();
        GraphicBaseTest::TearDown();
    }
    // One pixel inside the picture's area, compared as a whole ARGB word.
    uint32_t Sample() const { return target.PixelAt(200, 100); }

    GameFiles files;
    FakeEngine engine;
    FakeHost host;
};

TEST_F(LayerDrawTest, PictureAndFadeShowAtTheirFrames) {
    files.Write("Event/red.png", objtest::MakePng(800, 452, [](int, int) { return kRed; }));
    files.Write("Script/draw.tcs",
                "[CreateBG]=\"00:00:02, 0, Event/red, 00:00:20\"\n"
                "[BlackFade]=\"00:00:04, IN, 00:00:08\"\n");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"draw"), 1);
    layer->SetPlacement(-0.5f, -0.5f, 1.0f);
    // Registering the layer is what makes RenderFrame draw it; it is unregistered again before
    // teardown so the base drops no live module.
    DX9GraphicBase::RegisterModule(layer.layer, 0);

    // Each frame ticks the layer first and renders after, so the sample shows the state of tick t;
    // for example, frame(2) ticks to 2 and then draws the red picture.
    auto frame = [&](uint32_t t) {
        layer.Tick(t);
        EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
        return Sample();
    };
    EXPECT_EQ(frame(0), 0xFF000000u);
    // The lookup runs after frame(0) because the picture's object already exists well before its
    // start at tick 2.
    auto* picture = dynamic_cast<FILMOBJ::ImageChar*>(layer->GetChildList()->Find(u"BGS1"));
    ASSERT_NE(picture, nullptr) << "created 22 ticks ahead";
    ASSERT_TRUE(picture->WaitLoaded(10000));
    EXPECT_EQ(frame(1), 0xFF000000u) << "not before its start";
    EXPECT_EQ(frame(2), kRed);
    EXPECT_EQ(frame(3), kRed);
    EXPECT_EQ(frame(4) & 0xFFFFFFu, 0u) << "the fade-in starts covered";
    // Tick 6 is midway through the 4 to 8 fade, and kRed's red channel is 0xD0, so a half-covered
    // frame lands near 0x68; the bounds leave room for the fade's curve.
    const uint32_t half = frame(6);
    EXPECT_GT(half >> 16 & 0xFF, 0x30u);
    EXPECT_LT(half >> 16 & 0xFF, 0xB0u);
    // TicksTo steps every tick in between, so the layer sees tick 7, 8 and 9 in order, not a jump.
    layer.TicksTo(7, 9);
    EXPECT_EQ(frame(10), kRed) << "cleared";
    layer.TicksTo(11, 19);
    EXPECT_EQ(frame(20), 0xFF000000u) << "gone at its end";
    DX9GraphicBase::UnregisterModule(layer.layer);
}

// ---- Sounds ----

class LayerSoundTest : public testing::Test {
protected:
    static constexpr long kRate = 22050;

    void SetUp() override {
        // The reader yields empty bytes and reports success, so Initialize runs with no settings
        // file.
        DX8SoundBase::SetSettingsReader([](std::string* bytes, size_t) { return bytes->clear(), true; });
        char16_t error[260] = {};
        ASSERT_TRUE(DX8SoundBase::Initialize(error, 260));
        // The sink runs in lockstep, and the block and query wait limits are set to the same
        // 20000, so every sound-thread wait is bounded.
        sink.SetLockstep(true, 20000);
        DX8WaveBase::SetBlockWaitLimit(20000);
        DX8WaveBase::SetQueryWaitLimit(20000);
        sounds.Add(u"se.ogg", EncodeOgg(MakeSignal(1, kRate, kRate * 2), 1, kRate));
        sounds.Add(u"voice.ogg", EncodeOgg(MakeSignal(1, kRate, kRate * 2, 2), 1, kRate));
        sounds.Add(u"theme_int.ogg", EncodeOgg(MakeSignal(1, kRate, kRate / 2, 3), 1, kRate));
        sounds.Add(u"theme_loop.ogg", EncodeOgg(MakeSignal(1, kRate, kRate, 4), 1, kRate));
    }
    // Torn down in the reverse order of SetUp: the base first, then the reader hook.
    void TearDown() override {
        DX8SoundBase::Terminate();
        DX8SoundBase::SetSettingsReader(nullptr);
    }
    // The decoders open on their own threads; wait (bounded) until they have.
    static bool WaitReady(FILMOBJ::SoundObject* s) {
        // Polls once a millisecond, at most 5000 times, then returns whatever the last check says.
        for (int i = 0; i < 5000 && !s->IsReady(); ++i) SleepMs(1);
        return s->IsReady();
    }

    objtest::ScopedServices services;
    ManualClock clock{1000000};
    // Each scope member is declared after the source it installs, so it is destroyed first and the
    // source outlives its registration.
    ScopedClockSource clockScope{&clock};
    NullAudioBackend sink{false};
    ScopedAudioBackend sinkScope{&sink};
    MemoryFileOpener sounds;
    GameFiles files;
    FakeEngine engine;
    FakeHost host;
};

TEST_F(LayerSoundTest, VoicesTieToThePictureAndChannelsPlayUntilTheirEnd) {
    files.Write("pic.png", objtest::MakePng(8, 8, [](int, int) { return kRed; }));
    files.Write("Script/sound.tcs",
                "[PlayVoice]=\"00:00:01, voice, 0, early, 00:00:10\"\n"
                "[CreateBG]=\"00:00:02, 0, pic, 00:00:40\"\n"
                "[PlayVoice]=\"00:00:02, voice, 0, k2, 00:00:10\"\n"
                "[PlaySe]=\"00:00:03, 2, se, 00:00:30\"\n"
                "[PlaySe]=\"00:00:03, 8, se, 00:00:30\"\n"
                "[EndBGM]=\"00:00:03, se, 00:02:00\"\n");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"sound"), 1);
    // One update at the look-ahead creates every event, since all of them start at ticks 1 to 3.
    layer->Update(layertest::kLookAhead);
    ASSERT_EQ(layer->GetVoiceCount(), 2u);
    ASSERT_NE(layer->GetChannel(2), nullptr);
    ASSERT_NE(layer->GetChannel(BaseLayer::kEndMusicChannel), nullptr) << "the ending music, not channel 8 of [PlaySe]";
    for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(WaitReady(layer->GetVoice(i)));
    ASSERT_TRUE(WaitReady(layer->GetChannel(2)));
    ASSERT_TRUE(WaitReady(layer->GetChannel(BaseLayer::kEndMusicChannel)));

    // The early voice starts here, before any picture exists, which is why it is not yet attached.
    layer->UpdateRealtime(1);
    FILMOBJ::VoiceSound* early = layer->GetVoice(0);
    EXPECT_TRUE(early->IsPlaying());
    EXPECT_EQ(early->GetAttached(), 0) << "no picture yet: the voice plays untied";
    layer.Tick(2);
    EXPECT_EQ(layer->GetCurrentObjectName(), u"BGS1");
    EXPECT_EQ(std::u16string(early->GetOwnerName()), u"BGS1") << "tied on the first tick a picture exists";
    EXPECT_EQ(std::u16string(layer->GetVoice(1)->GetOwnerName()), u"BGS1");
    EXPECT_FALSE(layer->GetChannel(2)->IsPlaying());
    layer.Tick(3);
    EXPECT_TRUE(layer->GetChannel(2)->IsPlaying());
    EXPECT_TRUE(layer->GetChannel(BaseLayer::kEndMusicChannel)->IsPlaying());

    // Pause and resume reach both the effect channels and the voices.
    layer->PausePlayback(4);
    EXPECT_TRUE(layer->GetChannel(2)->IsPaused());
    EXPECT_TRUE(early->IsPaused());
    layer->ResumePlayback(4);
    EXPECT_FALSE(layer->GetChannel(2)->IsPaused());
    layer->SetMute(1);
    EXPECT_TRUE(layer->GetChannel(2)->IsMuted());
    EXPECT_TRUE(early->IsMuted());
    layer->SetMute(0);

    // Both voices end at 10: one leaves per tick.
    layer.TicksTo(4, 10);
    EXPECT_EQ(layer->GetVoiceCount(), 1u);
    // The second voice with end 10 leaves one tick later, so the count reaches 0 at 11.
    layer.Tick(11);
    EXPECT_EQ(layer->GetVoiceCount(), 0u);
    layer.TicksTo(12, 30);
    EXPECT_EQ(layer->GetChannel(2), nullptr) << "released at its end";
    EXPECT_NE(layer->GetChannel(BaseLayer::kEndMusicChannel), nullptr);
    // A restart stops the ending music too.
    layer->ResetTime(100);
    EXPECT_EQ(layer->GetChannel(BaseLayer::kEndMusicChannel), nullptr);
}

// Both [PlaySe] lines use channel 5: the second takes the slot of the first, so channel 5 stays
// filled at tick 2.
TEST_F(LayerSoundTest, RestartKeepsVoicesAndANewEffectReplacesTheOldOne) {
    files.Write("Script/replace.tcs",
                "[PlayVoice]=\"00:00:01, voice, 0, k, 00:00:50\"\n"
                "[PlaySe]=\"00:00:01, 5, se, 00:00:50\"\n"
                "[PlaySe]=\"00:00:02, 5, se, 00:00:50\"\n");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"replace"), 1);
    layer->Update(1 + layertest::kLookAhead);
    ASSERT_NE(layer->GetChannel(5), nullptr);
    layer->Update(2 + layertest::kLookAhead);
    ASSERT_NE(layer->GetChannel(5), nullptr);
    EXPECT_EQ(layer->GetVoiceCount(), 1u);
    // A restart clears effect channels but leaves voices; only ReleaseSounds drops them.
    layer->ResetTime(500);
    EXPECT_EQ(layer->GetChannel(5), nullptr);
    EXPECT_EQ(layer->GetVoiceCount(), 1u) << "voices play on across a restart";
    layer->ReleaseSounds();
    EXPECT_EQ(layer->GetVoiceCount(), 0u);
}

TEST_F(LayerSoundTest, SceneMusicIsLoadedAheadAndHandedToTheEngineAtItsStart) {
    files.Write("Script/music.tcs", "[PlayBgm]=\"00:00:03, theme, 00:05:00\"\n");
    LayerHandle layer(engine, host);
    ASSERT_EQ(layer.LoadAndWait(u"music"), 1);
    // Ticks 0 to 2 load the music ahead of its start without handing it over, so host.queued stays
    // empty.
    layer.TicksTo(0, 2);
    ASSERT_NE(layer->GetPendingMusic(), nullptr) << "loaded 22 ticks ahead";
    EXPECT_EQ(layer->GetPendingMusicName(), u"theme");
    EXPECT_TRUE(host.queued.empty());
    layer.Tick(3);
    EXPECT_EQ(host.queued, std::vector<std::u16string>{u"theme"});
    EXPECT_EQ(layer->GetPendingMusic(), nullptr) << "the engine owns it now";
    // Tick 4 queues nothing more: once handed over, the music is no longer pending in the layer.
    layer.Tick(4);
    EXPECT_EQ(host.queued.size(), 1u);

    // During a script change other than a restart no music is loaded. (The
    // script ends early, so the jump's skip rule does not pass the music over.)
    files.Write("Script/short.tcs", "[PlayBgm]=\"00:00:03, theme, 00:05:00\"\n[Exit]=\"00:00:10\"\n");
    // The state is set before the second layer is made, so only that layer loads during a script
    // change.
    engine.state = FILM::kLayerStateScriptChange;
    LayerHandle changing(engine, host);
    ASSERT_EQ(changing.LoadAndWait(u"short"), 1);
    changing->Update(50);
    EXPECT_EQ(changing->GetPendingMusic(), nullptr);
    // With the change kind set to a restart, the same update at 50 does load the music.
    host.changeKind = FILM::kChangeKindRestart;
    changing->ResetTime(0);
    changing->Update(50);
    EXPECT_NE(changing->GetPendingMusic(), nullptr);
}

}  // namespace
