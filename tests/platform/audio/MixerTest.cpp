// The mixer behind the sound device, on the null sink driven by a manual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/core/Clock.h"
#include "platform/core/Sync.h"
#include "tests/support/SkipOrFail.h"

namespace {

// A buffer made with fewer flags lacks the matching control, and its setter or QueryNotify reports
// kSoundErrControlUnavailable.
constexpr uint32_t kAllControls = kSoundBufferCtrlFrequency | kSoundBufferCtrlVolume | kSoundBufferCtrlPositionNotify;

// 16-bit PCM: the byte rate is rate * channels * 2 and a frame is channels * 2 bytes, so stereo at
// 44100 gives 176400 bytes a second in 4-byte frames.
WaveFormat Pcm16(uint16_t channels, uint32_t rate) {
    return WaveFormat{kWaveFormatPcm, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2), 16, 0};
}

// A sawtooth that starts at -15000, rises by step each sample and wraps every 30000, staying
// within -15000..14999; with distinct values, an output sample can be matched to its source index,
// and a gain of 1 never clips.
std::vector<int16_t> Ramp(size_t samples, int step = 37) {
    std::vector<int16_t> v(samples);
    for (size_t i = 0; i < samples; ++i) v[i] = static_cast<int16_t>((static_cast<int>(i) * step) % 30000 - 15000);
    return v;
}

class Mixer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SoundCreateDevice(nullptr, device.Address()), kSoundOk);
        sink.SetCapture(true);
    }

    // The whole buffer is locked from offset 0, and the samples go into the first region only; a
    // failed EXPECT here does not stop the test, so the caller may get back an empty holder.
    IFaceHolder<ISoundBuffer> MakeBuffer(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                                         uint32_t flags = kAllControls) {
        const WaveFormat f = Pcm16(channels, rate);
        SoundBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = static_cast<uint32_t>(pcm.size() * 2);
        desc.format = &f;
        IFaceHolder<ISoundBuffer> b;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, b.Address()), kSoundOk);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(0, desc.bufferBytes, &p1, &n1, &p2, &n2, 0), kSoundOk);
        std::memcpy(p1, pcm.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kSoundOk);
        return b;
    }

    // The first capture is thrown away so that only this call's stretch is returned; one Pump
    // mixes everything the manual clock moved, for example 50 ms at 44100 stereo, which is 2205
    // frames or 4410 samples.
    std::vector<int16_t> Run(uint32_t ms) {
        sink.TakeCapture();
        clock.AdvanceMs(ms);
        sink.Pump();
        return sink.TakeCapture16();
    }

    // The scopes sit above the device, so they are active when SetUp creates it, and members are
    // destroyed in reverse order, so the device is released while the sink and clock are still
    // installed.
    ManualClock clock;
    ScopedClockSource clockScope{&clock};
    NullAudioBackend sink{false};
    ScopedAudioBackend sinkScope{&sink};
    IFaceHolder<ISoundDevice> device;
};

TEST_F(Mixer, VolumesAreHundredthsOfADecibel) {
    const std::vector<int16_t> src = Ramp(44100 * 2);
    const struct {
        int32_t volume;
        double gain;
    } cases[] = {{0, 1.0}, {-600, 0.50118723}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const auto& c : cases) {
        auto b = MakeBuffer(src, 2, 44100);
        ASSERT_EQ(b->SetVolume(c.volume), kSoundOk);
        // It starts at 1, a volume that is refused, so a GetVolume that writes nothing fails the
        // check.
        int32_t back = 1;
        b->GetVolume(&back);
        EXPECT_EQ(back, c.volume);
        b->Play(kSoundPlayLooping);
        const std::vector<int16_t> out = Run(50);
        ASSERT_EQ(out.size(), 2205u * 2);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], src[i] * c.gain, c.volume == 0 || c.volume == -10000 ? 0.0 : 1.0)
                << "volume " << c.volume << " sample " << i;
        b->Stop();
    }
    auto b = MakeBuffer(src, 2, 44100);
    // Only 0 down to -10000 is accepted.
    EXPECT_EQ(b->SetVolume(1), kSoundErrInvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), kSoundErrInvalidParam);
    auto fixed = MakeBuffer(src, 2, 44100, kSoundBufferCtrlPositionNotify);
    EXPECT_EQ(fixed->SetVolume(-100), kSoundErrControlUnavailable);
}

TEST_F(Mixer, NotificationsFireWhenTheCursorReachesTheirOffsetsAlsoAtTheStart) {
    auto b = MakeBuffer(Ramp(44100 * 2), 2, 44100);  // one second
    Event start(false, false), half(false, false), stop(false, false);
    IFaceHolder<ISoundNotify> notify;
    ASSERT_EQ(b->QueryNotify(notify.Address()), kSoundOk);
    // Offsets are in bytes, so 22050 * 4 is frame 22050, half a second in; kSoundNotifyOnStop
    // fires on Stop rather than at a place.
    const SoundNotifyPosition positions[] = {{0, &start}, {22050 * 4, &half}, {kSoundNotifyOnStop, &stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), kSoundOk);
    b->Play(kSoundPlayLooping);
    EXPECT_EQ(notify->SetNotificationPositions(3, positions), kSoundErrInvalidCall);  // not while playing
    Run(10);
    EXPECT_TRUE(start.IsSet());
    EXPECT_FALSE(start.IsSet());  // auto-reset
    // After 490 ms the cursor is at frame 21609, short of 22050; 20 ms more takes it to 22491,
    // past the offset.
    Run(480);
    EXPECT_FALSE(half.IsSet());
    Run(20);
    EXPECT_TRUE(half.IsSet());
    Run(480);
    uint32_t pos = 0;
    b->GetCurrentPosition(&pos, nullptr);
    // 990 ms is 43659 frames, still short of the 44100-frame end, so offset 0 has not come round
    // again; the next 10 ms reach exactly 44100 and wrap.
    EXPECT_EQ(pos, 43659u * 4);
    EXPECT_FALSE(start.IsSet());
    Run(10);
    EXPECT_TRUE(start.IsSet());  // the wrap reaches offset 0 again
    EXPECT_FALSE(stop.IsSet());
    b->Stop();
    EXPECT_TRUE(stop.IsSet());

    auto plain = MakeBuffer(Ramp(1000), 2, 44100, kSoundBufferCtrlVolume);
    IFaceHolder<ISoundNotify> none;
    EXPECT_EQ(plain->QueryNotify(none.Address()), kSoundErrControlUnavailable);
}

// The cursor arrives at an offset once: stopped there and played on it goes on
// without a second notification; put there, or back at the start after a one-shot
// play ran out, it arrives anew.
TEST_F(Mixer, APauseOnANotificationOffsetDoesNotFireItAgain) {
    // Run(500) ends exactly on frame 22050, so reaching an offset exactly is enough to fire it.
    auto b = MakeBuffer(Ramp(44100 * 2), 2, 44100);  // one second
    Event start(false, false), half(false, false);
    IFaceHolder<ISoundNotify> notify;
    ASSERT_EQ(b->QueryNotify(notify.Address()), kSoundOk);
    const SoundNotifyPosition positions[] = {{0, &start}, {22050 * 4, &half}};
    ASSERT_EQ(notify->SetNotificationPositions(2, positions), kSoundOk);
    b->Play(kSoundPlayLooping);
    Run(500);
    EXPECT_TRUE(start.IsSet());
    EXPECT_TRUE(half.IsSet());
    b->Stop();
    b->Play(kSoundPlayLooping);
    Run(10);
    EXPECT_FALSE(half.IsSet()) << "resumed where it had already arrived";
    EXPECT_FALSE(start.IsSet());

    b->Stop();
    ASSERT_EQ(b->SetCurrentPosition(22050 * 4), kSoundOk);
    b->Play(kSoundPlayLooping);
    Run(10);
    EXPECT_TRUE(half.IsSet()) << "put on the offset";

    b->Stop();
    // Frame 44000 is 100 frames before the end; 10 ms is 441 frames, so the one-shot play runs out
    // and stops instead of wrapping to offset 0.
    ASSERT_EQ(b->SetCurrentPosition(44000 * 4), kSoundOk);
    b->Play(0);
    Run(10);
    EXPECT_FALSE(start.IsSet()) << "a one-shot play stops at its end";
    // Set to 1 so the check fails if GetStatus writes nothing.
    uint32_t status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    b->Play(0);
    Run(10);
    EXPECT_TRUE(start.IsSet()) << "played again from the start";
}

TEST_F(Mixer, FrequencyChangesSpeedAndPitch) {
    // Step 3 gives a slow ramp with about one wrap per 10000 samples.
    const std::vector<int16_t> src = Ramp(44100 * 2, 3);
    auto fast = MakeBuffer(src, 2, 44100);
    ASSERT_EQ(fast->SetFrequency(88200), kSoundOk);
    fast->Play(kSoundPlayLooping);
    std::vector<int16_t> out = Run(100);
    // At 88200 each output frame takes every second source frame exactly: 100 ms gives 4410 frames
    // out of 8820 in.
    for (size_t i = 0; i < 4410; ++i) {
        ASSERT_EQ(out[2 * i], src[4 * i]) << i;
        ASSERT_EQ(out[2 * i + 1], src[4 * i + 1]) << i;
    }
    fast->Stop();

    auto slow = MakeBuffer(src, 2, 44100);
    ASSERT_EQ(slow->SetFrequency(22050), kSoundOk);
    uint32_t hz = 0;
    slow->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);
    slow->Play(kSoundPlayLooping);
    out = Run(100);
    // At 22050 each source frame yields two output frames, the second the average of it and the
    // next; the loop stops one short because that average needs frame i + 1.
    for (size_t i = 0; i + 1 < 2205; ++i) {
        ASSERT_EQ(out[4 * i], src[2 * i]) << i;
        ASSERT_NEAR(out[4 * i + 2], (src[2 * i] + src[2 * i + 2]) / 2.0, 1.0) << i;  // halfway between frames
    }
    // Frequencies from 100 to 100000 are accepted, and kSoundFrequencyOriginal restores the rate
    // of the buffer's format.
    EXPECT_EQ(slow->SetFrequency(99), kSoundErrInvalidParam);
    EXPECT_EQ(slow->SetFrequency(100001), kSoundErrInvalidParam);
    EXPECT_EQ(slow->SetFrequency(kSoundFrequencyOriginal), kSoundOk);
    slow->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);
}

TEST_F(Mixer, StopKeepsThePositionAndPlayGoesOnFromIt) {
    const std::vector<int16_t> src = Ramp(44100 * 2);
    auto b = MakeBuffer(src, 2, 44100);
    b->Play(kSoundPlayLooping);
    Run(100);
    b->Stop();
    uint32_t play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    // 100 ms is 4410 frames, so the play cursor is at byte 4410 * 4 = 17640.
    EXPECT_EQ(play, 4410u * 4);
    // A stopped buffer adds nothing to the mix, so 50 ms of output is all zeros.
    EXPECT_TRUE(Run(50) == std::vector<int16_t>(2205 * 2, 0));
    b->Play(kSoundPlayLooping);
    std::vector<int16_t> out = Run(10);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin() + 4410 * 2));
    // Byte 8 is frame 2, or sample 4; a move during play takes effect in the next mix, while byte
    // 176400, the buffer's size, is out of range.
    b->SetCurrentPosition(8);
    out = Run(10);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin() + 2 * 2));
    EXPECT_EQ(b->SetCurrentPosition(44100 * 4), kSoundErrInvalidParam);
}

TEST_F(Mixer, LocksWrapIntoTwoRegionsAndAreExclusive) {
    auto b = MakeBuffer(std::vector<int16_t>(1000, 0), 1, 44100);  // 2000 bytes
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // In the 2000-byte buffer, 1800 + 400 wraps into 200 bytes at the end and 200 at the start.
    ASSERT_EQ(b->Lock(1800, 400, &p1, &n1, &p2, &n2, 0), kSoundOk);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    ASSERT_NE(p2, nullptr);
    void* q1 = nullptr;
    uint32_t m1 = 0;
    // A second lock while one is held is refused.
    EXPECT_EQ(b->Lock(0, 10, &q1, &m1, nullptr, nullptr, 0), kSoundErrInvalidCall);
    std::vector<int16_t> ones(100, 1000), twos(100, 2000);
    std::memcpy(p1, ones.data(), 200);
    std::memcpy(p2, twos.data(), 200);
    // An unlock whose pointer was not returned by the lock is refused, and so is a second unlock
    // of the same lock.
    EXPECT_EQ(b->Unlock(q1, 10, nullptr, 0), kSoundErrInvalidParam);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kSoundOk);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kSoundErrInvalidCall);
    b->Play(kSoundPlayLooping);
    // Bytes 0..199 are frames 0..99, holding 2000, and bytes 1800..1999 are frames 900..999,
    // holding 1000; mono goes to both channels.
    const std::vector<int16_t> out = Run(30);  // 1323 frames: the 1000 of the buffer and more
    EXPECT_EQ(out[0], 2000);    // frame 0, left
    EXPECT_EQ(out[2 * 99], 2000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 900 + 1], 1000);  // frame 900, right (mono goes to both)
    EXPECT_EQ(out[2 * 999], 1000);
    EXPECT_EQ(b->Lock(0, 4000, &p1, &n1, &p2, &n2, 0), kSoundErrInvalidParam);
}

TEST_F(Mixer, VoicesAddUpSaturateAndOneShotBuffersStopAtTheirEnd) {
    // 882 samples are 441 stereo frames: a plus b is 40000 and with c 39900, which saturates to
    // 32767 until the one-shots end.
    auto a = MakeBuffer(std::vector<int16_t>(882, 20000), 2, 44100);
    auto b = MakeBuffer(std::vector<int16_t>(882, 20000), 2, 44100);
    auto c = MakeBuffer(std::vector<int16_t>(882, -100), 2, 44100);
    a->Play(0);
    b->Play(0);
    c->Play(kSoundPlayLooping);
    const std::vector<int16_t> out = Run(20);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2 * 440], 32767);
    EXPECT_EQ(out[2 * 441], -100);  // a and b ended after 441 frames
    uint32_t status = 0;
    a->GetStatus(&status);
    EXPECT_EQ(status & kSoundStatusPlaying, 0u);
    c->GetStatus(&status);
    EXPECT_EQ(status, kSoundStatusPlaying | kSoundStatusLooping);
}

TEST_F(Mixer, ThePrimaryBufferSetsTheOutputFormatAndTheMasterVolume) {
    SoundBufferDesc desc;
    // A primary buffer needs no size or format; its SetFormat sets the sink's output format, and
    // its volume is the sink's master volume.
    desc.flags = kSoundBufferPrimary | kSoundBufferCtrlVolume;
    IFaceHolder<ISoundBuffer> primary;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, primary.Address()), kSoundOk);
    const WaveFormat mono = Pcm16(1, 22050);
    ASSERT_EQ(primary->SetFormat(&mono), kSoundOk);
    EXPECT_EQ(sink.CurrentFormat().channels, 1);
    EXPECT_EQ(sink.CurrentFormat().samplesPerSec, 22050u);
    WaveFormat odd = Pcm16(2, 44100);
    odd.bitsPerSample = 12;
    // The 12-bit format is refused and leaves the sink at 22050.
    EXPECT_EQ(primary->SetFormat(&odd), kSoundErrBadFormat);
    EXPECT_EQ(sink.CurrentFormat().samplesPerSec, 22050u);

    ASSERT_EQ(primary->SetVolume(-2000), kSoundOk);
    EXPECT_EQ(sink.GetMasterVolume(), -2000);
    auto b = MakeBuffer(std::vector<int16_t>(2000, 10000), 2, 22050);  // stereo into mono
    b->Play(kSoundPlayLooping);
    const std::vector<int16_t> out = Run(20);
    ASSERT_EQ(out.size(), 441u);
    // Stereo 10000 into mono stays 10000, and the master gain of 0.1 at -2000 gives 1000; 20 ms at
    // 22050 mono is 441 samples.
    EXPECT_EQ(out[10], 1000);
    const WaveFormat eightBit{kWaveFormatPcm, 1, 22050, 22050, 1, 8, 0};
    SoundBufferDesc secondary;
    secondary.bufferBytes = 100;
    secondary.format = &eightBit;
    IFaceHolder<ISoundBuffer> small;
    EXPECT_EQ(device->CreateSoundBuffer(&secondary, small.Address()), kSoundOk);
    // A secondary buffer of zero bytes is refused, even though 100 bytes of 8-bit mono were
    // accepted.
    secondary.bufferBytes = 0;
    IFaceHolder<ISoundBuffer> empty;
    EXPECT_EQ(device->CreateSoundBuffer(&secondary, empty.Address()), kSoundErrInvalidParam);
}

TEST(SoundDevices, TheDefaultComesFirstAndUnknownDevicesAreRefused) {
    NullAudioBackend sink(false);
    ScopedAudioBackend scope(&sink);
    std::vector<std::pair<bool, std::u16string>> seen;
    // The callback gets a null id for the default device first, then the null sink's own id; ctx
    // carries the vector, and returning true goes on with the listing.
    SoundEnumerateDevices(
        [](const SoundDeviceId* id, const std::u16string& description, void* ctx) {
            static_cast<decltype(seen)*>(ctx)->emplace_back(id != nullptr, description);
            return true;
        },
        &seen);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].first);
    EXPECT_TRUE(seen[1].first);
    EXPECT_EQ(seen[1].second, u"Null Output");
    IFaceHolder<ISoundDevice> device;
    const SoundDeviceId nowhere{"Nowhere"};
    EXPECT_EQ(SoundCreateDevice(&nowhere, device.Address()), kSoundErrNoDriver);
    const SoundDeviceId null{"Null Output"};
    EXPECT_EQ(SoundCreateDevice(&null, device.Address()), kSoundOk);
}

TEST(SdlOutput, PullsTheMixFromItsAudioThread) {
    // The dummy driver lets SDL open audio without hardware; when SDL is still unavailable, the
    // test is skipped or failed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend sdl;
    if (!sdl.IsAvailable()) ML_SKIP_OR_FAIL("SDL2 audio is not available");
    ScopedAudioBackend scope(&sdl);
    IFaceHolder<ISoundDevice> device;
    ASSERT_EQ(SoundCreateDevice(nullptr, device.Address()), kSoundOk);
    const WaveFormat f = Pcm16(2, 44100);
    SoundBufferDesc desc;
    desc.flags = kAllControls;
    // A tenth of a second of stereo 16-bit at 44100 is 17640 bytes, so the buffer wraps ten times
    // a second.
    desc.bufferBytes = 44100 * 4 / 10;
    desc.format = &f;
    IFaceHolder<ISoundBuffer> b;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, b.Address()), kSoundOk);
    Event wrapped(false, false);
    IFaceHolder<ISoundNotify> notify;
    ASSERT_EQ(b->QueryNotify(notify.Address()), kSoundOk);
    const SoundNotifyPosition at{0, &wrapped};
    ASSERT_EQ(notify->SetNotificationPositions(1, &at), kSoundOk);
    b->Play(kSoundPlayLooping);
    // No Pump is called here, so each notification can only come from SDL's audio thread pulling
    // the mix: the first as play starts at offset 0, the second when the cursor wraps back to it.
    EXPECT_TRUE(wrapped.Wait(5000));  // play start
    EXPECT_TRUE(wrapped.Wait(5000));  // a full turn of the buffer
}

}  // namespace
