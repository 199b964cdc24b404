// The probe's files seen from both sides: the frames and the sound measure a
// run writes are read whole by a watcher that maps the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/core/Clock.h"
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

// The history keeps each frame shown, scaled down by block means, with the
// program clock at its showing; a watcher that falls behind is told how many
// frames it missed, and a frame shown again adds nothing.
TEST(PlayProbe, TheHistoryKeepsEachFrameSmallerWithTheMomentItWasShown) {
    const fs::path folder = fs::temp_directory_path() / ("play-probe-history-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ManualClock clock(5'000'000);
    ScopedClockSource scope(&clock);
    probe::FrameWriter frames;
    probe::Reader reader;
    ASSERT_TRUE(frames.Open(folder.string()));
    ASSERT_TRUE(reader.Open(folder.string()));
    // 800 x 600 frames: the blue of frame n is n, the red runs 0, 50 ... 200
    // across each five columns (a mean of 100 per block).
    constexpr uint32_t kMissed = 10, kFrames = probe::kHistoryFrames + kMissed;
    std::vector<uint32_t> pixels(800 * 600);
    for (uint32_t n = 0; n < kFrames; ++n) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (50u * (i % 5)) << 16 | n;
        clock.AdvanceMicros(1000);
        frames.Publish(pixels.data(), 800, 600, 800 * 4);
        frames.Repeat();
    }
    uint64_t next = 0;
    std::vector<probe::Frame> kept;
    EXPECT_EQ(reader.ReadHistory(&next, &kept), kMissed);
    EXPECT_EQ(next, kFrames);
    ASSERT_EQ(kept.size(), probe::kHistoryFrames);
    for (uint32_t i = 0; i < kept.size(); ++i) {
        const probe::Frame& f = kept[i];
        const uint32_t n = kMissed + i;
        SCOPED_TRACE(n);
        EXPECT_EQ(f.kept, n);
        EXPECT_EQ(f.presented, 2 * n + 1) << "repeats count as presented";
        EXPECT_EQ(f.shownAtMicros, 5'000'000u + 1000u * (n + 1));
        EXPECT_EQ(f.scale, 5u);
        ASSERT_EQ(f.width, 160u);
        ASSERT_EQ(f.height, 120u);
        EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0xFF000000u | 100u << 16 | n), 160 * 120);
    }
    // Nothing new: nothing read, nothing missed.
    EXPECT_EQ(reader.ReadHistory(&next, &kept), 0u);
    EXPECT_EQ(kept.size(), probe::kHistoryFrames);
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
