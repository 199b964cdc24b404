// The byte stream over an engine stream file, and the reader wrappers on top.

#include <gtest/gtest.h>

#include "GameEngine/media/movie/WM9SampleData.h"
#include "GameEngine/media/movie/WM9SyncReader.h"
#include "GameEngine/media/movie/wmStream.h"
#include "common/IFaceHolder.h"
#include "tests/platform/video/MovieFixture.h"
#include "tests/support/MemoryStreamFile.h"

using testsupport::MemoryStreamFile;

namespace {

// Builds a holder for a new file, with the same Attach-then-AddRef pairing used for each
// reference-counted object in these tests.
IFaceHolder<MemoryStreamFile> MakeFile(std::vector<uint8_t> bytes) {
    IFaceHolder<MemoryStreamFile> f;
    f.Attach(new MemoryStreamFile(std::move(bytes)));
    f->AddRef();
    return f;
}

// The tests keep their own reference to the file so they can check its position through Tell.
IFaceHolder<wmStream> MakeStream(IStreamFile* file) {
    IFaceHolder<wmStream> s;
    s.Attach(new wmStream(file));
    s->AddRef();
    return s;
}

}  // namespace

TEST(wmStream, SeekFromEachOriginWithinTheFile) {
    auto file = MakeFile(std::vector<uint8_t>(100, 7));
    auto stream = MakeStream(file.Get());
    struct Case {
        int64_t offset;
        uint32_t origin;
        MediaResult result;
        uint64_t position;  // where the file is afterwards
    };
    // The cases run in order on one stream, so each starts where the previous one left the file:
    // 10, then 10 + 5 = 15, then the end at 100, then 100 - 100 = 0. Every refused seek, including
    // the INT64_MIN and INT64_MAX offsets, must leave the file at 0.
    const Case cases[] = {
        {10, kStreamSeekSet, kMediaOk, 10},
        {5, kStreamSeekCur, kMediaOk, 15},
        {0, kStreamSeekEnd, kMediaOk, 100},     // the end is allowed
        {-100, kStreamSeekEnd, kMediaOk, 0},
        {101, kStreamSeekSet, kMediaInvalidArg, 0},  // beyond the end: refused, position kept
        {-1, kStreamSeekSet, kMediaInvalidArg, 0},
        {INT64_MIN, kStreamSeekEnd, kMediaInvalidArg, 0},
        {INT64_MAX, kStreamSeekCur, kMediaInvalidArg, 0},
        {0, 7, kMediaInvalidArg, 0},            // unknown origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A refused seek may leave pos as it was, so pos is compared only after a success. The
        // file's own position is checked in both cases.
        uint64_t pos = 12345;
        EXPECT_EQ(c.result, stream->Seek(c.offset, c.origin, &pos));
        if (c.result == kMediaOk) {
            EXPECT_EQ(c.position, pos);
        }
        EXPECT_EQ(c.position, file->Tell());
    }
}

TEST(wmStream, ReadsShortAtTheEndAndNothingPastIt) {
    auto file = MakeFile({1, 2, 3, 4, 5});
    auto stream = MakeStream(file.Get());
    uint8_t buf[8] = {};
    uint32_t got = 99;
    // Seeking to 3 of 5 bytes leaves 2, so an 8-byte read returns only the bytes 4 and 5. The next
    // read at the end still succeeds and reports 0 bytes.
    ASSERT_EQ(kMediaOk, stream->Seek(3, kStreamSeekSet, nullptr));
    EXPECT_EQ(kMediaOk, stream->Read(buf, 8, &got));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(4, buf[0]);
    EXPECT_EQ(kMediaOk, stream->Read(buf, 8, &got));
    EXPECT_EQ(0u, got);
    // The stream only reads: Write answers not implemented.
    EXPECT_EQ(kMediaNotImplemented, stream->Write(buf, 1, &got));
}

TEST(wmStream, StatOnlyWithoutName) {
    auto file = MakeFile(std::vector<uint8_t>(4321));
    auto stream = MakeStream(file.Get());
    MediaStreamStat st{};
    // Stat is refused when the caller asks for the name (the default flag) or gives no output.
    // With the no-name flag it reports a stream of the file's size.
    EXPECT_EQ(kMediaInvalidArg, stream->Stat(&st, kStreamStatDefault));
    EXPECT_EQ(kMediaInvalidArg, stream->Stat(nullptr, kStreamStatNoName));
    ASSERT_EQ(kMediaOk, stream->Stat(&st, kStreamStatNoName));
    EXPECT_EQ(kStreamTypeStream, st.type);
    EXPECT_EQ(4321u, st.size);
}

TEST(WM9SyncReader, DeliversSamplesUntilTheEndAndAgainAfterSetRange) {
    auto file = MakeFile(moviefixture::WriteMovie(moviefixture::MovieRecipe{}));
    IFaceHolder<WM9SyncReader> reader;
    reader.Attach(new WM9SyncReader());
    reader->AddRef();
    // The wanted pixel format is set before Open; the next test shows that without one no video
    // format is offered.
    ASSERT_TRUE(reader->SetVideoSubtype(VideoPixelFormat::RGB565));
    ASSERT_TRUE(reader->Open(file.Get()));
    const VideoFormatInfo* format = nullptr;
    ASSERT_TRUE(reader->GetVideoFormat(&format));
    EXPECT_EQ(32u, format->width);
    uint64_t duration = 0;
    ASSERT_TRUE(reader->GetDuration(&duration));
    // 12 frames at 24 a second make 0.5 s, given in units of 100 nanoseconds.
    EXPECT_EQ(5000000u, duration);

    int count = 0;
    WM9SampleData* sample = nullptr;
    // The loop body releases each sample with Release, and the holder that adopts the buffer
    // releases that.
    while (reader->GetNextSample(0, &sample)) {
        IFaceHolder<IMediaBuffer> buffer;
        buffer.Attach(sample->GetBuffer());
        EXPECT_EQ(format->frameBytes(), buffer->GetLength());
        EXPECT_EQ(WM9SyncReader::kVideoStreamNumber, sample->GetStreamNumber());
        sample->Release();
        ++count;
    }
    // Each video sample is exactly frameBytes long. After the 12th, the call fails and sets sample
    // to null.
    EXPECT_EQ(12, count);
    EXPECT_EQ(nullptr, sample);
    EXPECT_TRUE(reader->IsEnd());
    // SetRange(0) rewinds, so the next sample is again the one at time 0, although IsEnd keeps
    // answering true.
    ASSERT_TRUE(reader->SetRange(0));
    ASSERT_TRUE(reader->GetNextSample(WM9SyncReader::kVideoStreamNumber, &sample));
    EXPECT_EQ(0, sample->GetTime());
    sample->Release();
    EXPECT_TRUE(reader->IsEnd()) << "the end flag stays until the next open";
    // Asking for stream 2 fails. Close succeeds once and fails the second time.
    EXPECT_FALSE(reader->GetNextSample(2, &sample)) << "there is no stream 2";
    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->Close());
}

TEST(WM9SyncReader, NoVideoFormatWithoutAWantedSubtypeAndNoOpenForGarbage) {
    auto movie = MakeFile(moviefixture::WriteMovie(moviefixture::MovieRecipe{}));
    IFaceHolder<WM9SyncReader> reader;
    reader.Attach(new WM9SyncReader());
    reader->AddRef();
    // Without SetVideoSubtype the movie still opens but offers no video format.
    ASSERT_TRUE(reader->Open(movie.Get()));
    const VideoFormatInfo* format = nullptr;
    EXPECT_FALSE(reader->GetVideoFormat(&format));

    auto garbage = MakeFile(std::vector<uint8_t>(3000, 0x5A));
    // Its result is not checked; the open that follows fails on the garbage bytes.
    reader->SetVideoSubtype(VideoPixelFormat::YUY2);
    EXPECT_FALSE(reader->Open(garbage.Get()));
    // A null file also fails to open, and after these failed opens no sample is delivered.
    EXPECT_FALSE(reader->Open(nullptr));
    WM9SampleData* sample = nullptr;
    EXPECT_FALSE(reader->GetNextSample(0, &sample));
}
