// The file-reader decoder over the engine's own file reader on a loose file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "GameEngine/media/sound/EngineSoundFiles.h"
#include "GameEngine/media/sound/VorbisfileACM.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"

namespace {

TEST(EngineSoundFiles, TheFileDecoderReadsAndRereadsALooseFile) {
    // Stereo 22050 Hz signal of 30000 frames, decoded by the reference library for comparison.
    const Bytes ogg = EncodeOgg(MakeSignal(2, 22050, 30000, 11), 2, 22050);
    Decoded ref;
    ASSERT_TRUE(ReferenceDecode(ogg, &ref));
    char name[] = "/tmp/meridalune-sound-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so name then holds the created file's path.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, ogg.data(), ogg.size()), static_cast<ssize_t>(ogg.size()));
    close(fd);
    std::u16string path;
    // Widens byte by byte, which keeps an ASCII path unchanged.
    for (const char* c = name; *c; ++c) path.push_back(static_cast<char16_t>(*c));

    auto reader = MakeEngineSoundReader(std::make_unique<FileReader>(nullptr, path.c_str()));
    ASSERT_NE(reader, nullptr);
    IFaceHolder<IAudioCodecModule> d(new VorbisfileACM());
    ASSERT_TRUE(static_cast<IVorbisFileACM*>(d.Get())->Open(reader.release()));
    d->SetEndMode(2);  // the second pass opens the file again
    auto blocks = TakeBlocks(d.Get());
    // Expected output is the reference decode twice in a row, with no gap at the seam.
    std::vector<int16_t> twice = ref.pcm;
    twice.insert(twice.end(), ref.pcm.begin(), ref.pcm.end());
    EXPECT_TRUE(JoinPcm(blocks) == twice);
    ReleaseBlocks(&blocks);
    // Deletes the temporary file created by mkstemp.
    std::remove(name);
}

}  // namespace
