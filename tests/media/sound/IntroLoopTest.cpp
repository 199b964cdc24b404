// The intro-and-loop music codecs: gapless seams, end modes, lengths and seeking.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/sound/IntroLoopCodec.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"

namespace {

enum class Kind { Stream, Reader };

IBGMACM* NewCodec(Kind kind) {
    IBGMACM* c = kind == Kind::Stream ? static_cast<IBGMACM*>(new acmOgg()) : static_cast<IBGMACM*>(new vacmOgg());
    c->AddRef();
    return c;
}

struct Parts {
    Bytes intro, main;
    Decoded introRef, mainRef;
};

// An intro of exactly one block (half a second) and a main part of 1.2 s, mono 22050 Hz.
const Parts& MusicParts() {
    static Parts p = [] {
        Parts q;
        q.intro = EncodeOgg(MakeSignal(1, 22050, 11025, 3), 1, 22050);
        q.main = EncodeOgg(MakeSignal(1, 22050, 26460, 5), 1, 22050);
        ReferenceDecode(q.intro, &q.introRef);
        ReferenceDecode(q.main, &q.mainRef);
        return q;
    }();
    return p;
}

std::vector<int16_t> Concat(std::initializer_list<const std::vector<int16_t>*> parts) {
    std::vector<int16_t> out;
    for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
    return out;
}

class Music : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        files.Add(u"bgm_int.ogg", MusicParts().intro);
        files.Add(u"bgm_loop.ogg", MusicParts().main);
    }
    IBGMACM* Open(uint32_t endMode) {
        IBGMACM* c = NewCodec(GetParam());
        EXPECT_TRUE(c->Open(u"bgm_loop.ogg", u"bgm_int.ogg"));
        c->SetEndMode(endMode);
        return c;
    }
    MemoryFileOpener files;
};

TEST_P(Music, IntroThenLoopIsGaplessAndLoopsFromTheFirstSample) {
    const Parts& p = MusicParts();
    ASSERT_EQ(p.introRef.pcm.size(), 11025u);
    IFaceHolder<IBGMACM> c;
    c.Attach(Open(kEndModeLoop));
    WaveFormat* f = nullptr;
    ASSERT_TRUE(c->GetFormat(&f));
    EXPECT_EQ(f->samplesPerSec, 22050u);

    auto blocks = TakeBlocks(c.Get(), 8);
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_TRUE(c->IsReady());
    EXPECT_TRUE(c->IsOpen());
    // The intro's one block, then 3 blocks of the main part (the last short), then again.
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    const std::vector<int16_t> expected = Concat({&p.introRef.pcm, &p.mainRef.pcm, &p.mainRef.pcm, &p.mainRef.pcm});
    ASSERT_GE(expected.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), expected.begin()));
    std::vector<IAudioDecodeBuffer*> second{blocks[1]};
    const std::vector<int16_t> firstMain = JoinPcm(second);
    EXPECT_TRUE(std::equal(firstMain.begin(), firstMain.end(), p.mainRef.pcm.begin()));
    ReleaseBlocks(&blocks);
}

TEST_P(Music, LengthIsEndlessWhenTheMainPartLoops) {
    const Parts& p = MusicParts();
    IFaceHolder<IBGMACM> looping;
    looping.Attach(Open(kEndModeLoop));
    int64_t length = 0;
    EXPECT_TRUE(looping->GetLength(&length));
    EXPECT_EQ(length, -1);

    IFaceHolder<IBGMACM> once;
    once.Attach(Open(kEndModeOnce));
    EXPECT_FALSE(once->GetLength(&length));
    const int64_t introFrames = static_cast<int64_t>(p.introRef.seconds * 24.0);
    const int64_t mainFrames = static_cast<int64_t>(p.mainRef.seconds * 24.0);
    EXPECT_EQ(length, introFrames + mainFrames);
    int64_t total = 0;
    EXPECT_TRUE(looping->GetTotalLength(&total));
    EXPECT_EQ(total, introFrames + mainFrames);
}

TEST_P(Music, EndModesPlayTheMainPartOnceOrNTimes) {
    const Parts& p = MusicParts();
    for (uint32_t mode : {1u, 3u}) {
        IFaceHolder<IBGMACM> c;
        c.Attach(Open(mode));
        auto blocks = TakeBlocks(c.Get());
        EXPECT_TRUE(c->IsEnd());
        std::vector<int16_t> expected = p.introRef.pcm;
        for (uint32_t i = 0; i < mode; ++i) expected.insert(expected.end(), p.mainRef.pcm.begin(), p.mainRef.pcm.end());
        EXPECT_TRUE(JoinPcm(blocks) == expected) << "end mode " << mode;
        ReleaseBlocks(&blocks);
    }
}

TEST_P(Music, SeekingBackIntoAFinishedIntroPlaysItAgain) {
    const Parts& p = MusicParts();
    IFaceHolder<IBGMACM> c;
    c.Attach(Open(kEndModeLoop));
    auto blocks = TakeBlocks(c.Get(), 3);  // the intro and two blocks of the main part
    ReleaseBlocks(&blocks);
    ASSERT_TRUE(c->Seek(0));
    c->WaitSeek();
    blocks = TakeBlocks(c.Get(), 2);
    const std::vector<int16_t> expected = Concat({&p.introRef.pcm, &p.mainRef.pcm});
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), expected.begin()));
    ReleaseBlocks(&blocks);
}

TEST_P(Music, SeekPastTheIntroContinuesInTheMainPart) {
    // A main part long enough to span several pages.
    static const Bytes longMain = EncodeOgg(MakeSignal(1, 22050, 22050 * 4, 7), 1, 22050, 0.9f);
    Decoded mainRef;
    ASSERT_TRUE(ReferenceDecode(longMain, &mainRef));
    files.Add(u"long_loop.ogg", longMain);
    IFaceHolder<IBGMACM> c;
    c.Attach(NewCodec(GetParam()));
    ASSERT_TRUE(c->Open(u"long_loop.ogg", u"bgm_int.ogg"));
    c->SetEndMode(kEndModeOnce);
    ASSERT_TRUE(c->Seek(12 + 10));  // the intro is 12 frames long
    c->WaitSeek();
    auto blocks = TakeBlocks(c.Get());
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    ASSERT_GT(pcm.size(), 3000u);
    // Frame 10 of the main part is sample 9187; the stream decoder resumes after the
    // page that reaches it, the file decoder at the sample.
    const std::vector<int16_t> probe(pcm.begin() + 1000, pcm.begin() + 3000);
    auto it = std::search(mainRef.pcm.begin(), mainRef.pcm.end(), probe.begin(), probe.end());
    ASSERT_NE(it, mainRef.pcm.end());
    const long at = (it - mainRef.pcm.begin()) - 1000;
    EXPECT_GE(at, 9187 - 1);
    EXPECT_LT(at, 9187 + 3 * 22050);  // within the page that reached the frame
    if (GetParam() == Kind::Reader) {
        EXPECT_EQ(at, 9187);
    }
    ReleaseBlocks(&blocks);
}

TEST_P(Music, MissingFilesAndSecondOpens) {
    IFaceHolder<IBGMACM> noIntro;
    noIntro.Attach(NewCodec(GetParam()));
    EXPECT_TRUE(noIntro->Open(u"bgm_loop.ogg", u"nothing_int.ogg"));  // the intro is skipped
    EXPECT_FALSE(noIntro->Open(u"bgm_loop.ogg", u""));
    auto blocks = TakeBlocks(noIntro.Get(), 1);
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), MusicParts().mainRef.pcm.begin()));
    ReleaseBlocks(&blocks);

    IFaceHolder<IBGMACM> noMain;
    noMain.Attach(NewCodec(GetParam()));
    EXPECT_FALSE(noMain->Open(u"nothing_loop.ogg", u"bgm_int.ogg"));
    EXPECT_FALSE(noMain->IsReady());
    int64_t length = 0;
    EXPECT_FALSE(noMain->GetLength(&length));
    EXPECT_FALSE(noMain->Seek(3));
    EXPECT_EQ(noMain->GetBlockSize(), 0u);

    IFaceHolder<IBGMACM> unnamed;
    unnamed.Attach(NewCodec(GetParam()));
    EXPECT_FALSE(unnamed->Open(u"", nullptr));
}

// A file that opens but holds no Ogg Vorbis is named to the player once a run,
// however often it is asked for; the codec then plays nothing.
TEST_P(Music, AnUndecodableFileIsNamedOnceARun) {
    ForgetReportedFiles();
    files.Add(u"junk_loop.ogg", Bytes(4000, 0x5A));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        IFaceHolder<IBGMACM> c;
        c.Attach(NewCodec(GetParam()));
        c->Open(u"junk_loop.ogg", nullptr);
        // The decoder thread has given up once the codec is ready.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!c->IsReady() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(c->IsReady());
        EXPECT_FALSE(c->IsOpen());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The sound file junk_loop.ogg cannot be played: it is not a mono or stereo Ogg Vorbis sound, "
              "or it is damaged.\n");
    ForgetReportedFiles();
}

INSTANTIATE_TEST_SUITE_P(Both, Music, testing::Values(Kind::Stream, Kind::Reader),
                         [](const auto& info) { return info.param == Kind::Stream ? "acmOgg" : "vacmOgg"; });

// Parts served from memory at 240 Hz, so 10 samples are one frame.
class FakeParts : public IntroLoopCodec {
public:
    std::map<std::u16string, uint32_t> frames;  // length of each part in frames
    std::map<std::u16string, MemoryDecoder*> opened;

protected:
    IAudioCodecModule* OpenPart(const char16_t* name, bool* fileOpened) override {
        auto it = frames.find(name);
        *fileOpened = it != frames.end();
        if (it == frames.end()) return nullptr;
        auto* d = new MemoryDecoder(std::vector<int16_t>(it->second * 10, 100), 1, 240);
        d->AddRef();
        opened[name] = d;
        return d;
    }
};

TEST(IntroLoopSeek, FramesAreSplitBetweenIntroAndMainPart) {
    const struct {
        uint32_t intro;  // 0: none
        uint32_t main;
        uint32_t endMode;
        bool introDone;
        int64_t frame;
        int64_t introSeek;  // -1: not sought
        int64_t mainSeek;
    } cases[] = {
        {0, 100, 0, false, 250, -1, 50},   // a loop wraps
        {0, 100, 0, false, 100, -1, 100},  // the length itself does not
        {0, 100, 1, false, 250, -1, 250},  // once: no wrapping
        {0, 0, 0, false, 7, -1, 7},        // an empty loop is no division by zero
        {40, 100, 0, false, 50, -1, 10},   // past the intro: it is skipped
        {40, 100, 0, false, 20, 20, 0},    // inside the intro
        {40, 100, 0, true, 20, 20, 0},     // inside a finished intro: it plays again
        {40, 100, 0, true, 290, -1, 50},   // past a finished intro, wrapping in the loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "intro " << c.intro << " main " << c.main << " frame " << c.frame);
        auto* codec = new FakeParts();
        IFaceHolder<IBGMACM> holder(codec);
        codec->frames[u"main"] = c.main;
        if (c.intro) codec->frames[u"intro"] = c.intro;
        ASSERT_TRUE(codec->Open(u"main", c.intro ? u"intro" : u""));
        codec->SetEndMode(c.endMode);
        if (c.introDone) {
            auto blocks = TakeBlocks(codec, (c.intro * 10 + 119) / 120 + 1);  // past the intro
            ReleaseBlocks(&blocks);
        }
        EXPECT_TRUE(codec->Seek(c.frame));
        EXPECT_EQ(codec->opened[u"main"]->LastSeek(), c.mainSeek);
        if (c.intro) {
            EXPECT_EQ(codec->opened[u"intro"]->LastSeek(), c.introSeek);
        }
    }
}

}  // namespace
