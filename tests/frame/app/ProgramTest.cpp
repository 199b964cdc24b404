// The real program, started on a generated data folder without a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/PlayProbe.h"
#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "resources/CipherCode.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tools/packbuilder/FolderPack.h"
#include "tools/packbuilder/PackListing.h"

namespace fs = std::filesystem;

using launch::ReadAll;

namespace {

bool HasErrorLog(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("Err", 0) == 0 && e.path().extension() == ".txt") return true;
    return false;
}

// A game folder (launch::GameFolder) with an input script and runs of the
// program that end within 30 seconds.
class GameFolder : public launch::GameFolder {
public:
    explicit GameFolder(launch::Packs packs = launch::Packs::Linked) : launch::GameFolder("e2e", packs) {
        EXPECT_TRUE(Ready()) << Error();
    }

    void WriteInput(const std::string& text) { std::ofstream(Root() / "input.txt") << text; }

    // Starts the program; stderr goes to a file.
    pid_t Start(const std::string& errName = "stderr.txt", const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env;
        if (fs::exists(Root() / "input.txt")) env.push_back("MERIDALUNE_INPUT=" + (Root() / "input.txt").string());
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const pid_t pid = launch::Spawn(Root(), env, Root() / errName);
        EXPECT_GT(pid, 0);
        return pid;
    }

    // Waits for the program's end (at most 30 s); its exit code, or -1.
    static int Wait(pid_t pid) { return launch::WaitExit(pid, 30); }

    // The environment of a run that takes input lines while it runs (the probe
    // folder's input file, in the form of the input script).
    std::string LiveInput() {
        fs::create_directories(Root() / "probe");
        return std::string(probe::kEnvironment) + "=" + (Root() / "probe").string();
    }
    // Sends the lines to a run started with LiveInput() again and again (each
    // time given a while to take effect, `every`) until the program has ended:
    // its exit code, or -1 when it did not end within two minutes, only
    // reached by a run that went wrong.
    int SendUntilExit(pid_t pid, const std::string& lines, std::chrono::milliseconds every = std::chrono::seconds(5)) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (pid > 0 && Clock::now() < end) {
            const int fd = ::open((Root() / "probe" / probe::kInputFile).c_str(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, lines.data(), lines.size());
                ::close(fd);
            }
            for (const auto next = Clock::now() + every; Clock::now() < next;) {
                int status = 0;
                const pid_t r = waitpid(pid, &status, WNOHANG);
                if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                if (r < 0 && errno != EINTR) return -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        launch::Kill(pid);
        return -1;
    }

    std::string Stderr(const std::string& name = "stderr.txt") { return ReadAll(Root() / name); }

    // Keeps the packs as they came, so that each case can damage them afresh.
    void KeepPacks() { fs::copy(Root() / "Packs", Root() / "pristine"); }
    void RestorePacks() {
        fs::remove_all(Root() / "Packs");
        fs::copy(Root() / "pristine", Root() / "Packs");
    }
};

void ExpectCleanEnd(GameFolder& g, const std::string& err) {
    // The user settings were written, in the compressed form.
    std::string config = ReadAll(g.Root() / "Config.DAT");
    ASSERT_GE(config.size(), 4u) << err;
    EXPECT_EQ(config.substr(0, 4), "DFLT");
    // "[LogCreate]" is on in the sample game, but a run without errors leaves no log.
    EXPECT_FALSE(HasErrorLog(g.Root()));
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
}

// The processors a process may run on (the main thread's list, as /proc shows it).
std::string AllowedProcessors(const std::string& pid) {
    std::istringstream status(ReadAll("/proc/" + pid + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
    return "";
}

// The close button during the logo does nothing; on the title it opens the quit
// question, which the keys answer (kAnswerYes): left moves to "yes", return
// takes it. Should the close come before the title is up, left and return on
// the title reach the same question through its exit button (left from no item
// lands on the last one), so the answer is repeated until the program has ended.
constexpr const char* kCloseDuringTheLogo = "wait 200\nkey s ctrl\nclick left 10 10\nwheel -120\nwait 4000\nclose\n";
constexpr const char* kAnswerYes = "wait 1200\nkey left\nwait 300\nkey return\n";

TEST(Program, HeadlessRunEndsCleanlyWhenTheWindowIsClosed) {
    GameFolder g;
    g.WriteInput(kCloseDuringTheLogo);
    int code = g.SendUntilExit(g.Start("stderr.txt", {g.LiveInput()}), kAnswerYes);
    std::string err = g.Stderr();
    EXPECT_EQ(code, 0) << err;
    ExpectCleanEnd(g, err);
    // Nothing went wrong, so nothing is said: trace lines are not asked for.
    EXPECT_EQ(err, "");
}

TEST(Program, SecondInstanceEndsAtOnceAndATerminationSignalRunsTheShutDown) {
    GameFolder g;
    // Trace lines asked for: the first instance is up once it says it started.
    pid_t first = g.Start("stderr.txt", {"MERIDALUNE_TRACE=1"});
    for (int i = 0; i < 3000 && g.Stderr().find(" started\n") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string trace = g.Stderr();
    ASSERT_NE(trace.find("Meridalune Ver1.00 started\n"), std::string::npos) << trace;
    // Every path in them uses '/'; the packs the sample game does not ship
    // (movies 1 to 5, commentary, extras) are noted, not reported as errors.
    EXPECT_EQ(trace.find('\\'), std::string::npos) << trace;
    EXPECT_NE(trace.find("OpenPatchFile[ Commentary.GPK ]\n...not present.\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("error"), std::string::npos) << trace;
    // The program may run on every processor the test may run on.
    EXPECT_EQ(AllowedProcessors(std::to_string(first)), AllowedProcessors("self"));

    int second = GameFolder::Wait(g.Start("second.txt"));
    EXPECT_EQ(second, 1);
    std::string secondErr = g.Stderr("second.txt");
    EXPECT_NE(secondErr.find("another instance"), std::string::npos) << secondErr;
    EXPECT_FALSE(fs::exists(g.Root() / "Config.DAT"));  // the second wrote nothing
    kill(first, SIGTERM);
    int code = GameFolder::Wait(first);
    std::string err = g.Stderr();
    EXPECT_EQ(code, 0) << err;
    ExpectCleanEnd(g, err);
}

TEST(Program, StartUpFailureStopsItsThreadsAndSaysWhy) {
    GameFolder g(launch::Packs::None);  // the graphics settings cannot be read
    g.WriteInput("wait 5000\nclose\n");
    int code = GameFolder::Wait(g.Start());
    std::string err = g.Stderr();
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("meridalune: cannot start the engine"), std::string::npos) << err;
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(g.Root() / "Config.DAT"));
}

TEST(Program, ABrokenInputScriptIsAStartUpFailure) {
    GameFolder g;
    g.WriteInput("wait 100\nfly away\n");
    int code = GameFolder::Wait(g.Start());
    std::string err = g.Stderr();
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
}

}  // namespace

namespace {

// A damaged or incomplete game names the file at fault in one line on stderr.
TEST(Program, ADamagedGameNamesTheFileAtFault) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& packs)> damage;
        std::string said;
    } cases[] = {
        // Without its engine settings file the game is in Japanese, as the
        // engine takes it.
        {"no settings pack", [](const fs::path& p) { fs::remove(p / "Ini.GPK"); },
         "サウンド設定ファイル「Ini/DX8Sound.ini」がないか、壊れているか、1024バイトを超えています。"},
        {"a damaged settings pack", [](const fs::path& p) { std::ofstream(p / "Ini.GPK", std::ios::trunc) << "junk"; },
         "/Packs/Ini.GPK is damaged and cannot be opened"},
        {"a cut system pack",
         [](const fs::path& p) { fs::resize_file(p / "System.GPK", fs::file_size(p / "System.GPK") / 2); },
         "/Packs/System.GPK is damaged and cannot be opened"},
        {"no pack folder", [](const fs::path& p) { fs::remove_all(p); }, "does not exist"},
    };
    // One game of its own, damaged afresh for each case.
    GameFolder g(launch::Packs::Copied);
    g.KeepPacks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.RestorePacks();
        c.damage(g.Root() / "Packs");
        g.WriteInput("wait 200\nquit\n");
        GameFolder::Wait(g.Start());
        const std::string err = g.Stderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // A pack folder spelled in another letter case is found like the packs in it.
    fs::remove_all(g.Root() / "Packs");
    fs::copy(g.Root() / "pristine", g.Root() / "packs");
    g.WriteInput("wait 200\nquit\n");
    EXPECT_EQ(GameFolder::Wait(g.Start()), 0);
    EXPECT_EQ(g.Stderr(), "");
}

// The pack written again with its index scrambled by another key than the
// program's: the program cannot read its index.
void IndexWithAnotherKey(const fs::path& pack) {
    const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    std::vector<uint8_t> other = key;
    other[0] ^= 0x5A;
    const fs::path files = pack.parent_path().parent_path() / "pack-files";
    std::string error;
    ASSERT_TRUE(packbuilder::ExtractPack(pack.string(), files.string(), key, &error)) << error;
    fs::remove(pack);
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(files.string(), pack.string(), {}, other, &error)) << error;
    fs::remove_all(files);
}

// A damaged system pack takes the title's and the quit question's pictures
// away. The quit question cannot be asked, so a close request (the window's
// button, Ctrl+Q) ends the program as a confirmed quit does: the user settings
// and the flag file are written and the exit code is 0. (A close request comes
// to nothing during the logo; it is repeated until the program has ended.)
TEST(Program, WithoutTheQuitQuestionsPictureACloseRequestEndsTheProgram) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& pack)> damage;
        const char* request;
    } cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }, "close\n"},
        {"indexed with another key", &IndexWithAnotherKey, "key q ctrl\n"},
        {"random bytes",
         [](const fs::path& p) {
             std::mt19937 random(27);
             std::string bytes(fs::file_size(p), '\0');
             for (char& c : bytes) c = char(random());
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         },
         "close\n"},
    };
    GameFolder g(launch::Packs::Copied);
    g.KeepPacks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.RestorePacks();
        c.damage(g.Root() / "Packs" / "System.GPK");
        fs::remove(g.Root() / "Config.DAT");
        fs::remove_all(g.Root() / "Save");
        const int code =
            g.SendUntilExit(g.Start("stderr.txt", {g.LiveInput()}), c.request, std::chrono::milliseconds(500));
        const std::string err = g.Stderr();
        EXPECT_EQ(code, 0) << err;
        std::u16string settings;
        EXPECT_EQ(Config::DecodeFile(ReadAll(g.Root() / "Config.DAT"), &settings), ConfigFileRead::Ok);
        EXPECT_NE(settings.find(u"[BgmVolume]"), std::u16string::npos) << "the settings were saved";
        EXPECT_TRUE(fs::exists(g.Root() / "Save" / "Flag.dat")) << "the flag file was written";
        EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
    }
}

// A file damaged again before a later start is kept beside the copy kept the
// time before: the user settings, the registry values and the flag file. Each
// is named once a run with the name it was kept as, and every kept copy holds
// the bytes it had. Once every kept name is taken, a file damaged again cannot
// be set aside: it is left as it is, named once, and the run (its end writes
// the settings, the values and the flag file) writes over none of them.
TEST(Program, FilesDamagedAgainAreKeptBesideTheFirstCopies) {
    GameFolder g;
    const fs::path key = g.Root() / "home/meridalune/registry/current_user/software/tessaly/meridalune/install";
    fs::create_directories(key);
    fs::create_directories(g.Root() / "Save");
    const std::string full = " is damaged and cannot be set aside (100 copies are kept already); ";
    struct File {
        fs::path path;
        std::string damaged;  // with the run's number after it
        std::function<std::string(const std::string& suffix)> said;
        std::string left;  // when it cannot be set aside
    } files[] = {
        {g.Root() / "Config.DAT", "DFLT not a stream, run ",
         [&](const std::string& suffix) {
             const std::string file = (g.Root() / "Config.DAT").string();
             return "The user settings file " + file + " is damaged; it was kept as " + file + suffix +
                    " and the default settings are used\n";
         },
         "The user settings file " + (g.Root() / "Config.DAT").string() + full +
             "it is left as it is, the default settings are used and the settings of this run are not saved\n"},
        {key / ".values", "MLRG not values, run ",
         [&](const std::string& suffix) {
             const std::string file = (key / ".values").string();
             return "The registry file " + file + " is damaged; it was kept as " + file + suffix +
                    " and the default values are used.\n";
         },
         "The registry file " + (key / ".values").string() + full +
             "the default values are used and it is not written.\n"},
        {g.Root() / "Save" / "Flag.dat", "not flags, run ",
         [](const std::string& suffix) {
             return "The flag file /Save/Flag.dat is damaged; it was set aside as /Save/Flag.dat" + suffix + ".\n";
         },
         "The flag file /Save/Flag.dat" + full + "it is left as it is and the flags of this run are not saved.\n"},
    };
    auto Count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 3)
            for (const File& f : files)
                for (int n = 3; n <= 100; ++n) std::ofstream(f.path.string() + ".damaged-" + std::to_string(n)) << n;
        for (const File& f : files) std::ofstream(f.path, std::ios::binary) << f.damaged << run;
        g.WriteInput("wait 200\nquit\n");
        EXPECT_EQ(GameFolder::Wait(g.Start()), 0);
        const std::string err = g.Stderr();
        for (const File& f : files) {
            const std::string line = "meridalune: " + (run == 3 ? f.left : f.said(run == 1 ? ".damaged" : ".damaged-2"));
            EXPECT_EQ(Count(err, line), 1u) << line << "\n" << err;
        }
        if (run == 3) {
            for (const File& f : files) EXPECT_EQ(ReadAll(f.path), f.damaged + "3") << f.path;
            EXPECT_EQ(Count(err, "Flag.dat"), 1u) << err;
        }
    }
    for (const File& f : files) {
        SCOPED_TRACE(f.path);
        EXPECT_EQ(ReadAll(f.path.string() + ".damaged"), f.damaged + "1");
        EXPECT_EQ(ReadAll(f.path.string() + ".damaged-2"), f.damaged + "2");
        EXPECT_EQ(ReadAll(f.path.string() + ".damaged-100"), "100");
    }
}

// User settings that cannot be used are named at start and kept aside; a
// setting the full file cannot take is named once; temporary files that cut
// saves left (of the settings and of the registry store) are swept. Nothing of
// the player's is written over: the run saves its own settings beside them.
TEST(Program, UserSettingsProblemsAreNamedAndNothingIsLost) {
    GameFolder g;
    const fs::path settings = g.Root() / "Config.DAT", kept = g.Root() / "Config.DAT.damaged";
    const fs::path key = g.Root() / "home/meridalune/registry/current_user/software/tessaly/meridalune";
    const std::string oversized(70000, ' ');
    const std::string full = "[X]=\"1\"\n" + std::string(65536 - 8 - 10, ' ');
    std::string random(2000, ' ');
    uint32_t x = 77;
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
    const size_t randomLine = 1 + size_t(std::count(random.begin(), random.begin() + long(FindNonTextAnsi(random)), '\n'));
    const std::string bgm = "[BgmVolume]=\"2\"\r\n", se = "[SeVolume]=\"1\"\r\n", volumes = bgm + se;
    // The saved file holds each of the settings (set aside: nothing).
    auto holds = [&](std::vector<std::string> wanted) -> std::function<void()> {
        return [&, wanted] {
            EXPECT_FALSE(fs::exists(kept));
            std::u16string text;
            ASSERT_EQ(Config::DecodeFile(ReadAll(settings), &text), ConfigFileRead::Ok);
            for (const std::string& setting : wanted)
                EXPECT_NE(WideToUtf8(text).find(setting), std::string::npos) << setting << "\n" << WideToUtf8(text);
        };
    };
    const auto volumesKept = holds({"[BgmVolume]=\"2\"", "[SeVolume]=\"1\""});
    // Settings that start-up sets itself (Format, WindowWidth, ...) before or
    // among the player's, on one line or on lines ended by CR alone.
    const std::string oneLine =
        "< Config.dat >\r\n[Format]=\"22\"[VoiceVolume]=\"3\"[BgmVolume]=\"7\"[SeVolume]=\"2\"\r\n";
    const std::vector<std::string> byHand = {
        "[Format]=\"22\"",     "[WindowWidth]=\"640\"", "[VoiceVolume]=\"3\"", "[WindowHeight]=\"480\"",
        "[BgmVolume]=\"7\"",   "[DisplayType]=\"0\"",   "[SeVolume]=\"2\"",    "[TypeMiniNote]=\"0\"",
        "[TextView]=\"0\"",    "[MenVoice]=\"0\"",      "[Mute]=\"1\"",        "[Skip]=\"1\"",
        "[Wheel]=\"0\"",       "[AutoDraw]=\"0\"",      "[SuperSkip]=\"1\"",   "[AutoMode]=\"1\"",
        "[UseAgate]=\"0\"",    "[Mine]=\"kept\"",       "[WindowMode]=\"1\"",  "[Other]=\"also kept\""};
    std::string crOnly = "< Config.dat >\r";
    for (const std::string& setting : byHand) crOnly += setting + "\r";
    // A compressed file (as the program writes one) whose text holds NULs:
    // the settings after them are read as well.
    const std::string withNuls = Config::EncodeFile(Utf8ToWide("< Config.dat >\n" + bgm + std::string(3, '\0') + se +
                                                               "[Mine]=\"kept\"\n" + std::string(1, '\0')));
    // A plain file of settings text at the limit itself, after a UTF-8 mark.
    const std::string marked = "\xEF\xBB\xBF" + volumes + std::string(kMaxConfigTextBytes - volumes.size(), ' ');
    std::vector<std::string> playersOwn;  // all but what start-up sets itself
    for (const std::string& setting : byHand)
        if (setting.find("Window") == std::string::npos && setting.find("Format") == std::string::npos &&
            setting.find("DisplayType") == std::string::npos && setting.find("TypeMiniNote") == std::string::npos)
            playersOwn.push_back(setting);
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string said;  // empty: nothing is said
        std::function<void()> check;  // what was there is still there
    } cases[] = {
        {"a folder",
         [&] {
             fs::create_directory(settings);
             std::ofstream(settings / "mine") << "mine";
         },
         "cannot be read (Is a directory); it was kept as " + kept.string(),
         [&] { EXPECT_EQ(ReadAll(kept / "mine"), "mine"); }},
        {"too large", [&] { std::ofstream(settings) << oversized; },
         "holds more than 65536 bytes of settings; it was kept as " + kept.string(),
         [&] { EXPECT_EQ(ReadAll(kept), oversized); }},
        {"full", [&] { std::ofstream(settings) << full; },
         "The user settings file " + settings.string() + " is full (65536 bytes); the setting ",
         [&] {
             EXPECT_FALSE(fs::exists(kept));
             std::u16string text;
             ASSERT_EQ(Config::DecodeFile(ReadAll(settings), &text), ConfigFileRead::Ok);
             EXPECT_EQ(text.rfind(u"[X]=\"1\"\n", 0), 0u);  // what the file held is all saved
         }},
        {"temporary files left",
         [&] {
             std::ofstream(g.Root() / "Config.DAT.tmp-Ab12Cd") << "cut";
             fs::create_directories(key);
             std::ofstream(key / ".values.tmp-Zz99Yy") << "cut";
         },
         "1 temporary files left by an interrupted save of the user settings " + settings.string() + " were removed",
         [&] {
             EXPECT_FALSE(fs::exists(g.Root() / "Config.DAT.tmp-Ab12Cd"));
             EXPECT_FALSE(fs::exists(key / ".values.tmp-Zz99Yy"));
             EXPECT_TRUE(fs::exists(key));
         }},
        {"random bytes", [&] { std::ofstream(settings, std::ios::binary) << random; },
         "is not settings text (line " + std::to_string(randomLine) + " is not text); it was kept as " + kept.string(),
         [&] { EXPECT_EQ(ReadAll(kept), random); }},
        {"NUL bytes", [&] { std::ofstream(settings, std::ios::binary) << std::string(200, '\0'); },
         "is not settings text (line 1 is not text); it was kept as " + kept.string(),
         [&] { EXPECT_EQ(ReadAll(kept), std::string(200, '\0')); }},
        // Files written by hand or by another tool, with other bytes beside
        // their setting lines: read as they are, named nowhere, and the
        // player's volumes are kept.
        {"a Ctrl-Z at the end", [&] { std::ofstream(settings, std::ios::binary) << volumes + "\x1A"; }, "", volumesKept},
        {"a form feed in a comment and a vertical tab",
         [&] { std::ofstream(settings, std::ios::binary) << "; mine\f\r\n" + bgm + "\v" + se; }, "", volumesKept},
        {"a NUL between the settings",
         [&] { std::ofstream(settings, std::ios::binary) << bgm + std::string(1, '\0') + se; }, "", volumesKept},
        {"a UTF-8 mark", [&] { std::ofstream(settings, std::ios::binary) << "\xEF\xBB\xBF" + volumes; }, "", volumesKept},
        {"a UTF-8 mark before settings text at the limit", [&] { std::ofstream(settings, std::ios::binary) << marked; },
         "The user settings file " + settings.string() + " is full (65536 bytes); the setting ", volumesKept},
        {"compressed, with NULs in the text", [&] { std::ofstream(settings, std::ios::binary) << withNuls; }, "",
         holds({"[BgmVolume]=\"2\"", "[SeVolume]=\"1\"", "[Mine]=\"kept\""})},
        // A last setting that no quote closes ends at the end of its line or
        // of the file, and keeps its value: the settings start-up adds after
        // it change nothing of it.
        {"the last quote missing at the end of the file",
         [&] { std::ofstream(settings, std::ios::binary) << bgm + "[SeVolume]=\"2"; }, "",
         holds({"[BgmVolume]=\"2\"", "[SeVolume]=\"2\""})},
        {"the last quote missing before the last line end",
         [&] { std::ofstream(settings, std::ios::binary) << bgm + "[SeVolume]=\"2\r\n"; }, "",
         holds({"[BgmVolume]=\"2\"", "[SeVolume]=\"2\""})},
        // A value that no quote closes also ends where another setting begins
        // on its line, and before a Ctrl-Z that ends the file.
        {"a quote missing before another setting on its line",
         [&] { std::ofstream(settings, std::ios::binary) << "[BgmVolume]=\"7 [Mine]=\"kept\"\r\n" + se; }, "",
         holds({"[BgmVolume]=\"7\"", "[Mine]=\"kept\"", "[SeVolume]=\"1\""})},
        {"the last quote missing before a Ctrl-Z at the end of the file",
         [&] { std::ofstream(settings, std::ios::binary) << bgm + "[SeVolume]=\"2\x1A"; }, "",
         holds({"[BgmVolume]=\"2\"", "[SeVolume]=\"2\""})},
        // Hand-made files whose settings share a line or end in CR alone: the
        // settings start-up sets change, and only they.
        {"settings on one line", [&] { std::ofstream(settings, std::ios::binary) << oneLine; }, "",
         holds({"[VoiceVolume]=\"3\"", "[BgmVolume]=\"7\"", "[SeVolume]=\"2\""})},
        {"lines ended by CR alone", [&] { std::ofstream(settings, std::ios::binary) << crOnly; }, "", holds(playersOwn)},
        {"registry values damaged",
         [&] {
             fs::create_directories(key / "install");
             std::ofstream(key / "install" / ".values", std::ios::binary) << "MLRG garbage";
         },
         "The registry file " + (key / "install" / ".values").string() + " is damaged; it was kept as " +
             (key / "install" / ".values.damaged").string() + " and the default values are used.",
         [&] {
             EXPECT_EQ(ReadAll(key / "install" / ".values.damaged"), "MLRG garbage");
             fs::remove_all(key / "install");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(settings);
        fs::remove_all(kept);
        c.damage();
        g.WriteInput("wait 200\nquit\n");
        EXPECT_EQ(GameFolder::Wait(g.Start()), 0);
        const std::string err = g.Stderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.said.empty() ? 0 : 1) << "one line, once\n" << err;
        c.check();
        // The run's own settings were saved.
        EXPECT_EQ(ReadAll(settings).substr(0, 4), "DFLT");
    }
}

}  // namespace
