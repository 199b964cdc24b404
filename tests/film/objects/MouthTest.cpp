// Mouths of pictures: the three frames of a voice key, the region they cover,
// and the frames cycling while a voice sounds, drawn through the device.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameEngine/film/objects/ImageChar.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "ObjectTestSupport.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/sound/SoundTestSupport.h"

namespace {

using FILMOBJ::ImageChar;
using FILMOBJ::VoiceSound;

constexpr uint32_t kFace = 0xFF808080u;
constexpr uint32_t kFrameColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};  // A, B, C
// The mouth: 10 x 6 pixels at (100, 200) of the 800 x 452 picture.
constexpr int kMouthX = 100, kMouthY = 200, kMouthW = 10, kMouthH = 6;

// A mouth frame: transparent but for the mouth in its colour.
std::vector<uint8_t> MouthFrame(uint32_t colour) {
    return objtest::MakePng(800, 452, [colour](int x, int y) {
        const bool in = x >= kMouthX && x < kMouthX + kMouthW && y >= kMouthY && y < kMouthY + kMouthH;
        return in ? colour : 0u;
    });
}

// Half a second loud (a square wave), half a second silent.
std::vector<float> LoudThenSilent() {
    std::vector<float> s(44100);
    for (size_t i = 0; i < 22050; ++i) s[i] = (i / 74) % 2 ? 0.6f : -0.6f;
    return s;
}

class MouthTest : public GraphicBaseTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start());
        DX8SoundBase::SetSettingsReader([](std::string* bytes, size_t) { return bytes->clear(), true; });
        char16_t error[260] = {};
        ASSERT_TRUE(DX8SoundBase::Initialize(error, 260));
        sink.SetLockstep(true, 20000);
        DX8WaveBase::SetBlockWaitLimit(20000);
        DX8WaveBase::SetQueryWaitLimit(20000);
        sounds.Add(u"voice.ogg", EncodeOgg(LoudThenSilent(), 1, 44100));

        files.Write("face.png", objtest::MakePng(800, 452, [](int, int) { return kFace; }));
        const char* names[3] = {"faceK.A.png", "faceK.B.png", "faceK.C.png"};
        for (int i = 0; i < 3; ++i) files.Write(names[i], MouthFrame(kFrameColours[i]));
        files.Write("faceL.A.png", MouthFrame(kFrameColours[0]));  // key L lacks B and C

        table = std::make_unique<FILM::ObjectTable>();
        DX9GraphicBase::RegisterModule(table->GetDrawList(), 0);
        picture = new ImageChar(0, 1.0f, 1000);
        table->Add(u"BGS1", picture);
        ASSERT_TRUE(picture->LoadFile(u"face"));
        ASSERT_TRUE(picture->WaitLoaded(10000));
        picture->SetOrigin(-0.5f, -0.5f, 1.0f);
    }
    void TearDown() override {
        DX9GraphicBase::UnregisterModule(table->GetDrawList());
        table.reset();
        voices.clear();
        DX8SoundBase::Terminate();
        DX8SoundBase::SetSettingsReader(nullptr);
        GraphicBaseTest::TearDown();
    }

    // A voice that has played (and recorded its levels) for a second and a half.
    VoiceSound* PlayVoice() {
        voices.push_back(std::make_unique<VoiceSound>(0, 1000, 0));
        VoiceSound* v = voices.back().get();
        EXPECT_TRUE(v->Load(u"voice", 0));
        for (int i = 0; i < 5000 && !v->IsReady(); ++i) SleepMs(1);
        EXPECT_TRUE(v->Start());
        int64_t length;
        v->GetPlayer()->GetLength(&length);
        clock.AdvanceMs(1500);
        sink.Pump();
        return v;
    }
    void Frame(uint32_t f) {
        table->SetUserValue(f);
        table->BuildDrawList(f);
        ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    }
    // The mouth frame on screen (0 A, 1 B, 2 C), -1 for none of them.
    int MouthShown() {
        const uint32_t px = target.PixelAt(kMouthX + 5, kMouthY + 2 - 1);  // screen row = picture row - 1
        for (int i = 0; i < 3; ++i)
            if (px == kFrameColours[i]) return i;
        return px == kFace ? -2 : -1;
    }

    objtest::ScopedServices services;
    objtest::LooseFiles files;
    ManualClock clock{1000000};
    ScopedClockSource clockScope{&clock};
    NullAudioBackend sink{false};
    ScopedAudioBackend sinkScope{&sink};
    MemoryFileOpener sounds;
    std::unique_ptr<FILM::ObjectTable> table;
    std::vector<std::unique_ptr<VoiceSound>> voices;
    ImageChar* picture = nullptr;
};

TEST_F(MouthTest, MouthFramesLoadPerKeyAndTheRegionIsWhereFrameAIsOpaque) {
    objtest::CapturedLines lines;
    picture->SelectVoice(u"K");
    const FILMOBJ::MouthPart* part = picture->GetMouthPart(u"K");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->width, 0) << "scanned only when a voice takes it";
    picture->SelectVoice(u"L");
    EXPECT_EQ(picture->GetMouthPart(u"L"), nullptr);
    EXPECT_TRUE(picture->HasFailedKey(u"L"));
    picture->SelectVoice(u"L");  // never tried again
    EXPECT_EQ(lines.Errors(), (std::vector<std::u16string>{u"ファイル「faceL.B.png」を開くことができません。"}));

    VoiceSound a(0, 10, 0), b(5, 10, 0);
    picture->AttachVoice(&a, u"K", 0);
    EXPECT_EQ(part->x, kMouthX);
    EXPECT_EQ(part->y, kMouthY);
    EXPECT_EQ(part->width, kMouthW);
    EXPECT_EQ(part->height, kMouthH);
    // The same key again replaces the voice; a voice without mouth frames still attaches.
    picture->AttachVoice(&b, u"K", 5);
    picture->AttachVoice(&a, u"M", 0);
    ASSERT_EQ(picture->GetVoices().Count(), 2);
    EXPECT_EQ(picture->GetVoices().Get(0)->voice, &b);
    EXPECT_EQ(picture->GetVoices().Get(0)->startFrame, 5u);
    EXPECT_EQ(picture->GetVoices().Get(1)->part, nullptr);
    // Ten keys at most.
    for (char16_t k = u'a'; k < u'a' + 10; ++k) picture->AttachVoice(&a, std::u16string(1, k).c_str(), 0);
    EXPECT_EQ(picture->GetVoices().Count(), 10);

    // Handing the voices on: the target loads the keys' frames and takes the voices.
    IFaceHolder<ImageChar> next(new ImageChar(0, 1.0f, 100));
    next->LoadFile(u"face");
    ASSERT_TRUE(next->WaitLoaded(10000));
    picture->CopyVoicesTo(next.Get(), u"BGS2");
    EXPECT_EQ(next->GetVoices().Count(), 10);
    EXPECT_NE(next->GetMouthPart(u"K"), nullptr);
    EXPECT_EQ(std::u16string(b.GetOwnerName()), u"BGS2");
}

TEST_F(MouthTest, TheMouthCyclesEveryThirdFrameWhileTheVoiceSoundsAndClosesAfter) {
    VoiceSound* voice = PlayVoice();
    picture->SelectVoice(u"K");
    picture->AttachVoice(voice, u"K", 0);
    Frame(0);  // loud: the counter moves on to B
    EXPECT_EQ(MouthShown(), 1);
    Frame(1);
    Frame(2);
    EXPECT_EQ(MouthShown(), 1) << "only every third frame";
    Frame(3);
    EXPECT_EQ(MouthShown(), 2);
    Frame(6);
    EXPECT_EQ(MouthShown(), 0);
    Frame(9);
    EXPECT_EQ(MouthShown(), 1);
    // Silent from frame 12 on: the mouth runs on to A and holds it.
    Frame(15);
    EXPECT_EQ(MouthShown(), 2);
    Frame(18);
    EXPECT_EQ(MouthShown(), 0);
    Frame(21);
    EXPECT_EQ(MouthShown(), 0);

    // Another voice of the key from frame 30 opens the mouth again.
    picture->AttachVoice(PlayVoice(), u"K", 30);
    Frame(30);
    EXPECT_EQ(MouthShown(), 1);
    // At speed 12 and while paused the mouth holds.
    services.engine.speed = 12.0f;
    Frame(33);
    EXPECT_EQ(MouthShown(), 1);
    services.engine.speed = 1.0f;
    services.engine.paused = true;
    Frame(36);
    EXPECT_EQ(MouthShown(), 1);
    services.engine.paused = false;
    // A detached voice closes the mouth at once.
    picture->AttachVoice(nullptr, u"K", 30);
    Frame(37);
    EXPECT_EQ(MouthShown(), 0);
    Frame(39);
    EXPECT_EQ(MouthShown(), 0);
}

}  // namespace
