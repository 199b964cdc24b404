// A save killed at every step of every file it replaces: a new slot, an
// overwritten slot and the flag file on its own. A child process saves and is
// killed at step k; the next start (this process) must load every slot saved
// before, and the slot being saved either loads with the caption of what it
// holds or is not shown at all.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "tests/film/savedata/SaveTestSupport.h"

using namespace FILM;
using namespace FILM::test;
namespace fs = std::filesystem;

namespace {

int g_killAt = -1;
int g_steps = 0;

bool KillAtStep(AtomicFileStep, const std::string&) {
    if (g_steps++ == g_killAt) ::raise(SIGKILL);
    return true;
}

// One start of the program over the save folder, with its flag file read.
struct GameStart : Start {
    GameStart() : Start(Names(u"/Save/slot%02d.dat", u"SAVE%02d", u"/Save/Flag.dat")) { saves.LoadFlags(); }
    // A play whose scene number tells it apart.
    void Play(int scene) {
        engine.backLog.Clear();
        FakeEngine::Set(engine.game.Get(), u"SCENE", scene);
        engine.backLog.AddRoutePoint(u"s01_001", u"SP101", engine.game.Get());
        engine.backLog.AddScriptChange(u"s01_002", 1.0f, engine.game.Get());
    }
    bool Save(int slot, int scene) {
        Play(scene);
        // English captions: the last two characters are the chapter.
        const std::u16string chapter = Utf8ToWide(std::to_string(scene));
        return saves.SaveGame(slot, u"12/24/2026", chapter.c_str(), u"") == 1;
    }
    // The scene a slot shows in its caption, -1 when the slot is not shown.
    int ShownScene(int slot) {
        char16_t chapter[8];
        if (saves.GetSaveInfo(slot, nullptr, 0, chapter, 8, nullptr, 0) != 1) return -1;
        return std::atoi(WideToUtf8(chapter).c_str());
    }
    // The scene a slot loads, -1 when it does not load.
    int LoadedScene(int slot) {
        if (saves.LoadGame(slot) != 1) return -1;
        return FakeEngine::Get(engine.game.Get(), u"SCENE");
    }
};

class SaveCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ml_crash_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        SetModuleDirectory(Utf8ToWide(root.string()));
        previousBoxes = SetMessageBoxSink(&boxes);
    }
    void TearDown() override {
        SetMessageBoxSink(previousBoxes);
        fs::remove_all(root);
    }

    // The saves of earlier plays: slots 1 and 2 with scenes 11 and 12, and a
    // system flag that only the flag file keeps.
    void EarlierPlays() {
        fs::remove_all(root / "Save");
        fs::create_directories(root / "Save");
        GameStart start;
        ASSERT_TRUE(start.Save(1, 11));
        ASSERT_TRUE(start.Save(2, 12));
        FakeEngine::Set(start.engine.system.Get(), u"EndClear", 1);
        ASSERT_EQ(start.saves.SaveFlags(), 1);
    }

    // Runs the action in a child killed at step k. True when it was killed,
    // false when it finished all its steps.
    bool RunKilledAt(int k, const std::function<void(GameStart&)>& action) {
        ::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            GameStart start;
            g_killAt = k;
            g_steps = 0;
            SetAtomicFileStepHook(&KillAtStep);
            action(start);
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            return true;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return false;
    }

    // Kills the action at every step in turn; after each, a new start must find
    // the earlier slots whole and the slot being saved whole or absent.
    // Returns the number of steps.
    int KillAtEveryStep(const std::function<void(GameStart&)>& action, int savedSlot, int oldScene, int newScene,
                        int oldEndClear, int newEndClear) {
        for (int k = 0;; ++k) {
            SCOPED_TRACE("killed before step " + std::to_string(k));
            EarlierPlays();
            const bool killed = RunKilledAt(k, action);

            GameStart next;
            for (int slot : {1, 2}) {
                if (slot == savedSlot) continue;
                EXPECT_EQ(next.ShownScene(slot), 10 + slot);
                EXPECT_EQ(next.LoadedScene(slot), 10 + slot);
            }
            if (savedSlot >= 0) {
                const int shown = next.ShownScene(savedSlot);
                if (shown == -1) {
                    EXPECT_EQ(oldScene, -1) << "a slot saved before is gone";
                } else {
                    EXPECT_TRUE(shown == oldScene || shown == newScene) << shown;
                    // What the caption says is what the slot holds.
                    EXPECT_EQ(next.LoadedScene(savedSlot), shown);
                }
                if (!killed) {
                    EXPECT_EQ(shown, newScene);
                }
            }
            const int endClear = FakeEngine::Get(next.engine.system.Get(), u"EndClear");
            EXPECT_TRUE(endClear == oldEndClear || endClear == newEndClear) << endClear;
            if (!killed) {
                EXPECT_EQ(endClear, newEndClear);
            }
            // Nothing half-written is left once the next start has run.
            for (const auto& e : fs::directory_iterator(root / "Save"))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
            if (!killed || ::testing::Test::HasFailure()) return k;
        }
    }

    fs::path root;
    QuietBoxes boxes;
    IMessageBoxSink* previousBoxes = nullptr;
};

TEST_F(SaveCrashTest, ANewSlotKilledAtAnyStep) {
    const int steps = KillAtEveryStep([](GameStart& s) { s.Save(3, 13); }, 3, -1, 13, 1, 1);
    // The slot file, the previous flag file and the flag file: six steps each.
    EXPECT_EQ(steps, 18);
}

TEST_F(SaveCrashTest, AnOverwriteKilledAtAnyStep) {
    const int steps = KillAtEveryStep([](GameStart& s) { s.Save(2, 22); }, 2, 12, 22, 1, 1);
    EXPECT_EQ(steps, 18);
}

TEST_F(SaveCrashTest, TheFlagFileKilledAtAnyStep) {
    const int steps = KillAtEveryStep(
        [](GameStart& s) {
            FakeEngine::Set(s.engine.system.Get(), u"EndClear", 2);
            s.saves.SaveFlags();
        },
        -1, -1, -1, 1, 2);
    EXPECT_EQ(steps, 12);
}

}  // namespace
