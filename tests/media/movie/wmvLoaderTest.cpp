// The movie loader thread over generated movies: frame order and times, passes,
// seeks, catching up with the clock, deferred opening and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GameEngine/frame/system/ProblemReport.h"
#include "common/InterfaceBase.h"
#include "tests/media/movie/LoaderHarness.h"
#include "tests/platform/video/MovieFixture.h"

namespace {

constexpr int kFrames = 12;
constexpr int64_t kDuration = 5000000;  // 12 frames at 24 a second

int64_t EngineTime(uint32_t e) { return MovieFramesToMediaTime(e); }

// The time of the frame on show at engine time e. The fixture movies have 24
// frames a second, as the engine clock has, so engine frame e shows frame e of
// its pass (the last frame once a play-once movie has ended), even where the
// file, which keeps whole milliseconds, puts that frame's time a little after
// the clock's moment (frame 1 at 42 ms, engine frame 1 at 41.67 ms).
int64_t ExpectedFrameTime(uint32_t e, bool loop) {
    const int64_t pass = loop ? e / kFrames : 0;
    const int64_t i = std::min<int64_t>(e - pass * kFrames, kFrames - 1);
    return pass * kDuration + FixtureFrameTime(static_cast<int>(i));
}

const std::vector<uint8_t>& Movie() {
    static const std::vector<uint8_t> bytes = moviefixture::WriteMovie(moviefixture::MovieRecipe{});
    return bytes;
}

// Offset of an ASF header object by its identifier, or npos.
size_t FindObject(const std::vector<uint8_t>& bytes, const uint8_t (&guid)[16]) {
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(guid), std::end(guid));
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

// The movie with its play length set to nothing but the preroll: a length of 0.
std::vector<uint8_t> ZeroLengthMovie() {
    static const uint8_t kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    std::vector<uint8_t> bytes = Movie();
    size_t at = FindObject(bytes, kFileProperties);
    EXPECT_NE(std::string::npos, at);
    uint64_t preroll;
    std::memcpy(&preroll, &bytes[at + 80], 8);
    uint64_t play = preroll * 10000;
    std::memcpy(&bytes[at + 64], &play, 8);
    return bytes;
}

// The movie with everything after its header scrambled: it opens, nothing decodes.
std::vector<uint8_t> UndecodableMovie() {
    static const uint8_t kData[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    std::vector<uint8_t> bytes = Movie();
    size_t at = FindObject(bytes, kData);
    EXPECT_NE(std::string::npos, at);
    uint32_t x = 12345;
    for (size_t i = at + 50; i < bytes.size(); ++i) {
        x = x * 1103515245 + 12345;
        bytes[i] = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// The real reader, failing every read after the first `good` samples of each
// range (never when good is negative).
class FailingReader final : public InterfaceBase<IVideoSyncReader> {
public:
    explicit FailingReader(int good) : m_good(good) { m_inner.Attach(CreateVideoSyncReader()); }
    MediaResult SetOutputFormat(VideoPixelFormat f) override { return m_inner->SetOutputFormat(f); }
    MediaResult OpenStream(IMediaByteStream* s) override { return m_inner->OpenStream(s); }
    MediaResult Close() override { return m_inner->Close(); }
    MediaResult GetDuration(uint64_t* d) override { return m_inner->GetDuration(d); }
    MediaResult GetVideoFormat(VideoFormatInfo* i) override { return m_inner->GetVideoFormat(i); }
    MediaResult SetRange(int64_t start) override {
        m_served = 0;
        return m_inner->SetRange(start);
    }
    MediaResult GetNextSample(VideoSample* s) override {
        if (m_good >= 0 && m_served >= m_good) return kMediaCorrupt;
        ++m_served;
        return m_inner->GetNextSample(s);
    }

private:
    IFaceHolder<IVideoSyncReader> m_inner;
    int m_good;
    int m_served = 0;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { world.Add(u"movie.wmv", Movie()); }

    std::unique_ptr<ObservedLoader> Play(uint32_t playCount, uint32_t format = kGfxFmtYUY2,
                                         const std::u16string& path = u"movie.wmv") {
        auto loader = std::make_unique<ObservedLoader>(path, format);
        loader->SetLoop(playCount);
        int before = loader->Idles();
        EXPECT_TRUE(loader->Start(false));
        loader->GetDuration();  // waits for the first frame or the failure
        if (!loader->IsOpenFailed()) {
            EXPECT_TRUE(loader->WaitIdle(before));
        }
        return loader;
    }

    // Selects the frame of engine time e and waits until the thread has answered
    // the clock and filled its queue again.
    static bool Select(ObservedLoader& loader, uint32_t e) {
        int before = loader.Idles();
        bool changed = loader.SelectFrame(e);
        EXPECT_TRUE(loader.WaitIdle(before));
        return changed;
    }

    MovieWorld world;
};

}  // namespace

TEST_F(LoaderTest, PlayOnceShowsEveryFrameInTimeAndKeepsTheLast) {
    auto loader = Play(1);
    EXPECT_EQ(kDuration, loader->GetDuration());
    int64_t shown = -1;
    for (uint32_t e = 0; e < 20; ++e) {
        SCOPED_TRACE(e);
        // The thread keeps six frames queued ahead, so the next frame is always
        // there when this one is asked for: each is shown once, none repeated.
        bool changed = Select(*loader, e);
        int64_t expected = ExpectedFrameTime(e, false);
        EXPECT_EQ(expected, loader->CurrentFrameTime());
        EXPECT_EQ(e < kFrames, changed);
        shown = expected;
    }
    EXPECT_EQ(FixtureFrameTime(kFrames - 1), shown);
    EXPECT_TRUE(loader->HasCurrentFrame());
}

TEST_F(LoaderTest, LoopForeverContinuesTimesAcrossPasses) {
    auto loader = Play(0);
    for (uint32_t e = 0; e < 40; ++e) {
        SCOPED_TRACE(e);
        Select(*loader, e);
        EXPECT_EQ(ExpectedFrameTime(e, true), loader->CurrentFrameTime());
    }
}

TEST_F(LoaderTest, SeekToTwoAndAHalfDurationsLandsHalfwayIntoTheThirdPass) {
    auto loader = Play(0);
    Select(*loader, 0);
    const uint32_t e = 30;  // 1.25 s = 2.5 passes of 0.5 s
    ASSERT_EQ(2 * kDuration + kDuration / 2, EngineTime(e));
    int before = loader->Idles();
    EXPECT_TRUE(loader->Seek(e));
    ASSERT_TRUE(loader->WaitIdle(before));
    EXPECT_TRUE(Select(*loader, e));
    EXPECT_EQ(2 * kDuration + FixtureFrameTime(6), loader->CurrentFrameTime());
    for (uint32_t next = e + 1; next < e + 12; ++next) {
        Select(*loader, next);
        EXPECT_EQ(ExpectedFrameTime(next, true), loader->CurrentFrameTime());
    }
}

TEST_F(LoaderTest, SeekPastTheEndOfAPlayOnceMovieShowsTheLastFrame) {
    auto loader = Play(1);
    int before = loader->Idles();
    EXPECT_TRUE(loader->Seek(100));
    ASSERT_TRUE(loader->WaitIdle(before));
    EXPECT_TRUE(Select(*loader, 100));
    EXPECT_EQ(FixtureFrameTime(kFrames - 1), loader->CurrentFrameTime());
}

TEST_F(LoaderTest, LoopingAnEndedMovieStartsANewPass) {
    auto loader = Play(1);
    for (uint32_t e = 0; e <= 14; e += 2) Select(*loader, e);
    EXPECT_EQ(FixtureFrameTime(kFrames - 1), loader->CurrentFrameTime());
    int before = loader->Idles();
    EXPECT_TRUE(loader->SetLoop(0));
    ASSERT_TRUE(loader->WaitIdle(before));
    EXPECT_TRUE(Select(*loader, 12));
    EXPECT_EQ(kDuration, loader->CurrentFrameTime());
    for (uint32_t e = 13; e <= 26; ++e) {
        Select(*loader, e);
        EXPECT_EQ(ExpectedFrameTime(e, true), loader->CurrentFrameTime());
    }
}

TEST_F(LoaderTest, FallingBehindTheClockJumpsAheadByThePlaySpeed) {
    for (float speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        world.speed = speed;
        auto loader = Play(0);
        Select(*loader, 40);  // six frames queued, the clock far beyond them
        EXPECT_EQ(FixtureFrameTime(5), loader->CurrentFrameTime());
        // The thread went on from 40 frames + speed seconds, not from where it was.
        const uint32_t target = 40 + static_cast<uint32_t>(speed * 24);
        EXPECT_TRUE(Select(*loader, target));
        EXPECT_EQ(ExpectedFrameTime(target, true), loader->CurrentFrameTime());
    }
}

TEST_F(LoaderTest, DeferredLoaderOpensItsFileOnlyAtTheFirstSeek) {
    auto loader = std::make_unique<ObservedLoader>(u"movie.wmv", kGfxFmtX8R8G8B8);
    ASSERT_TRUE(loader->Start(true));
    EXPECT_FALSE(loader->SelectFrame(0));  // not started: answers at once
    EXPECT_EQ(0, loader->GetDuration());
    EXPECT_EQ(0, world.Opens());
    EXPECT_TRUE(loader->Seek(0));
    EXPECT_EQ(1, world.Opens());
    EXPECT_EQ(wmvLoader::kReadAhead, world.lastReadAhead);
    loader->RaiseStreamPriority();
    EXPECT_EQ(15, world.lastFile->priority.load());
    EXPECT_EQ(kDuration, loader->GetDuration());
}

TEST_F(LoaderTest, MissingFileIsNamedAndEveryOperationAnswersWithoutEffect) {
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    auto loader = Play(1, kGfxFmtYUY2, u"Movie00/none.wmv");
    EXPECT_TRUE(loader->IsOpenFailed());
    EXPECT_FALSE(loader->SelectFrame(3));
    EXPECT_EQ(0, loader->GetDuration());
    EXPECT_TRUE(loader->Seek(3));
    EXPECT_TRUE(loader->Stop());
    EXPECT_FALSE(loader->UpdateTexture(nullptr));
    EXPECT_FALSE(loader->UpdateRenderTexture(nullptr, nullptr));
    // Named once, in the player's language (English until the engine says).
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "meridalune: Unable to open file Movie00/none.wmv\n");
    ForgetReportedFiles();
    ASSERT_EQ(1u, world.debug.size());
    EXPECT_EQ(u"CreateError File \"Movie00/none.wmv\"\n", world.debug[0]);
}

// A movie file that is there but cannot be played is named to the player once
// a run (it is not "missing": the loader's own open-failure line stays out);
// a display format that takes no movie frames is no fault of the file and
// names nothing.
TEST_F(LoaderTest, UnreadableMoviesAreNamedOnceAndOtherDisplayFormatsFailQuietly) {
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    world.Add(u"garbage.wmv", std::vector<uint8_t>(4096, 0x33));
    for (int i = 0; i < 2; ++i) {
        auto garbage = Play(1, kGfxFmtYUY2, u"garbage.wmv");
        EXPECT_TRUE(garbage->IsOpenFailed());
    }
    auto otherFormat = Play(1, kGfxFmtA4R4G4B4);
    EXPECT_TRUE(otherFormat->IsOpenFailed());
    // Cut short, the file no longer matches its header and its length is unknown.
    world.Add(u"truncated.wmv", std::vector<uint8_t>(Movie().begin(), Movie().begin() + Movie().size() * 6 / 10));
    auto truncated = Play(0, kGfxFmtYUY2, u"truncated.wmv");
    EXPECT_TRUE(truncated->IsOpenFailed());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The movie file garbage.wmv cannot be played: it is not a movie or it is damaged.\n"
              "meridalune: The movie file truncated.wmv cannot be played: it is not a movie or it is damaged.\n");
    ForgetReportedFiles();
}

// A movie that opens but whose frames cannot be decoded is named once and
// ends as a failed movie does: nothing to show, no length.
TEST_F(LoaderTest, LoopingMovieWithoutDecodableFramesEndsInsteadOfSpinning) {
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    world.Add(u"broken.wmv", UndecodableMovie());
    for (int i = 0; i < 2; ++i) {
        auto loader = Play(0, kGfxFmtYUY2, u"broken.wmv");
        EXPECT_FALSE(loader->IsOpenFailed());
        EXPECT_FALSE(loader->SelectFrame(5));
        EXPECT_EQ(0, loader->GetDuration());
        EXPECT_LT(loader->Reads(), 40);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The movie file broken.wmv is damaged: its frames cannot be decoded.\n");
    ForgetReportedFiles();
}

TEST_F(LoaderTest, ReadErrorsEndThePassInsteadOfRetryingForEver) {
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    // Three frames, then only errors: each pass shows the three and the movie loops on.
    world.UseReader([] {
        auto* r = new FailingReader(3);
        r->AddRef();
        return r;
    });
    auto loop = Play(0);
    for (uint32_t e : {0u, 2u, 4u, 12u, 14u}) {
        Select(*loop, e);
        EXPECT_EQ(e < 12 ? FixtureFrameTime(std::min<int>(e, 2)) : kDuration + FixtureFrameTime(e - 12),
                  loop->CurrentFrameTime());
    }
    // No frame at all: the pass ends after a few tries and the movie stops.
    world.UseReader([] {
        auto* r = new FailingReader(0);
        r->AddRef();
        return r;
    });
    auto none = Play(0);
    EXPECT_FALSE(none->SelectFrame(5));
    EXPECT_EQ(static_cast<int>(wmvLoader::kMaxReadErrors), none->Reads());
    // Named once, not once a pass.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The movie file movie.wmv is damaged: its frames cannot be decoded.\n");
    ForgetReportedFiles();
}

TEST_F(LoaderTest, MovieOfLengthZeroPlaysOnceAndSeeksToItsStart) {
    world.Add(u"zero.wmv", ZeroLengthMovie());
    auto loader = Play(0, kGfxFmtYUY2, u"zero.wmv");
    EXPECT_EQ(0, loader->GetDuration());
    // Six frames are queued at a time; the second call takes the rest.
    Select(*loader, 30);
    EXPECT_EQ(FixtureFrameTime(5), loader->CurrentFrameTime());
    Select(*loader, 60);
    EXPECT_EQ(FixtureFrameTime(kFrames - 1), loader->CurrentFrameTime());
    EXPECT_FALSE(Select(*loader, 90)) << "one pass only";
    // Any seek goes back to the start of the one pass.
    int before = loader->Idles();
    EXPECT_TRUE(loader->Seek(30));
    ASSERT_TRUE(loader->WaitIdle(before));
    Select(*loader, 30);
    EXPECT_EQ(FixtureFrameTime(5), loader->CurrentFrameTime());
}

TEST_F(LoaderTest, StoppedOrNeverStartedLoadersAreDestroyedWithoutWaiting) {
    { ObservedLoader neverStarted(u"movie.wmv", kGfxFmtYUY2); }
    {
        ObservedLoader deferred(u"movie.wmv", kGfxFmtYUY2);
        ASSERT_TRUE(deferred.Start(true));
    }
    EXPECT_EQ(0, world.Opens());
    auto loader = Play(0);
    EXPECT_TRUE(loader->Stop());
    loader.reset();
}

TEST(wmvLoaderFormats, DeviceFormatsMapToReaderFormats) {
    EXPECT_EQ(VideoPixelFormat::RGB32, wmvLoader::SubtypeForFormat(kGfxFmtX8R8G8B8));
    EXPECT_EQ(VideoPixelFormat::RGB32, wmvLoader::SubtypeForFormat(kGfxFmtA8R8G8B8));
    EXPECT_EQ(VideoPixelFormat::RGB565, wmvLoader::SubtypeForFormat(kGfxFmtR5G6B5));
    EXPECT_EQ(VideoPixelFormat::YUY2, wmvLoader::SubtypeForFormat(kGfxFmtYUY2));
    EXPECT_EQ(VideoPixelFormat::UYVY, wmvLoader::SubtypeForFormat(kGfxFmtUYVY));
    EXPECT_EQ(VideoPixelFormat::None, wmvLoader::SubtypeForFormat(kGfxFmtA4R4G4B4));
}

// exit() called during play (the display went away, say) runs the engine's
// shut-down from the exit handlers, after the static objects made since the
// handler's registration are gone: a movie loader made after the registration
// and destroyed there still finds the list of loaders it is on. A fresh
// process, so that this loader is the first.
TEST(LoaderAtExit, ALoaderDestroyedByAnExitHandlerLeavesTheProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static wmvLoader* loader = nullptr;
            std::atexit([] { delete loader; });
            loader = new wmvLoader(u"movie.wmv", kGfxFmtX8R8G8B8);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
