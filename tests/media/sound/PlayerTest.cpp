// The streaming player on the null sink: the test drives the clock and the sink
// mixes step by step, waiting for each refill, so the captured output is exact.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>

#include "GameEngine/media/sound/DX8SoundBase.h"
#include "GameEngine/media/sound/DX8WaveBase.h"
#include "GameEngine/media/sound/LipLevels.h"
#include "GameEngine/media/sound/TimeCompressor.h"
#include "GameEngine/media/sound/WaveVolumeRamp.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Thread.h"

namespace {

constexpr uint32_t kRate = 44100;

// Stereo noise-like PCM, different in every frame.
std::vector<int16_t> Noise(uint32_t frames, uint32_t seed = 7) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    uint32_t x = seed;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) - 32768) / 2;
    }
    return s;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames, int channels = 2) {
    std::vector<int16_t> out(frames * channels, 0);
    for (size_t i = 0; i < frames * channels && fromFrame * channels + i < v.size(); ++i)
        out[i] = v[fromFrame * channels + i];
    return out;
}

bool AllZero(const std::vector<int16_t>& v) {
    return std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 0; });
}

class Player : public testing::Test {
protected:
    void SetUp() override {
        DX8SoundBase::SetSettingsReader([](std::string* bytes, size_t) {
            bytes->clear();
            return true;
        });
        char16_t error[260] = {};
        ASSERT_TRUE(DX8SoundBase::Initialize(error, 260));
        sink.SetLockstep(true, 20000);
        sink.SetCapture(true);
        DX8WaveBase::SetBlockWaitLimit(20000);
        DX8WaveBase::SetQueryWaitLimit(20000);
    }
    void TearDown() override {
        // Every notification the sink gave was answered by a refill.
        EXPECT_EQ(sink.LockstepStalls(), 0u);
        DX8SoundBase::Terminate();
        DX8SoundBase::SetSettingsReader(nullptr);
    }

    // Mixes `ms` more of output and returns it.
    std::vector<int16_t> Run(uint32_t ms) {
        sink.TakeCapture();
        clock.AdvanceMs(ms);
        sink.Pump();
        return sink.TakeCapture16();
    }

    // Every command posted before has been carried out.
    static void Sync(DX8WaveBase* p) {
        int64_t v;
        p->GetLength(&v);
    }

    // A prepared player over the decoder.
    IFaceHolder<DX8WaveBase> NewPlayer(IAudioCodecModule* decoder, bool levels = false) {
        IFaceHolder<DX8WaveBase> p(new DX8WaveBase(levels));
        p->SetSource(decoder);
        p->Prepare();
        Sync(p.Get());
        return p;
    }

    ManualClock clock{1000000};
    ScopedClockSource clockScope{&clock};
    NullAudioBackend sink{false};
    ScopedAudioBackend sinkScope{&sink};
};

TEST_F(Player, PlaysNothingBeforePrepareThenExactlyTheDecodedSound) {
    const std::vector<int16_t> src = Noise(kRate * 3);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    IFaceHolder<DX8WaveBase> p(new DX8WaveBase(false));
    p->SetSource(dec.Get());
    p->Play(0);
    Sync(p.Get());
    EXPECT_TRUE(AllZero(Run(100)));
    EXPECT_TRUE(p->IsFinished());

    p->Prepare();
    p->Play(0);
    Sync(p.Get());
    // Half a second per half of the buffer: the notification at the start fills the
    // second half, each later one the half just left.
    const std::vector<int16_t> out = Run(1500);
    ASSERT_EQ(out.size(), kRate * 3u);
    EXPECT_TRUE(out == Slice(src, 0, kRate * 3 / 2));
    EXPECT_FALSE(p->IsFinished());
}

TEST_F(Player, AShortSoundFinishesWhenItsLastHalfHasPlayed) {
    const std::vector<int16_t> src = Noise(kRate * 3 / 10);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    auto p = NewPlayer(dec.Get());
    EXPECT_TRUE(p->IsFinished());  // prepared, not playing
    p->Play(0);
    Sync(p.Get());
    const std::vector<int16_t> out = Run(990);
    EXPECT_TRUE(Slice(out, 0, src.size() / 2) == src);
    EXPECT_TRUE(AllZero(Slice(out, src.size() / 2, out.size() / 2 - src.size() / 2)));
    EXPECT_FALSE(p->IsFinished());
    Run(10);
    EXPECT_TRUE(p->IsFinished());
    p->Stop();
    Sync(p.Get());
    EXPECT_TRUE(p->IsFinished());
}

// A decoder that is not ready until the test says so: the player's thread stays
// in Prepare, and whatever is posted after it waits there.
class HeldDecoder : public MemoryDecoder {
public:
    using MemoryDecoder::MemoryDecoder;
    bool IsReady() override { return ready.load(); }
    std::atomic<bool> ready{false};
};

TEST_F(Player, ASoundIsNotFinishedBetweenPlayAndItsThreadTakingTheStart) {
    const std::vector<int16_t> src = Noise(kRate);
    IFaceHolder<HeldDecoder> dec(new HeldDecoder(src, 2, kRate));
    IFaceHolder<DX8WaveBase> p(new DX8WaveBase(false));
    p->SetSource(dec.Get());
    p->Prepare();
    EXPECT_TRUE(p->IsFinished());
    p->Play(0);
    EXPECT_FALSE(p->IsFinished());  // the start is still queued behind Prepare
    EXPECT_GE(DX8WaveBase::PendingCommands(), 2u) << "Prepare and Play wait";
    dec->ready = true;
    Sync(p.Get());
    EXPECT_EQ(DX8WaveBase::PendingCommands(), 0u) << "every command carried out";
    EXPECT_FALSE(p->IsFinished());
    EXPECT_TRUE(Slice(Run(200), 0, kRate / 5) == Slice(src, 0, kRate / 5));

    // A start stopped before the thread took it ends finished once both are done.
    IFaceHolder<HeldDecoder> held(new HeldDecoder(src, 2, kRate));
    p->SetSource(held.Get());
    p->Prepare();
    p->Play(0);
    p->Stop();
    EXPECT_FALSE(p->IsFinished());
    held->ready = true;
    Sync(p.Get());
    EXPECT_TRUE(p->IsFinished());
}

// The time-compressing copy, written out plainly.
std::vector<int16_t> Compressed(const std::vector<int16_t>& in, uint32_t b, uint32_t x, uint32_t s, size_t frames) {
    std::vector<int16_t> out;
    size_t pos = 0;
    auto at = [&](size_t frame, int c) -> int32_t { return frame * 2 + c < in.size() ? in[frame * 2 + c] : 0; };
    while (out.size() < frames * 2) {
        for (uint32_t i = 0; i < b - x; ++i, ++pos)
            for (int c = 0; c < 2; ++c) out.push_back(static_cast<int16_t>(at(pos, c)));
        const size_t first = pos;
        const size_t second = pos + x + s;
        for (uint32_t i = 0; i < x; ++i)
            for (int c = 0; c < 2; ++c) {
                const int32_t a = at(first + i, c) * static_cast<int32_t>(x - i) / static_cast<int32_t>(x + 1);
                const int32_t d = at(second + i, c) * static_cast<int32_t>(i + 1) / static_cast<int32_t>(x + 1);
                out.push_back(static_cast<int16_t>(a + d));
            }
        pos = second + x;
    }
    out.resize(frames * 2);
    return out;
}

TEST_F(Player, SpeedTwoKeepsThePitchAndCrossfadesOverTheSkips) {
    const std::vector<int16_t> src = Noise(kRate * 4);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    auto p = NewPlayer(dec.Get());
    p->SetSpeed(2.0f);
    p->Play(0);
    Sync(p.Get());
    const std::vector<int16_t> out = Run(1000);
    EXPECT_TRUE(out == Compressed(src, 2205, 353, 1852, kRate));
}

TEST_F(Player, SpeedChangesNothingOnEightBitSound) {
    std::vector<int16_t> src = Noise(kRate, 3);
    for (auto& s : src) s = static_cast<int16_t>(s & ~0xFF);  // what 8 bits can hold
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate, 8));
    auto p = NewPlayer(dec.Get());
    p->SetSpeed(2.0f);
    p->Play(0);
    Sync(p.Get());
    EXPECT_TRUE(Run(500) == Slice(src, 0, kRate / 2));
}

TEST(SpeedPlan, SkipsUpToTwiceAndRaisesTheFrequencyBeyond) {
    const struct {
        float factor;
        bool skipping;
        float requested;
        float frequencyFactor;
    } cases[] = {{2.0f, true, 2.0f, 1.0f},    {4.0f, true, 4.0f, 2.0f},     {24.0f, true, 24.0f, 12.0f},
                 {30.0f, false, 1.0f, 1.0f},  {1.0001f, false, 1.0f, 1.0f}, {0.5f, false, 0.5f, 0.5f},
                 {1.5f, true, 1.5f, 3307.5f / 3307.0f}};
    for (const auto& c : cases) {
        const SpeedPlan plan = ComputeSpeedPlan(c.factor, kRate);
        EXPECT_EQ(plan.skipping, c.skipping) << c.factor;
        EXPECT_FLOAT_EQ(plan.requested, c.requested) << c.factor;
        EXPECT_FLOAT_EQ(plan.frequencyFactor, c.frequencyFactor) << c.factor;
    }
    const SpeedPlan two = ComputeSpeedPlan(2.0f, kRate);
    EXPECT_EQ(two.blockFrames, 2205u);
    EXPECT_EQ(two.crossfadeFrames, 353u);
    EXPECT_EQ(two.skippedFrames, 1852u);
}

TEST_F(Player, MuteRequestsAreCounted) {
    const std::vector<int16_t> src = Noise(kRate * 4);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    auto p = NewPlayer(dec.Get());
    p->Play(0);
    p->SetMute(true);
    p->SetMute(true);
    p->SetMute(false);
    Sync(p.Get());
    EXPECT_TRUE(AllZero(Run(200)));
    p->SetMute(false);
    Sync(p.Get());
    EXPECT_TRUE(Run(200) == Slice(src, kRate / 5, kRate / 5));
}

TEST_F(Player, PauseStopsWhereItStandsAndResumeGoesOnFromThere) {
    const std::vector<int16_t> src = Noise(kRate * 4);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    auto p = NewPlayer(dec.Get());
    p->Play(0);
    Sync(p.Get());
    EXPECT_TRUE(Run(300) == Slice(src, 0, kRate * 3 / 10));
    p->Pause();
    Sync(p.Get());
    EXPECT_TRUE(AllZero(Run(700)));
    p->Resume();
    Sync(p.Get());
    EXPECT_TRUE(Run(900) == Slice(src, kRate * 3 / 10, kRate * 9 / 10));
}

// A pause that falls exactly where the play cursor enters a half: the refill that
// crossing asked for is done before the pause, and the resumed cursor standing on
// the same notification position must neither ask for it again nor lose the next.
TEST_F(Player, PauseOnAHalfBoundaryResumesWithEveryRefill) {
    const std::vector<int16_t> src = Noise(kRate * 3);
    for (const uint32_t at : {500u, 1000u, 1500u}) {
        SCOPED_TRACE(at);
        IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
        dec->SetEndMode(kEndModeLoop);
        auto p = NewPlayer(dec.Get());
        p->Play(0);
        Sync(p.Get());
        const size_t frames = size_t(kRate) * at / 1000;
        EXPECT_TRUE(Run(at) == Slice(src, 0, frames));
        p->Pause();
        Sync(p.Get());
        EXPECT_TRUE(AllZero(Run(200)));
        p->Resume();
        Sync(p.Get());
        EXPECT_TRUE(Run(200) == Slice(src, frames, kRate / 5));
        // On past the next two boundaries: each half holds the sound that follows.
        EXPECT_TRUE(Run(1000) == Slice(src, frames + kRate / 5, kRate));
        p->Stop();
        Sync(p.Get());
    }
}

TEST_F(Player, SeekOnAPausedPlayerPlaysFromTheNewPosition) {
    const std::vector<int16_t> src = Noise(kRate * 4);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    auto p = NewPlayer(dec.Get());
    p->Play(0);
    Sync(p.Get());
    Run(200);
    p->Pause();
    p->Seek(48);  // 2 s
    Sync(p.Get());
    EXPECT_TRUE(Run(700) == Slice(src, kRate * 2, kRate * 7 / 10));
}

TEST_F(Player, AZeroLengthFadeLandsAtOnceAndVolumesScaleTheSound) {
    const std::vector<int16_t> src = Noise(kRate * 2);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    dec->SetEndMode(kEndModeLoop);
    auto p = NewPlayer(dec.Get());
    p->Play(-600);  // about half the amplitude
    Sync(p.Get());
    const std::vector<int16_t> half = Run(100);
    const double gain = std::pow(10.0, -600 / 2000.0);
    for (size_t i = 0; i < half.size(); ++i) ASSERT_NEAR(half[i], src[i] * gain, 1.0) << i;

    // The fade is under way as soon as its command is carried out.
    p->SetVolumeFade(-10000, 0);
    Sync(p.Get());
    EXPECT_TRUE(AllZero(Run(500)));

    // One that comes while paused waits for the resume, and sounds right after it.
    p->Pause();
    p->SetVolumeFade(-600, 0);
    Sync(p.Get());
    EXPECT_TRUE(AllZero(Run(200)));
    p->Resume();
    Sync(p.Get());
    const std::vector<int16_t> back = Run(100);
    for (size_t i = 0; i < back.size(); ++i) ASSERT_NEAR(back[i], src[kRate * 6 / 5 + i] * gain, 1.0) << i;
}

// Waits (bounded by real time, for a slow sanitized thread) until the condition holds.
template <class Condition>
bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        SleepMs(1);
    }
    return true;
}

// Between refills the player sleeps: a notification or a command wakes it for
// one pass, and the clock only while a fade moves the volume, one pass for
// each move; a landed fade, or one waiting for the resume, leaves the clock
// unwatched.
TEST_F(Player, ThePlayerWakesForNotificationsCommandsAndFadeStepsOnly) {
    const std::vector<int16_t> src = Noise(kRate * 2);
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(src, 2, kRate));
    dec->SetEndMode(kEndModeLoop);
    auto p = NewPlayer(dec.Get());
    p->Play(0);
    Sync(p.Get());
    using Activity = DX8WaveBase::Activity;
    // The pass that answered may still be ending: count from the wait after it.
    ASSERT_TRUE(WaitUntil([&] { return p->CurrentActivity() == Activity::WaitingForEvents; }));
    uint64_t passes = p->Passes();
    // `more` passes after the last step, then the thread waits as told.
    auto settles = [&](const char* step, uint64_t more, Activity activity) -> testing::AssertionResult {
        passes += more;
        const bool settled =
            WaitUntil([&] { return p->Passes() >= passes && p->CurrentActivity() == activity; });
        const uint64_t seen = p->Passes();
        if (!settled || seen != passes)
            return testing::AssertionFailure() << step << ": " << seen << " passes, not " << passes
                                               << ", waiting as " << int(p->CurrentActivity());
        return testing::AssertionSuccess();
    };
    // The output mixed for the time the clock moved, which the sound plays
    // from `fromMs` on at the gain of a volume.
    auto mixedAt = [&](uint32_t fromMs, int32_t volume) {
        sink.TakeCapture();
        sink.Pump();
        const std::vector<int16_t> out = sink.TakeCapture16();
        if (out.size() != kRate) return testing::AssertionFailure() << out.size() << " samples mixed";
        const double gain = std::pow(10.0, volume / 2000.0);
        const size_t from = size_t(kRate) * 2 * fromMs / 1000;
        for (size_t i = 0; i < out.size(); ++i)
            if (std::abs(out[i] - src[(from + i) % src.size()] * gain) > 1.0)
                return testing::AssertionFailure() << "sample " << i << " is not at volume " << volume;
        return testing::AssertionSuccess();
    };
    Run(1000);  // the notifications at the start, at the half and at the wrap
    ASSERT_TRUE(settles("notifications", 3, Activity::WaitingForEvents));
    p->SetPosition(0);
    ASSERT_TRUE(settles("a command", 1, Activity::WaitingForEvents));

    p->SetVolumeFade(-2000, 1000);
    ASSERT_TRUE(settles("a fade", 1, Activity::WaitingForFadeStep));
    clock.AdvanceMs(500);
    ASSERT_TRUE(settles("a move of the clock during the fade", 1, Activity::WaitingForFadeStep));
    EXPECT_TRUE(mixedAt(1000, -1000));  // the half's notification: one pass more
    ASSERT_TRUE(settles("a notification during the fade", 1, Activity::WaitingForFadeStep));
    clock.AdvanceMs(500);
    ASSERT_TRUE(settles("the move onto the fade's end", 1, Activity::WaitingForEvents));
    EXPECT_TRUE(mixedAt(1500, -2000));
    ASSERT_TRUE(settles("the notification after the fade", 1, Activity::WaitingForEvents));

    p->Pause();
    ASSERT_TRUE(settles("the pause", 1, Activity::WaitingForEvents));
    p->SetVolumeFade(0, 1000);
    ASSERT_TRUE(settles("a fade while paused", 1, Activity::WaitingForEvents));
    p->Resume();
    ASSERT_TRUE(settles("the resume", 1, Activity::WaitingForFadeStep));
}

TEST_F(Player, LengthQueriesAnswerWithOrWithoutADecoder) {
    IFaceHolder<DX8WaveBase> bare(new DX8WaveBase(false));
    int64_t length = 5;
    EXPECT_FALSE(bare->GetLength(&length));

    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(Noise(kRate * 2), 2, kRate));
    auto p = NewPlayer(dec.Get());
    EXPECT_FALSE(p->GetLength(&length));
    EXPECT_EQ(length, 48);
    dec->SetEndMode(kEndModeLoop);
    EXPECT_TRUE(p->GetLength(&length));
    EXPECT_EQ(length, -1);
}

// Mono 22050 Hz: loud in even tenths of a second, quiet in odd ones.
std::vector<int16_t> Syllables(uint32_t seconds) {
    std::vector<int16_t> s(22050 * seconds);
    for (size_t i = 0; i < s.size(); ++i) s[i] = ((i / 2205) % 2 == 0) ? 5000 : 20;
    return s;
}

int64_t MediaTime(double seconds) { return static_cast<int64_t>(seconds * 10000000.0); }

TEST_F(Player, MouthLevelsFollowTheTrueMediaTimeAlsoAfterASeek) {
    IFaceHolder<IAudioCodecModule> dec(new MemoryDecoder(Syllables(4), 1, 22050));
    auto p = NewPlayer(dec.Get(), true);
    p->Play(0);
    Sync(p.Get());
    Run(1000);
    // In the middle of each tenth the level is that tenth's.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(p->GetLevelAt(MediaTime(0.05 + 0.1 * k)), k % 2 == 0 ? 1u : 0u) << "tenth " << k;
    p->Seek(36);  // 1.5 s
    Sync(p.Get());
    Run(500);
    EXPECT_EQ(p->GetLevelAt(MediaTime(1.2)), 0u);  // before the new position: no level yet
    for (int k = 15; k < 19; ++k)
        EXPECT_EQ(p->GetLevelAt(MediaTime(0.05 + 0.1 * k)), k % 2 == 0 ? 1u : 0u) << "tenth " << k;
}

TEST(LipLevels, StampsCheckpointsAtTwentyThreePerSecondAndAnswersTheLastOneDue) {
    LipLevels levels;
    levels.Reset(0);
    // Two blocks of half a second, mono 22050 Hz: loud, then quiet.
    std::vector<int16_t> loud(11025, 100), quiet(11025, 0);
    levels.Sample(loud.data(), 22050, 22050);
    levels.Sample(quiet.data(), 22050, 22050);
    EXPECT_EQ(levels.Size(), 23u);  // checkpoints 0 to 22; the one at 1 s lies in the next block
    EXPECT_EQ(levels.GetLevelAt(-1), 0u);
    EXPECT_EQ(levels.Size(), 23u);  // an early question drops nothing
    EXPECT_EQ(levels.GetLevelAt(0), 1u);
    EXPECT_EQ(levels.GetLevelAt(MediaTime(11.0 / 23) + 10), 1u);  // checkpoint 11 is still loud
    EXPECT_EQ(levels.GetLevelAt(MediaTime(12.0 / 23) + 10), 0u);  // checkpoint 12 lies in the quiet block
    EXPECT_EQ(levels.GetLevelAt(MediaTime(0.3)), 0u);             // times only move on
    EXPECT_EQ(levels.Size(), 11u);

    levels.Reset(MediaTime(2.0));
    levels.Sample(loud.data(), 22050, 22050);
    EXPECT_EQ(levels.GetLevelAt(MediaTime(1.9)), 0u);
    EXPECT_EQ(levels.GetLevelAt(MediaTime(2.0)), 1u);
}

TEST(WaveVolumeRamp, LongAndFallingFadesStayExact) {
    WaveVolumeRamp r;
    r.SetNow(0);
    r.Start(-10000, 3000000, 100);
    EXPECT_TRUE(r.Step(100 + 2000000));
    EXPECT_EQ(r.Current(), -6666);
    r.SetNow(-10000);
    r.Start(0, 1000000, 0);
    r.Step(500000);
    EXPECT_EQ(r.Current(), -5000);
    r.Delay(250000);  // a pause of 250 s
    r.Step(750000);
    EXPECT_EQ(r.Current(), -5000);
    EXPECT_TRUE(r.Step(1250000));
    EXPECT_EQ(r.Current(), 0);
    EXPECT_FALSE(r.IsActive());
    EXPECT_FALSE(r.Step(1250001));
    r.SetNow(5000);
    EXPECT_EQ(r.Current(), 0);
    r.SetNow(-20000);
    EXPECT_EQ(r.Current(), -10000);
    r.Start(-500, 0, 7);
    EXPECT_TRUE(r.Step(7));
    EXPECT_EQ(r.Current(), -500);
}

}  // namespace
