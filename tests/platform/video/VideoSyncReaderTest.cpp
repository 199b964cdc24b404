// The FFmpeg-backed reader over generated WMV movies: formats, order and times of
// the frames, ranges, draining at the end, and movies it must refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/video/IVideoSyncReader.h"
#include "tests/platform/video/MemoryByteStream.h"
#include "tests/platform/video/MovieFixture.h"

using namespace moviefixture;

namespace {

// FrameTime rounds to whole milliseconds before scaling, so frame 7 is 7000/24 = 291.67 ms, kept
// as 292 ms or 2,920,000 units; a tolerance of one kMs therefore absorbs that rounding in the
// checks below.
constexpr int64_t kMs = 10000;  // 100-ns units per millisecond

// Frame i's time as the file keeps it: whole milliseconds.
int64_t FrameTime(int index) { return std::llround(index * 1000.0 / 24) * kMs; }

// The default recipe is written once into a function-local static and shared by every test that
// uses the standard movie; tests that need another recipe call WriteMovie themselves.
const std::vector<uint8_t>& StandardMovie() {
    static const std::vector<uint8_t> bytes = WriteMovie(MovieRecipe{});
    return bytes;
}

// What one decoded sample showed: the frame number read back from the top-left pixel's luma, the
// sample's time in 100-ns units, and whether the bottom-left pixel carries the fixture's red.
struct Frame {
    int index;
    int64_t time;
    bool bottomRed;
};

// Luma of a pixel of an output frame, wherever the format keeps it, and whether
// the pixel is the fixture's red. Rows count from the top of the picture.
struct PixelProbe {
    VideoFormatInfo info;
    const uint8_t* data;

    const uint8_t* At(uint32_t x, uint32_t y) const {
        // Bottom-up formats store the last picture row first, so row y from the top sits at
        // height-1-y; with height 32, y 0 is stored row 31.
        uint32_t row = info.bottomUp ? info.height - 1 - y : y;
        // x and y must lie inside the picture; the offset is row * rowBytes + x * bytesPerPixel.
        return data + row * info.rowBytes + x * info.bytesPerPixel;
    }
    void Rgb(uint32_t x, uint32_t y, int* r, int* g, int* b) const {
        const uint8_t* p = At(x, y);
        // RGB32 pixels are laid out blue, green, red, then a fourth byte that ReadAll expects to
        // be 255.
        if (info.format == VideoPixelFormat::RGB32) {
            *b = p[0], *g = p[1], *r = p[2];
        } else {
            // Every other format reaching here is read as a little-endian RGB565 word: 5 bits red
            // at the top, 6 green, 5 blue, each scaled to 0..255, so a red field of 31 gives 255.
            unsigned v = p[0] | (p[1] << 8);
            *r = ((v >> 11) & 31) * 255 / 31, *g = ((v >> 5) & 63) * 255 / 63, *b = (v & 31) * 255 / 31;
        }
    }
    int Luma(uint32_t x, uint32_t y) const {
        switch (info.format) {
            // YUY2 packs two pixels into four bytes as Y0 U Y1 V, so the pair starts at the even x
            // and the luma sits at byte 0 or 2; x 5 reads byte 2 of the pair at x 4.
            case VideoPixelFormat::YUY2: return At(x & ~1u, y)[(x & 1) * 2];
            // UYVY orders the pair U Y0 V Y1, putting the luma at byte 1 or 3.
            case VideoPixelFormat::UYVY: return At(x & ~1u, y)[1 + (x & 1) * 2];
            default: {
                int r, g, b;
                Rgb(x, y, &r, &g, &b);
                // RGB is turned into limited-range BT.601 luma so it compares with the YUV
                // formats; white (255, 255, 255) gives 16 + 219.045, rounded to 235.
                return static_cast<int>(std::lround(16 + (0.257 * r + 0.504 * g + 0.098 * b)));
            }
        }
    }
    bool IsRed(uint32_t x, uint32_t y) const {
        if (info.format == VideoPixelFormat::YUY2 || info.format == VideoPixelFormat::UYVY) {
            const uint8_t* p = At(x & ~1u, y);
            // The chroma bytes belong to the whole pair, so both pixels of a pair read the same u
            // and v.
            int u = info.format == VideoPixelFormat::YUY2 ? p[1] : p[0];
            int v = info.format == VideoPixelFormat::YUY2 ? p[3] : p[2];
            // Luma and both chroma values must each lie within 3 of the fixture's bottom colour.
            return std::abs(Luma(x, y) - kBottomY) <= 3 && std::abs(u - kBottomU) <= 3 && std::abs(v - kBottomV) <= 3;
        }
        int r, g, b;
        Rgb(x, y, &r, &g, &b);
        // RGB output is checked only coarsely: strong red with little green and blue.
        return r > 200 && g < 40 && b < 40;
    }
};

class ReaderFixture {
public:
    // The movie defaults to the shared standard one; tests pass their own bytes to open other
    // movies.
    explicit ReaderFixture(VideoPixelFormat format, const std::vector<uint8_t>& bytes = StandardMovie()) {
        m_stream.Attach(new MemoryByteStream(bytes));
        m_stream->AddRef();
        m_reader.Attach(CreateVideoSyncReader());
        // The output format is chosen before OpenStream; with VideoPixelFormat::None the reader
        // opens but yields no video.
        m_reader->SetOutputFormat(format);
        // The open result is kept, not asserted, so tests that expect a refusal can still build
        // the fixture; GetVideoFormat's result is ignored, leaving m_info as constructed when
        // there is no video.
        m_open = m_reader->OpenStream(m_stream.Get());
        m_reader->GetVideoFormat(&m_info);
    }
    IVideoSyncReader* operator->() { return m_reader.Get(); }
    MediaResult OpenResult() const { return m_open; }
    const VideoFormatInfo& Info() const { return m_info; }

    // Reads up to `limit` samples until the end; the last result goes to *last.
    std::vector<Frame> ReadAll(MediaResult* last = nullptr, int limit = 1000) {
        std::vector<Frame> frames;
        MediaResult r = kMediaOk;
        for (int i = 0; i < limit; ++i) {
            VideoSample s;
            r = m_reader->GetNextSample(&s);
            if (r == kMediaNoMoreSamples) break;
            // Failed reads are skipped but still use up the limit, so a reader that only fails
            // stops at `limit` with that failure as the last result.
            if (!MediaSucceeded(r)) continue;
            IFaceHolder<IMediaBuffer> buffer;
            // The holder takes the sample's buffer so it is released at the end of each pass
            // through the loop.
            buffer.Attach(s.buffer);
            uint8_t* data = nullptr;
            uint32_t length = 0;
            EXPECT_EQ(kMediaOk, buffer->GetBuffer(&data, &length));
            EXPECT_EQ(m_info.frameBytes(), length);
            PixelProbe probe{m_info, data};
            // 32-bit frames are opaque, so a display format with alpha shows them.
            if (m_info.format == VideoPixelFormat::RGB32) {
                EXPECT_EQ(255, data[3]);
            }
            // The frame number comes from the top-left luma through the fixture's IndexFromLevel,
            // and the upright check from the bottom-left pixel.
            frames.push_back(Frame{IndexFromLevel(probe.Luma(0, 0)), s.time, probe.IsRed(0, m_info.height - 1)});
        }
        if (last) *last = r;
        return frames;
    }

private:
    IFaceHolder<MemoryByteStream> m_stream;
    IFaceHolder<IVideoSyncReader> m_reader;
    MediaResult m_open = kMediaFail;
    VideoFormatInfo m_info;
};

// Frames first .. first+count-1, each at its own time (shifted by offset).
void ExpectRun(const std::vector<Frame>& frames, int first, int count, int64_t offset = 0) {
    // This is an ASSERT, so a wrong count ends the check before frames[i] could be read out of
    // range.
    ASSERT_EQ(static_cast<size_t>(count), frames.size());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first + i, frames[i].index);
        EXPECT_NEAR(FrameTime(first + i) + offset, frames[i].time, kMs);
        EXPECT_TRUE(frames[i].bottomRed) << "picture upside down or discoloured";
    }
}

struct FormatCase {
    VideoPixelFormat format;
    uint32_t bytesPerPixel;
    bool bottomUp;
};

class ReaderFormatTest : public ::testing::TestWithParam<FormatCase> {};

}  // namespace

TEST_P(ReaderFormatTest, EveryFrameInOrderWithItsTimeAndUpright) {
    const FormatCase c = GetParam();
    ReaderFixture reader(c.format);
    ASSERT_EQ(kMediaOk, reader.OpenResult());
    uint64_t duration = 0;
    ASSERT_EQ(kMediaOk, reader->GetDuration(&duration));
    // Twelve frames end at FrameTime(12) = 12 * 1000 / 24 = 500 ms, or 5,000,000 units.
    EXPECT_NEAR(static_cast<double>(FrameTime(12)), static_cast<double>(duration), kMs);

    const VideoFormatInfo& info = reader.Info();
    EXPECT_EQ(c.format, info.format);
    EXPECT_EQ(32u, info.width);
    EXPECT_EQ(32u, info.height);
    EXPECT_EQ(c.bytesPerPixel, info.bytesPerPixel);
    // The 32-pixel rows carry no padding: rowBytes is exactly width * bytesPerPixel.
    EXPECT_EQ(32u * c.bytesPerPixel, info.rowBytes);
    EXPECT_EQ(c.bottomUp, info.bottomUp);

    // The decoder is drained at the end of the file: the last frames come out too.
    MediaResult last = kMediaOk;
    ExpectRun(reader.ReadAll(&last), 0, 12);
    EXPECT_EQ(kMediaNoMoreSamples, last);
    VideoSample s;
    // Once the end is reached, further reads keep reporting it and leave the buffer null.
    EXPECT_EQ(kMediaNoMoreSamples, reader->GetNextSample(&s));
    EXPECT_EQ(nullptr, s.buffer);
}

// The YUV formats come out top-down, the RGB formats bottom-up.
INSTANTIATE_TEST_SUITE_P(Formats, ReaderFormatTest,
                         ::testing::Values(FormatCase{VideoPixelFormat::YUY2, 2, false},
                                           FormatCase{VideoPixelFormat::UYVY, 2, false},
                                           FormatCase{VideoPixelFormat::RGB32, 4, true},
                                           FormatCase{VideoPixelFormat::RGB565, 2, true}));

TEST(VideoSyncReader, RangeStartsAtTheFrameThatCoversTheStart) {
    struct Case {
        int64_t start;
        int firstIndex;
    };
    // Key frames are 0 and 6: starts after frame 7 decode from 6 and drop up to it.
    const Case cases[] = {
        {0, 0},
        {FrameTime(7), 7},              // exactly on a frame
        {FrameTime(7) + 2 * kMs, 7},    // inside frame 7
        {FrameTime(3) + 1, 3},          // before the second key frame
        {FrameTime(7) - 1, 6},          // just before frame 7
        {FrameTime(12) - 1, 11},        // the last 100-ns unit: the last frame
        {FrameTime(40), 11},            // past the end: still the last frame
    };
    ReaderFixture reader(VideoPixelFormat::YUY2);
    ASSERT_EQ(kMediaOk, reader.OpenResult());
    // One reader serves every case in turn, so each SetRange also follows a read that ran to the
    // end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(kMediaOk, reader->SetRange(c.start));
        // A start that lands on frame k yields frames k..11, which is 12 - k frames.
        ExpectRun(reader.ReadAll(), c.firstIndex, 12 - c.firstIndex);
    }
}

TEST(VideoSyncReader, RangeRestartsAfterTheEndAndMidway) {
    ReaderFixture reader(VideoPixelFormat::RGB32);
    ASSERT_EQ(kMediaOk, reader.OpenResult());
    VideoSample s;
    // One frame is taken before the jump, so the jump happens with the decoder mid-stream.
    ASSERT_EQ(kMediaOk, reader->GetNextSample(&s));
    s.buffer->Release();
    ASSERT_EQ(kMediaOk, reader->SetRange(FrameTime(9)));  // undelivered frames are dropped
    ExpectRun(reader.ReadAll(), 9, 3);
    ASSERT_EQ(kMediaOk, reader->SetRange(0));
    ExpectRun(reader.ReadAll(), 0, 12);
}

TEST(VideoSyncReader, AudioStreamsAreNotRead) {
    MovieRecipe recipe;
    recipe.withAudio = true;
    ReaderFixture reader(VideoPixelFormat::YUY2, WriteMovie(recipe));
    ASSERT_EQ(kMediaOk, reader.OpenResult());
    // The muxer starts the video a little late to make room for the audio's priming.
    auto frames = reader.ReadAll();
    ASSERT_FALSE(frames.empty());
    // The first frame's time serves as the offset, so only the spacing between frames is checked,
    // not where the video starts.
    ExpectRun(frames, 0, 12, frames[0].time);
}

TEST(VideoSyncReader, OddSizesKeepWholePixelPairsForYuv) {
    MovieRecipe recipe;
    recipe.width = 34;
    recipe.height = 18;
    for (auto format : {VideoPixelFormat::YUY2, VideoPixelFormat::RGB565}) {
        ReaderFixture reader(format, WriteMovie(recipe));
        ASSERT_EQ(kMediaOk, reader.OpenResult());
        EXPECT_EQ(34u, reader.Info().width);
        EXPECT_EQ(18u, reader.Info().height);
        // 34 pixels at 2 bytes each gives 68 for both YUY2 and RGB565, with no row padding.
        EXPECT_EQ(68u, reader.Info().rowBytes);
        EXPECT_EQ(12u, reader.ReadAll().size());
    }
}

TEST(VideoSyncReader, WithoutAnOutputFormatNoVideoIsRead) {
    ReaderFixture reader(VideoPixelFormat::None);
    ASSERT_EQ(kMediaOk, reader.OpenResult());
    VideoFormatInfo info;
    EXPECT_FALSE(MediaSucceeded(reader->GetVideoFormat(&info)));
    VideoSample s;
    EXPECT_EQ(kMediaNoMoreSamples, reader->GetNextSample(&s));
}

TEST(VideoSyncReader, ClosedReaderRefusesEverything) {
    ReaderFixture reader(VideoPixelFormat::YUY2);
    ASSERT_EQ(kMediaOk, reader->Close());
    // A second Close reports kMediaNotOpen instead of succeeding again.
    EXPECT_EQ(kMediaNotOpen, reader->Close());
    VideoSample s;
    uint64_t d;
    VideoFormatInfo info;
    EXPECT_EQ(kMediaNotOpen, reader->GetNextSample(&s));
    EXPECT_EQ(kMediaNotOpen, reader->SetRange(0));
    EXPECT_EQ(kMediaNotOpen, reader->GetDuration(&d));
    EXPECT_EQ(kMediaNotOpen, reader->GetVideoFormat(&info));
}

TEST(VideoSyncReader, GarbageAndEmptyInputDoNotOpen) {
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    // Both an empty stream and 5000 bytes of patterned data must be refused, and a refused reader
    // answers reads with kMediaNotOpen.
    for (const auto& bytes : {std::vector<uint8_t>{}, garbage}) {
        ReaderFixture reader(VideoPixelFormat::YUY2, bytes);
        EXPECT_FALSE(MediaSucceeded(reader.OpenResult()));
        VideoSample s;
        EXPECT_EQ(kMediaNotOpen, reader->GetNextSample(&s));
    }
}

TEST(VideoSyncReader, TruncatedMoviesFailOrEndCleanly) {
    const std::vector<uint8_t>& full = StandardMovie();
    // Cuts range from a few header bytes up to one byte short of the whole movie.
    for (size_t keep : {size_t{16}, size_t{100}, size_t{600}, full.size() / 2, full.size() * 9 / 10,
                        full.size() - 1}) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> cut(full.begin(), full.begin() + keep);
        ReaderFixture reader(VideoPixelFormat::YUY2, cut);
        if (!MediaSucceeded(reader.OpenResult())) continue;  // refused: fine
        MediaResult last = kMediaOk;
        // The 200-read limit means a reader that never reports the end fails the check below
        // instead of hanging.
        auto frames = reader.ReadAll(&last, 200);
        EXPECT_EQ(kMediaNoMoreSamples, last) << "reading must reach an end";
        EXPECT_LE(frames.size(), 12u);
        // Whatever a cut movie yields must start at frame 0 with no gaps.
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(static_cast<int>(i), frames[i].index);
    }
}
