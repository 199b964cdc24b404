// The two Ogg Vorbis decoders against libvorbisfile's own output, on files made
// here with libvorbisenc.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/sound/OggVorbisACM.h"
#include "GameEngine/media/sound/PcmConvert.h"
#include "GameEngine/media/sound/VorbisfileACM.h"
#include "GameEngine/media/sound/acmData.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"

namespace {

// Stream builds an OggVorbisACM fed through an IStreamFile; Reader builds a VorbisfileACM fed
// through a FileSoundReader wrapped around the same kind of stream.
enum class Kind { Stream, Reader };

const char* KindName(Kind k) { return k == Kind::Stream ? "OggVorbisACM" : "VorbisfileACM"; }

// A decoder of either kind opened on the bytes (one reference); a named one
// names the file when it is damaged.
IAudioCodecModule* OpenDecoder(Kind kind, const Bytes& bytes, std::u16string_view name = {}) {
    // Open's result is only checked with EXPECT, so a decoder that refused its bytes is still
    // returned; RefusesFilesItCannotPlay relies on that to query refused decoders. The caller owns
    // the one reference from AddRef and hands it to a holder with Attach. The local reference to
    // the memory stream is dropped right after Open.
    if (kind == Kind::Stream) {
        auto* d = new OggVorbisACM();
        d->AddRef();
        d->SetSourceName(name);
        IStreamFile* f = NewMemoryStream(bytes);
        EXPECT_TRUE(d->Open(f));
        f->Release();
        return d;
    }
    auto* d = new VorbisfileACM();
    d->AddRef();
    d->SetSourceName(name);
    IStreamFile* f = NewMemoryStream(bytes);
    EXPECT_TRUE(d->Open(new FileSoundReader(f)));
    f->Release();
    return d;
}

// One encoded test sound: channel count, sample rate in Hz and length in seconds of the generated
// signal.
struct Fixture {
    int channels;
    long rate;
    double seconds;
};

// Encodes each distinct (channels, rate, seconds) once per process and keeps it in a static map,
// so tests sharing a fixture share one encoding. The returned reference stays valid because
// std::map never moves its stored values.
const Bytes& FixtureBytes(int channels, long rate, double seconds) {
    static std::map<std::tuple<int, long, double>, Bytes> cache;
    auto key = std::make_tuple(channels, rate, seconds);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Frame count truncates toward zero; for example, 0.5 s at 22050 Hz gives 11025 frames.
        const auto frames = static_cast<uint32_t>(seconds * rate);
        it = cache.emplace(key, EncodeOgg(MakeSignal(channels, rate, frames), channels, rate)).first;
    }
    return it->second;
}

// Where `part` starts inside `whole` (in samples), or -1.
int64_t FindRun(const std::vector<int16_t>& whole, const std::vector<int16_t>& part, size_t length) {
    // The run searched for is at most part's size. For example, a 3000-sample part with length
    // 4000 searches for all 3000 samples. An empty run yields -1 rather than matching at 0.
    length = std::min(length, part.size());
    if (length == 0) return -1;
    auto it = std::search(whole.begin(), whole.end(), part.begin(), part.begin() + static_cast<long>(length));
    return it == whole.end() ? -1 : it - whole.begin();
}

class DecoderFormats : public testing::TestWithParam<std::tuple<Kind, Fixture>> {};

TEST_P(DecoderFormats, MatchesTheLibrarySampleForSampleInStampedHalfSecondBlocks) {
    const auto [kind, fx] = GetParam();
    const Bytes& ogg = FixtureBytes(fx.channels, fx.rate, fx.seconds);
    Decoded ref;
    ASSERT_TRUE(ReferenceDecode(ogg, &ref));

    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(kind, ogg));
    WaveFormat* f = nullptr;
    ASSERT_TRUE(d->GetFormat(&f)) << KindName(kind);
    EXPECT_EQ(f->formatTag, kWaveFormatPcm);
    EXPECT_EQ(f->channels, fx.channels);
    EXPECT_EQ(f->samplesPerSec, static_cast<uint32_t>(fx.rate));
    EXPECT_EQ(f->blockAlign, 2 * fx.channels);
    EXPECT_EQ(f->bitsPerSample, 16);
    EXPECT_EQ(f->avgBytesPerSec, f->blockAlign * f->samplesPerSec);
    // Half a second of 16-bit samples across all channels. At 2 × 44100 Hz that is 2 × 22050 × 2 =
    // 88200 bytes; at 1 × 22050 Hz it is 22050 bytes.
    const uint32_t blockBytes = static_cast<uint32_t>(fx.channels * (fx.rate / 2) * 2);
    EXPECT_EQ(d->GetBlockSize(), blockBytes);
    EXPECT_TRUE(d->IsOpen());

    int64_t length = 0;
    // GetLength still writes the length even while returning false. The length is in 24ths of a
    // second, truncated, so about 2.3 s gives 55.
    EXPECT_FALSE(d->GetLength(&length));  // plays once
    EXPECT_EQ(length, static_cast<int64_t>(ref.seconds * 24.0));

    auto blocks = TakeBlocks(d.Get());
    ASSERT_FALSE(blocks.empty());
    for (size_t i = 0; i < blocks.size(); ++i) {
        int64_t t = 0;
        uint32_t size = 0;
        ASSERT_TRUE(blocks[i]->GetTime(&t));
        // Stamps grow by a fixed 416667 per block, whatever the block's size, so block 3 is
        // stamped 1250001.
        EXPECT_EQ(t, static_cast<int64_t>(i) * 416667);
        blocks[i]->GetSize(&size);
        // Only the final block may be short; every earlier one must be exactly a full block.
        if (i + 1 < blocks.size()) {
            EXPECT_EQ(size, blockBytes) << "block " << i;
        } else {
            EXPECT_LE(size, blockBytes);
        }
    }
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    EXPECT_EQ(pcm.size(), ref.pcm.size());
    // On failure, std::mismatch locates the first differing sample index so the message points at
    // it.
    EXPECT_TRUE(pcm == ref.pcm) << KindName(kind) << ": first difference at sample "
                                << (std::mismatch(pcm.begin(), pcm.end(), ref.pcm.begin(), ref.pcm.end()).first -
                                    pcm.begin());
    EXPECT_TRUE(d->IsEnd());
    IAudioDecodeBuffer* none = nullptr;
    // Once the end is reached, no further buffer is handed out.
    EXPECT_FALSE(d->GetNextBuffer(&none));
    ReleaseBlocks(&blocks);
}

// Four instances: each decoder kind against a stereo 44100 Hz and a mono 22050 Hz fixture.
INSTANTIATE_TEST_SUITE_P(Both, DecoderFormats,
                         testing::Combine(testing::Values(Kind::Stream, Kind::Reader),
                                          testing::Values(Fixture{2, 44100, 2.3}, Fixture{1, 22050, 1.7})));

class DecoderKinds : public testing::TestWithParam<Kind> {};

TEST_P(DecoderKinds, RefusesFilesItCannotPlay) {
    const Kind kind = GetParam();
    Bytes garbage(50000);
    // A fixed arithmetic byte pattern, so a failure repeats identically on every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
    // Three channels is a valid encoding that both decoders must still refuse, per the
    // mono-or-stereo rule in the report message.
    const Bytes threeChannels = EncodeOgg(MakeSignal(3, 22050, 11025), 3, 22050);
    ASSERT_FALSE(threeChannels.empty());
    // This copies the cached bytes, so the shrink below leaves the shared fixture intact.
    Bytes headerOnly = FixtureBytes(2, 44100, 2.3);
    headerOnly.resize(60);
    const Bytes empty;
    for (const Bytes* bytes : std::vector<const Bytes*>{&garbage, &threeChannels, &headerOnly, &empty}) {
        IFaceHolder<IAudioCodecModule> d;
        d.Attach(OpenDecoder(kind, *bytes));
        WaveFormat* f = nullptr;
        EXPECT_FALSE(d->GetFormat(&f));
        // A refused decoder reports ready, because it has finished trying. One never opened
        // reports not ready (see QueriesOnADecoderNeverOpenedAnswerAtOnce).
        EXPECT_TRUE(d->IsReady());
        EXPECT_FALSE(d->IsOpen());
        EXPECT_TRUE(d->IsEnd());
        EXPECT_FALSE(d->Seek(10));
        IAudioDecodeBuffer* b = nullptr;
        EXPECT_FALSE(d->GetNextBuffer(&b));
        int64_t total = 0;
        EXPECT_FALSE(d->GetTotalLength(&total));
    }
}

TEST_P(DecoderKinds, DamagedStreamsEndCleanly) {
    const Kind kind = GetParam();
    const Bytes& whole = FixtureBytes(2, 44100, 2.3);
    Decoded ref;
    ASSERT_TRUE(ReferenceDecode(whole, &ref));
    Bytes noEos = DropLastPage(whole);
    // Keeps the first two thirds of the file, cutting mid-stream.
    Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3));
    // XORs every step-th byte from `from` onward. A step equal to the file size flips exactly one
    // byte.
    auto flippedFrom = [&](size_t from, size_t step) {
        Bytes b = whole;
        for (size_t i = from; i < b.size(); i += step) b[i] ^= 0x5A;
        return b;
    };
    const std::string damaged =
        "meridalune: The sound file BGM/damaged.ogg is damaged: the parts that cannot be decoded are left out.\n";
    const std::string unplayable =
        "meridalune: The sound file BGM/damaged.ogg cannot be played: it is not a mono or stereo Ogg Vorbis sound, or "
        "it is damaged.\n";
    // The library behind the file-reader decoder takes a stream cut short for
    // a whole one: it cannot tell.
    const bool tellsCut = kind == Kind::Stream;
    struct Case {
        const char* what;
        Bytes bytes;
        std::string said;
        bool mayBeSilent;  // what the decoder cannot tell from a whole stream
        bool keepsStart;   // what survives is the beginning of the sound
    } cases[] = {
        {"no end page", noEos, damaged, !tellsCut, true},
        {"cut", cut, damaged, !tellsCut, true},
        // The second page holds the last two headers.
        {"damaged headers", flippedFrom(100, 997), unplayable, false, false},
        // One page damaged, with good ones after it.
        {"damaged inside", flippedFrom(whole.size() * 3 / 4, whole.size()), damaged, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the once-per-run record of reported files, so each case can print its own report.
        ForgetReportedFiles();
        testing::internal::CaptureStderr();
        IFaceHolder<IAudioCodecModule> d;
        d.Attach(OpenDecoder(kind, c.bytes, u"BGM/damaged.ogg"));
        // Caps at 1000 blocks so a decoder that never ends cannot hang the test.
        auto blocks = TakeBlocks(d.Get(), 1000);
        EXPECT_TRUE(d->IsEnd());
        // Stderr is read only after this release, so every report the decoder prints falls inside
        // the capture.
        d.Reset();  // the decoder thread has ended
        // Named once, however much of it is damaged.
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.mayBeSilent)
            EXPECT_TRUE(said.empty() || said == c.said) << said;
        else
            EXPECT_EQ(said, c.said);
        const std::vector<int16_t> pcm = JoinPcm(blocks);
        // Allows up to 88200 extra samples (one second of stereo) beyond the undamaged decode.
        EXPECT_LE(pcm.size(), ref.pcm.size() + 44100 * 2);
        if (c.keepsStart) {
            // 44100 interleaved samples are the first half second of stereo, which lies before any
            // damage in these cases.
            ASSERT_GT(pcm.size(), 44100u);
            EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 44100, ref.pcm.begin()));
        }
        ReleaseBlocks(&blocks);
    }
    ForgetReportedFiles();
}

TEST_P(DecoderKinds, LoopingStartsEachPassInANewBlockAtTheFirstSample) {
    const Kind kind = GetParam();
    const Bytes& ogg = FixtureBytes(1, 22050, 1.7);
    Decoded ref;
    ASSERT_TRUE(ReferenceDecode(ogg, &ref));
    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(kind, ogg));
    ASSERT_TRUE(d->SetEndMode(kEndModeLoop));
    int64_t length = 0;
    EXPECT_TRUE(d->GetLength(&length));
    // A looping decoder reports an endless length as -1. GetTotalLength still gives one pass in
    // 24ths of a second.
    EXPECT_EQ(length, -1);
    int64_t total = 0;
    EXPECT_TRUE(d->GetTotalLength(&total));
    EXPECT_EQ(total, static_cast<int64_t>(ref.seconds * 24.0));

    // 1.7 s make 4 blocks, the last one short; then the next pass.
    auto blocks = TakeBlocks(d.Get(), 9);
    // At 11025 samples per block, 1.7 s gives 37485 samples: three full blocks and a short fourth.
    // Blocks 4–7 repeat the pass, and block 8 starts a third.
    ASSERT_EQ(blocks.size(), 9u);
    uint32_t size = 0;
    blocks[3]->GetSize(&size);
    EXPECT_LT(size, d->GetBlockSize());
    std::vector<IAudioDecodeBuffer*> pass1(blocks.begin(), blocks.begin() + 4);
    std::vector<IAudioDecodeBuffer*> pass2(blocks.begin() + 4, blocks.begin() + 8);
    EXPECT_TRUE(JoinPcm(pass1) == ref.pcm);
    EXPECT_TRUE(JoinPcm(pass2) == ref.pcm);
    int64_t t = 0;
    blocks[8]->GetTime(&t);
    EXPECT_EQ(t, 8 * 416667);  // stamps count on across passes
    EXPECT_FALSE(d->IsEnd());
    ReleaseBlocks(&blocks);
}

TEST_P(DecoderKinds, EndModeTwoOnAnEndedDecoderPlaysOneMorePass) {
    const Kind kind = GetParam();
    const Bytes& ogg = FixtureBytes(1, 22050, 1.7);
    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(kind, ogg));
    auto first = TakeBlocks(d.Get());
    ASSERT_TRUE(d->IsEnd());
    // End mode 2 on a decoder that has already ended is accepted and yields one whole further
    // pass, identical to the first.
    EXPECT_TRUE(d->SetEndMode(2));
    auto second = TakeBlocks(d.Get());
    EXPECT_TRUE(JoinPcm(first) == JoinPcm(second));
    EXPECT_TRUE(d->IsEnd());
    ReleaseBlocks(&first);
    ReleaseBlocks(&second);
}

TEST_P(DecoderKinds, SeekResumesInsideTheStreamAtOrAfterTheFrame) {
    const Kind kind = GetParam();
    const Bytes& ogg = FixtureBytes(2, 44100, 2.3);
    Decoded ref;
    ASSERT_TRUE(ReferenceDecode(ogg, &ref));
    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(kind, ogg));
    IAudioDecodeBuffer* b = nullptr;
    ASSERT_TRUE(d->GetNextBuffer(&b));
    b->Release();
    const int64_t frame = 30;  // 1.25 s
    ASSERT_TRUE(d->Seek(frame));
    // WaitSeek blocks until the seek has taken effect, so the next blocks come from the new
    // position.
    ASSERT_TRUE(d->WaitSeek());
    auto blocks = TakeBlocks(d.Get());
    const std::vector<int16_t> pcm = JoinPcm(blocks);
    ASSERT_GT(pcm.size(), 2000u);
    // Skip what a decoder restarting mid-stream may leave out, then find the rest.
    const std::vector<int16_t> tail(pcm.begin() + 1000, pcm.end());
    const int64_t at = FindRun(ref.pcm, tail, 4000);
    ASSERT_GE(at, 0) << KindName(kind);
    // Frame 30 is 30 × 44100 / 24 = 55125 stereo frames, which is sample 110250 in the interleaved
    // reference.
    const int64_t target = frame * 44100 / 24 * 2;
    // at - 1000 is where pcm[0] would sit in the reference. The slack of 2 allows one stereo frame
    // before the target.
    EXPECT_GE(at - 1000, target - 2);
    EXPECT_LT(at - 1000, target + 44100);  // within the page that reached the frame
    // The very end may be trimmed differently after a jump: the library can only
    // place the last page exactly when it decoded from the start.
    const auto end = tail.end() - std::min<long>(4096, static_cast<long>(tail.size()));
    const auto diff = std::mismatch(tail.begin(), end, ref.pcm.begin() + at, ref.pcm.end());
    EXPECT_TRUE(diff.first == end) << "differs " << (diff.first - tail.begin()) << " samples in, of "
                                          << tail.size() << ", from " << at;
    if (kind == Kind::Reader) {
        EXPECT_EQ(at - 1000, target);  // the library seeks to the sample
    }
    ReleaseBlocks(&blocks);
}

TEST_P(DecoderKinds, OpensOnce) {
    const Kind kind = GetParam();
    const Bytes& ogg = FixtureBytes(1, 22050, 1.7);
    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(kind, ogg));
    IStreamFile* f = NewMemoryStream(ogg);
    if (kind == Kind::Stream) {
        // A second Open on an opened decoder is refused and leaves the first stream playing: still
        // four blocks for 1.7 s mono.
        EXPECT_FALSE(static_cast<IOggVorbisACM*>(d.Get())->Open(f));
    } else {
        EXPECT_FALSE(static_cast<IVorbisFileACM*>(d.Get())->Open(new FileSoundReader(f)));
    }
    f->Release();
    auto blocks = TakeBlocks(d.Get());
    EXPECT_EQ(blocks.size(), 4u);
    ReleaseBlocks(&blocks);
}

INSTANTIATE_TEST_SUITE_P(Both, DecoderKinds, testing::Values(Kind::Stream, Kind::Reader),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST(VorbisfileACM, SeekBeyondTheLengthGoesToTheEnd) {
    const Bytes& ogg = FixtureBytes(1, 22050, 1.7);
    IFaceHolder<IAudioCodecModule> d;
    d.Attach(OpenDecoder(Kind::Reader, ogg));
    // Frame 1000 lies far past the 40 whole frames of 1.7 s, yet the seek is accepted.
    ASSERT_TRUE(d->Seek(1000));
    d->WaitSeek();
    auto blocks = TakeBlocks(d.Get());
    // From the truncated length (40 frames of 1.7 s) only a sliver is left.
    EXPECT_LE(JoinPcm(blocks).size(), 22050u / 24 + 1);
    EXPECT_TRUE(d->IsEnd());
    ReleaseBlocks(&blocks);
}

TEST(Decoders, QueriesOnADecoderNeverOpenedAnswerAtOnce) {
    IFaceHolder<IAudioCodecModule> d(new OggVorbisACM());
    WaveFormat* f = nullptr;
    // With no Open call, every query returns at once with a negative answer and the decoder counts
    // as ended.
    EXPECT_FALSE(d->IsReady());
    EXPECT_FALSE(d->GetFormat(&f));
    EXPECT_FALSE(d->Seek(3));
    IAudioDecodeBuffer* b = nullptr;
    EXPECT_FALSE(d->GetNextBuffer(&b));
    EXPECT_TRUE(d->IsEnd());
}

TEST(PcmConvert, ScalesCutsTowardZeroAndSaturates) {
    const struct {
        float in;
        int16_t out;
    } cases[] = {{0.0f, 0},        {1.0f, 32767},   {-1.0f, -32767},  {1.5f, 32767},
                 {-1.5f, -32768},  {0.5f, 16383},   {-0.5f, -16383},  {1e-6f, 0},
                 {NAN, 0},         {INFINITY, 32767}, {-INFINITY, -32768}};
    // Scales by 32767 and truncates toward zero: 0.5 gives 16383, -1.0 gives -32767, while -1.5
    // and -infinity saturate to -32768. NaN maps to 0.
    for (const auto& c : cases) EXPECT_EQ(FloatToPcm16(c.in), c.out) << c.in;
}

TEST(acmData, BlocksReportTheirTimeSizeAndBytes) {
    const int16_t samples[3] = {1, -2, 3};
    // 833334 is the stamp of a third block (2 × 416667). Six bytes hold the three samples.
    IFaceHolder<IAudioDecodeBuffer> timed(new acmData(833334, 6, samples));
    int64_t t = 0;
    uint32_t size = 0;
    void* data = nullptr;
    EXPECT_TRUE(timed->GetTime(&t));
    EXPECT_EQ(t, 833334);
    EXPECT_TRUE(timed->GetDuration(&t));
    EXPECT_EQ(t, 416667);
    EXPECT_TRUE(timed->GetSize(&size));
    EXPECT_EQ(size, 6u);
    ASSERT_TRUE(timed->GetData(&data));
    EXPECT_EQ(static_cast<int16_t*>(data)[1], -2);

    // A default block has no time or data and reports size 0, but still reports the fixed block
    // duration.
    IFaceHolder<IAudioDecodeBuffer> empty(new acmData());
    EXPECT_FALSE(empty->GetTime(&t));
    EXPECT_TRUE(empty->GetDuration(&t));
    EXPECT_EQ(t, 416667);
    EXPECT_FALSE(empty->GetData(&data));
    EXPECT_TRUE(empty->GetSize(&size));
    EXPECT_EQ(size, 0u);
}

}  // namespace
