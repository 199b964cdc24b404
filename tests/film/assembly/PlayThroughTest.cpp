// The real program plays the game headless, from the logo to the quit, on the
// sample game's packs with a short chain of scripts.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/film/assembly/PlayData.h"
#include "tests/frame/app/ProgramLaunch.h"

namespace fs = std::filesystem;

using launch::ReadAll;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// A game folder (launch::GameFolder) with a copy of the sample game's packs,
// which each play adds its own files to; kept after a failing test (or when
// MERIDALUNE_KEEP_PLAY is set).
class PlayFolder : public launch::GameFolder {
public:
    PlayFolder() : launch::GameFolder("play", launch::Packs::Copied) {}
    ~PlayFolder() {
        if (::testing::Test::HasFailure() || std::getenv("MERIDALUNE_KEEP_PLAY")) Keep();
    }

    // Runs the program with the input script to its end (at most `seconds`);
    // the exit code, or -1 when it had to be killed.
    int Run(const std::string& input, int seconds) {
        std::ofstream(Root() / "input.txt") << input;
        const pid_t pid = launch::Spawn(Root(),
                                        {
                                            "MERIDALUNE_INPUT=" + (Root() / "input.txt").string(),
                                            "MERIDALUNE_FRAME_PNG=" + (Root() / "frame.png").string(),
                                            "MERIDALUNE_TRACE=1",  // the scene changes are read from the trace lines
                                        },
                                        Root() / "stderr.txt");
        if (pid <= 0) return -2;
        return launch::WaitExit(pid, seconds);
    }
};

// How many pixels of the picture are not near black.
size_t LitPixels(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.string().c_str())) return 0;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return 0;
    size_t lit = 0;
    for (uint8_t g : grey) lit += g > 48;
    return lit;
}

// False (with a test failure) when the game cannot be written.
bool WriteGame(const PlayFolder& g, const playdata::Options& data) {
    EXPECT_TRUE(g.Ready()) << g.Error();
    std::string error;
    bool ok = g.Ready() && playdata::WritePlayData(g.Root().string(), data, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// The scripts the route library leads through from the start script of a new
// game; the last one runs long enough to be still playing at the quit.
std::vector<playdata::Script> OpeningScripts(int lastSeconds) {
    return {
        playdata::TextScript("00/Start", "The tide came in at night", 1),
        playdata::TextScript("00/00-01-A01", "Lanterns along the harbour wall", 1),
        playdata::TextScript("00/00-01-A02", "A bell rang twice", 1),
        playdata::TextScript("00/00-01-A03", "Nobody answered the door", lastSeconds),
    };
}

void ExpectCleanEnd(const PlayFolder& g, int code) {
    std::string err = ReadAll(g.Root() / "stderr.txt");
    EXPECT_EQ(code, 0) << err;
    // The thread sanitizer keeps a thread of its own in the program, which the
    // program's count at exit cannot tell apart.
    if (!kThreadSanitizer) {
        EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
    }
    // Under the sanitizers the program's own findings fail the run too.
    for (const char* finding : {"runtime error", "Sanitizer"}) {
        EXPECT_EQ(err.find(finding), std::string::npos) << err;
    }
    // The user settings, in their compressed form, and the flag file.
    std::string config = ReadAll(g.Root() / "Config.DAT");
    ASSERT_GE(config.size(), 4u);
    EXPECT_EQ(config.substr(0, 4), "DFLT");
    EXPECT_GT(fs::file_size(g.Root() / playdata::kFlagFile), 0u);
}

TEST(PlayThrough, NewGameFromTheTitlePlaysScenesAndQuitsThroughTheExitPopup) {
    PlayFolder g;
    playdata::Options data;
    data.scripts = OpeningScripts(30);
    ASSERT_TRUE(WriteGame(g, data));

    // The logo has no picture: a fade in and a fade out of a second each. The
    // title fades in over a second; right and decide pick "new game", which
    // fades out over a second before the engine primes the first script. The
    // game then runs at four times the speed through the short scripts; the
    // close button asks through the exit popup, and "yes" quits. Nothing else
    // ends the run: without the popup's answer it would be killed at the limit.
    // Each pair of keys is sent twice, a while apart: under load the first
    // may come before the screen is open, and the second is harmless after a
    // first that worked (the title and the popup are gone by then).
    int code = g.Run(
        "wait 3500\n"
        "key right\nwait 300\nkey return\n"
        "wait 1500\nkey right\nwait 300\nkey return\n"
        "wait 1500\nkey 4 ctrl\n"
        "wait 3000\nclose\n"
        "wait 1500\nkey right\nwait 300\nkey return\n"
        "wait 1500\nkey right\nwait 300\nkey return\n",
        40);
    ExpectCleanEnd(g, code);
    // The route library led from the start script through the next two scenes.
    std::string err = ReadAll(g.Root() / "stderr.txt");
    EXPECT_NE(err.find("NextScript:00/00-01-A01"), std::string::npos) << err;
    EXPECT_NE(err.find("NextScript:00/00-01-A02"), std::string::npos) << err;
}

TEST(PlayThrough, AGameStartedAtOnceShowsItsText) {
    PlayFolder g;
    playdata::Options data;
    data.startMode = "Game";
    data.logo = false;
    data.scripts = {playdata::TextScript("00/Start", "The tide came in at night", 30)};
    ASSERT_TRUE(WriteGame(g, data));

    // The termination request ends the run while the last script's line is on
    // screen, so the last frame shows it.
    int code = g.Run("wait 5000\nquit\n", 30);
    ExpectCleanEnd(g, code);
    EXPECT_GT(LitPixels(g.Root() / "frame.png"), 500u) << ReadAll(g.Root() / "stderr.txt");
}

}  // namespace
