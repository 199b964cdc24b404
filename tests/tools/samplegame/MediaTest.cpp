// The sounds decode as Ogg Vorbis, and the movies open with the program's movie
// reader, give their frames and have the size that fills the picture area.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>

#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "platform/video/IVideoSyncReader.h"
#include "tests/platform/video/MemoryByteStream.h"
#include "tests/tools/samplegame/SampleGameFolder.h"
#include "tools/packbuilder/PackListing.h"
#include "GameEngine/frame/files/PackTable.h"

using namespace sampletest;
namespace fs = std::filesystem;

namespace {

// Read cursor over a vector it does not own; the vector must outlive every vorbisfile call that
// uses it, and pos stays within 0..size because MemSeek rejects targets outside that range and
// MemRead clips to the bytes left.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Read callback for vorbisfile: copies at most size*count bytes, clipped to what remains, and
// returns whole elements; e.g. 100 bytes left with size 1 and count 4096 copies 100 and returns
// 100, and at the end it returns 0, which ends reading; size 0 returns 0 rather than dividing.
size_t MemRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - m->pos);
    std::memcpy(out, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

// SEEK_SET and any other whence measure from 0; a target before 0 or past the end returns -1 and
// leaves pos unchanged, while seeking exactly to the end is allowed.
int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                         : whence == SEEK_END ? static_cast<int64_t>(m->bytes->size())
                                              : 0;
    if (base + offset < 0 || base + offset > static_cast<int64_t>(m->bytes->size())) return -1;
    m->pos = static_cast<size_t>(base + offset);
    return 0;
}

// Tell callback; with seek and tell supplied, vorbisfile treats the data as seekable, which the
// length query below relies on.
long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

// Seconds of sound, or -1 when it does not decode as the sound objects need it.
double OggSeconds(const std::vector<uint8_t>& bytes) {
    // m is handed to vorbisfile as its data source and stays on this frame until ov_clear below.
    Memory m{&bytes};
    OggVorbis_File vf;
    // No close callback, since the bytes belong to the caller.
    const ov_callbacks callbacks{&MemRead, &MemSeek, nullptr, &MemTell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0) return -1;
    const vorbis_info* info = ov_info(&vf, -1);
    // Only mono or stereo counts; otherwise, or without stream info, the result is -1 even though
    // decoding still runs.
    double seconds = info && info->channels >= 1 && info->channels <= 2 ? ov_time_total(&vf, -1) : -1;
    // Decode it through, as the player does.
    float** pcm = nullptr;
    int section = 0;
    // ov_read_float returns sample frames per channel, 0 at the end and a negative value on error;
    // the loop stops at the first value not above 0.
    long frames = 0, n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) frames += n;
    // A decode error or a stream with no frames makes the result -1 even when the header gave a
    // length.
    if (n < 0 || frames == 0) seconds = -1;
    ov_clear(&vf);
    return seconds;
}

// Every entry of one pack, by name.
std::vector<std::string> PackEntries(const std::string& pack) {
    size_t keyLength = 0;
    const uint8_t* key = LoadCipherCode(&keyLength);
    std::vector<PACKFILE::PackFileIndex> index;
    std::string error;
    EXPECT_TRUE(packbuilder::ReadPackEntries(GameFolder() + "/Packs/" + pack + ".GPK",
                                             std::vector<uint8_t>(key, key + keyLength), &index, &error))
        << error;
    std::vector<std::string> names;
    for (const auto& e : index) names.push_back(WideToUtf8(e.GetStoredName()));
    return names;
}

}  // namespace

class SampleMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GameFolder().empty()) << Error();
        OpenSamplePacks();
    }
};

// Each sound must decode to between 0.05 and 40 seconds; the listed packs are read through the
// game file system, not from disk.
TEST_F(SampleMediaTest, EverySoundDecodesAndMusicHasAnIntroAndALoop) {
    size_t sounds = 0;
    for (const char* pack : {"BGM", "SysSe", "Se00", "Se03", "Voice00", "Voice05"}) {
        for (const std::string& name : PackEntries(pack)) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadGameFile(Widen(std::string(pack) + "/" + name), &bytes)) << name;
            const double seconds = OggSeconds(bytes);
            EXPECT_GT(seconds, 0.05) << pack << "/" << name;
            EXPECT_LT(seconds, 40.0) << pack << "/" << name;
            ++sounds;
            // Every loop part has its intro.
            const size_t loop = name.rfind("_loop.ogg");
            // The sum with 9, the length of "_loop.ogg", checks it is a suffix; e.g.
            // "theme_loop.ogg" has size 14 and rfind 5, and 5+9=14, so "theme_int.ogg" must exist
            // in the same pack.
            if (loop != std::string::npos && loop + 9 == name.size()) {
                EXPECT_TRUE(GameFileExists(Widen(std::string(pack) + "/" + name.substr(0, loop) + "_int.ogg"))) << name;
            }
        }
    }
    EXPECT_GT(sounds, 80u);
    for (int n = 1; n <= 41; ++n) {  // the menu bar's tunes
        char name[64];
        // %02d gives names mrbgm04_01 to mrbgm04_41.
        std::snprintf(name, sizeof name, "BGM/MR_BGM/mrbgm04_%02d.ogg", n);
        EXPECT_TRUE(GameFileExists(Widen(name))) << name;
    }
}

TEST_F(SampleMediaTest, MoviesOpenWithTheMovieReaderAndGiveEveryFrame) {
    for (const char* path : {"Movie00/Logo.wmv", "Movie00/Harbour.wmv"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile(Widen(path), &bytes)) << path;
        IFaceHolder<MemoryByteStream> stream(new MemoryByteStream(bytes));
        IFaceHolder<IVideoSyncReader> reader;
        reader.Attach(CreateVideoSyncReader());
        ASSERT_TRUE(reader);
        // The output format is set before the stream is opened.
        ASSERT_EQ(reader->SetOutputFormat(VideoPixelFormat::RGB32), kMediaOk) << path;
        ASSERT_EQ(reader->OpenStream(stream.Get()), kMediaOk) << path;
        uint64_t duration = 0;
        ASSERT_EQ(reader->GetDuration(&duration), kMediaOk);
        EXPECT_GE(duration, 2 * 10000000ull) << path;
        int frames = 0;
        VideoSample sample;
        while (reader->GetNextSample(&sample) == kMediaOk) {
            // Each sample's buffer is released as it is counted; samples without a buffer still
            // count as frames.
            if (sample.buffer) sample.buffer->Release();
            ++frames;
        }
        EXPECT_GE(frames, 48) << path;
        // The size the movie view and the movie objects copy into their 800 x
        // 452 picture, so that a movie fills the picture area.
        VideoFormatInfo format;
        ASSERT_EQ(reader->GetVideoFormat(&format), kMediaOk);
        EXPECT_EQ(format.width, 800u) << path;
        EXPECT_EQ(format.height, 452u) << path;
        // Closing the reader before the next path starts; the holders release reader and stream at
        // the end of each iteration.
        reader->Close();
    }
}
