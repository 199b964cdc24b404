// The probe's files seen from both sides: the frames and the sound measure a
// run writes are read whole by a watcher that maps the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/core/PlayProbe.h"

namespace fs = std::filesystem;

namespace {

TEST(PlayProbe, AWatcherReadsTheFramesAndTheSoundARunWrites) {
    const fs::path folder = fs::temp_directory_path() / ("play-probe-" + std::to_string(getpid()));
    fs::create_directories(folder);
    probe::Reader reader;
    ASSERT_TRUE(reader.Open(folder.string()));  // before the run
    probe::Frame frame;
    EXPECT_FALSE(reader.ReadFrame(&frame));

    probe::FrameWriter frames;
    probe::SoundWriter sound;
    ASSERT_TRUE(frames.Open(folder.string()));
    ASSERT_TRUE(sound.Open(folder.string()));
    // A 3 x 2 frame whose rows are 4 pixels apart.
    const uint32_t pixels[8] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
    frames.Publish(pixels, 3, 2, 16);
    ASSERT_TRUE(reader.ReadFrame(&frame));
    EXPECT_EQ(frame.width, 3u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.presented, 1u);
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    // Frames too large to keep are passed over.
    frames.Publish(pixels, 4096, 4096, 16);
    ASSERT_TRUE(reader.ReadFrame(&frame));
    EXPECT_EQ(frame.presented, 1u);
    // A frame shown again counts, and leaves the pixels as they were.
    frames.Repeat();
    ASSERT_TRUE(reader.ReadFrame(&frame));
    EXPECT_EQ(frame.presented, 2u);
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

    const probe::Sound before = reader.ReadSound();
    const int16_t samples[4] = {100, -300, 0, -32768};
    sound.Add(samples, 4);
    const probe::Sound after = reader.ReadSound();
    EXPECT_EQ(after.samples - before.samples, 4u);
    EXPECT_DOUBLE_EQ(after.LevelSince(before), (100 + 300 + 0 + 32768) / 4.0);
    EXPECT_EQ(after.LevelSince(after), 0.0);
    fs::remove_all(folder);
}

TEST(PlayProbe, FramesReadWhileTheyAreWrittenAreWhole) {
    const fs::path folder = fs::temp_directory_path() / ("play-probe-busy-" + std::to_string(getpid()));
    fs::create_directories(folder);
    probe::FrameWriter frames;
    probe::Reader reader;
    ASSERT_TRUE(frames.Open(folder.string()));
    ASSERT_TRUE(reader.Open(folder.string()));
    std::vector<uint32_t> pixels(640 * 480);
    std::thread writer([&] {
        for (uint32_t n = 1; n <= 200; ++n) {
            std::fill(pixels.begin(), pixels.end(), n);
            frames.Publish(pixels.data(), 640, 480, 640 * 4);
        }
    });
    // Every frame read holds one value only: never a mix of two updates.
    for (int i = 0; i < 200; ++i) {
        probe::Frame frame;
        if (!reader.ReadFrame(&frame)) continue;
        EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), frame.pixels.front()),
                  static_cast<long>(frame.pixels.size()));
    }
    writer.join();
    fs::remove_all(folder);
}

}  // namespace
