// A player's evening with the sample game, on the real program: two runs in
// one game folder, every step waiting until the screen (or the sound, or a
// file) shows what a player would see, hear or keep.
//
// First run: the logo fills the picture area, the title comes with its music,
// skipping is switched on in the settings, a new game shows its text, a choice
// is answered, the menu bar opens, the game is saved, and the quit question
// ends the program. Second run: the settings are as they were left, the saved
// game loads at the same scene, the back log shows what was said, the route map
// restarts the game from a point reached, a super skip runs to an ending with
// its feeling gauge and save offer, the title shows the ending, the gallery
// replays an unlocked scene, and the exit question ends the program.
//
// And a player whose game folder holds damaged files: each file the program
// cannot use is named once, with its path and what is wrong, on the error
// output and in the error log, and nothing of the player's is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "resources/CipherCode.h"
#include "tests/frame/app/playthrough/Player.h"
#include "tools/packbuilder/FolderPack.h"
#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "tests/tools/samplegame/SampleGameFolder.h"
#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/IniFiles.h"
#include "tools/samplegame/ScriptLines.h"
#include "tools/samplegame/StoryData.h"

using namespace play;

namespace {

// Places on the 800 x 600 window (the picture area starts at row 75).
struct Button {
    int x, y;
};
constexpr int kTitleRow = 447, kClearedTitleRow = 499;
constexpr int kTitleX[5] = {170, 288, 405, 523, 640};  // new game, load, gallery, settings, exit
constexpr Button kSkipAll{119, 346}, kSuperSkipOn{509, 346};
constexpr Button kLeftChoice{200, 300};
constexpr Button kBarSave{505, 39};  // the menu bar lies across the top of the window
constexpr Button kFirstRow{400, 186};
constexpr Button kYes{313, 428};
constexpr Button kGoOn{486, 366};
constexpr Button kFirstStoryPoint{40, 336};
constexpr Button kLastThumbnail{663, 440};
constexpr Button kFourthVersion{650, 430};

// A screen fading to or from white is bright all over; nothing on it counts.
bool Steady(const probe::Frame& f) { return BrightPixels(f, 0, 75, 800, 450, 200) < 800 * 450 / 5; }

// Rows of a place that hold some bright pixels: text covers many rows, a
// frame line only one or two.
int InkRows(const probe::Frame& f, int x, int y, int w, int h) {
    int rows = 0;
    for (int j = y; j < y + h; ++j) rows += BrightPixels(f, x, j, w, 1, 180) >= 3;
    return rows;
}

// Text: bright pixels over several rows of a place, but not a place that is
// bright all over.
bool ShowsText(const probe::Frame& f, int x, int y, int w, int h, int pixels = 40) {
    const int bright = BrightPixels(f, x, y, w, h, 180);
    return bright >= pixels && bright < w * h / 2 && Steady(f) && InkRows(f, x, y, w, h) >= 6;
}

// Every menu screen has a light rule under its header band, right across.
bool MenuScreen(const probe::Frame& f) {
    return Steady(f) && Mean(f, 0, 123, 800, 2).Brightness() > 70 && Mean(f, 0, 117, 800, 3).Brightness() < 50;
}

// The title: the name of the game, and the labels of the five buttons in the
// row the version of the screen puts them in.
bool TitleAt(const probe::Frame& f, int row) {
    static const int kLeft[5] = {112, 230, 348, 465, 582};
    if (!ShowsText(f, 220, 195, 360, 65, 1500)) return false;
    for (int x : kLeft)
        if (BrightPixels(f, x + 10, row - 10, 96, 22, 130) < 25) return false;
    return true;
}
bool Title(const probe::Frame& f) { return TitleAt(f, kTitleRow); }
bool ClearedTitle(const probe::Frame& f) { return TitleAt(f, kClearedTitleRow); }

// A scene of the story: a picture, and the message window's text below it.
bool InGame(const probe::Frame& f) {
    const int picture = Mean(f, 0, 75, 800, 380).Brightness();
    return picture > 15 && picture < 140 && Steady(f) && !MenuScreen(f);
}
bool SceneWithText(const probe::Frame& f) { return InGame(f) && ShowsText(f, 0, 470, 800, 55, 150); }

// The two answers of a choice, written across the water (the one under the
// pointer in orange).
bool ChoiceShown(const probe::Frame& f) {
    const int picture = Mean(f, 0, 75, 800, 380).Brightness();
    auto answer = [&](int x) {
        const int written = BrightPixels(f, x, 281, 340, 37, 180) + OrangePixels(f, x, 281, 340, 37);
        return written > 80 && written < 340 * 37 / 2;
    };
    return Steady(f) && picture > 15 && picture < 140 && answer(40) && answer(420) && !ShowsText(f, 40, 240, 720, 35, 20);
}

// Screens by their headings and the elements only they have.
bool Heading(const probe::Frame& f) { return MenuScreen(f) && ShowsText(f, 300, 83, 200, 38, 100); }
bool LoadButtonOfRouteMap(const probe::Frame& f) { return ShowsText(f, 40, 135, 130, 25); }
bool SaveScreen(const probe::Frame& f) { return Heading(f) && !LoadButtonOfRouteMap(f) && ShowsText(f, 410, 135, 382, 25); }
bool LoadScreen(const probe::Frame& f) { return Heading(f) && LoadButtonOfRouteMap(f); }
bool FirstRowHasACaption(const probe::Frame& f) {
    return (SaveScreen(f) || LoadScreen(f)) && ShowsText(f, 2, 175, 250, 24);
}
bool SettingsInForce(const probe::Frame& f) {
    return Mean(f, kSkipAll.x - 70, kSkipAll.y - 12, 140, 24).Amber() &&
           Mean(f, kSuperSkipOn.x - 70, kSuperSkipOn.y - 12, 140, 24).Amber();
}
// The settings and the gallery: a heading and a row of tabs on the left.
bool ScreenWithTabs(const probe::Frame& f) { return Heading(f) && ShowsText(f, 30, 135, 150, 25); }
bool QuitQuestion(const probe::Frame& f) {
    return ShowsText(f, 250, 265, 300, 40, 200) && ShowsText(f, 240, 415, 140, 28) && ShowsText(f, 415, 415, 140, 28);
}
bool MenuBar(const probe::Frame& f) { return ShowsText(f, 475, 26, 317, 27, 80); }
bool BackLogRows(const probe::Frame& f) { return Heading(f) && ShowsText(f, 60, 140, 680, 280, 800); }
bool RouteMapWithFirstPointReached(const probe::Frame& f) {
    return MenuScreen(f) && ShowsText(f, 30, 82, 150, 30) &&
           Mean(f, kFirstStoryPoint.x - 12, kFirstStoryPoint.y - 12, 24, 24).Brightness() > 120;
}
bool FeelingGaugeAndSaveOffer(const probe::Frame& f) {
    return ShowsText(f, 100, 135, 600, 40, 200) && ShowsText(f, 240, 352, 150, 28) && ShowsText(f, 415, 352, 150, 28);
}
// The title after an ending: the ending's caption across the top.
bool EndingCaption(const probe::Frame& f) { return ShowsText(f, 100, 89, 600, 46, 300); }
bool LastThumbnailUnlocked(const probe::Frame& f) { return Mean(f, 590, 400, 146, 80).Brightness() > 35; }
// The versions popup: its framed panel over the gallery, the question beside
// the scene's label and the four versions.
bool VersionQuestion(const probe::Frame& f) {
    if (Mean(f, 60, 175, 680, 2).Brightness() < 140 || !ShowsText(f, 320, 265, 420, 40, 200)) return false;
    for (int x : {78, 245, 411, 578})
        if (!ShowsText(f, x, 418, 140, 24, 60)) return false;
    return true;
}

// The logo movie, in a kept frame at its smaller size: the name of the game
// written across the middle, the picture lit corner to corner.
bool KeptLogo(const probe::Frame& f) {
    const int s = int(f.scale), w = 400 / s, h = 100 / s;
    const int written = BrightPixels(f, 200 / s, 250 / s, w, h, 180);
    return written >= 50 && written < w * h / 2 && Mean(f, 0, 75 / s, 80 / s, 60 / s).Brightness() > 20 &&
           Mean(f, 720 / s, 455 / s, 80 / s, 60 / s).Brightness() > 20;
}

// The answers just after one is taken, in a kept frame: the one on the left
// lit orange, nothing of the one on the right still bright.
bool KeptAnswerFlash(const probe::Frame& f) {
    const int s = int(f.scale);
    int orange = 0;
    for (int j = 281 / s; j < (281 + 37) / s; ++j)
        for (int i = 40 / s; i < 380 / s; ++i) {
            const uint32_t p = f.At(i, j);
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            orange += r >= 120 && r - g >= 30 && r - b >= 60;
        }
    return orange >= 40 && BrightPixels(f, 420 / s, 281 / s, 340 / s, 37 / s, 150) == 0;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- A damaged game ----------------------------------------------------------

const std::vector<uint8_t>& PackKey() {
    static const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    return key;
}

// Patch 0 of the pack `base` ("<base>.GPK.000"), made by the pack builder, holds
// these files in place of the pack's own (or beside them).
void WritePatch(const std::filesystem::path& packs, const std::string& base,
                const std::vector<std::pair<std::string, std::string>>& files,
                const packbuilder::BuildOptions& options = {}) {
    const std::filesystem::path source = packs.parent_path() / ("patch-" + base);
    std::filesystem::remove_all(source);
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories((source / name).parent_path());
        std::ofstream(source / name, std::ios::binary) << bytes;
    }
    std::string error;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(source.string(), (packs / (base + ".GPK.000")).string(), options,
                                                 PackKey(), &error))
        << error;
    std::filesystem::remove_all(source);
}

// Gives the first entry of a pack's index a part number no pack has, as a
// damaged index would: the program refuses that entry alone.
void DamageFirstIndexEntry(const std::filesystem::path& pack) {
    std::string file = Read(pack);
    constexpr size_t kRecord = FileHeaderRecord::kSize;
    ASSERT_GE(file.size(), 2 * kRecord);
    FileHeaderRecord record;
    ASSERT_TRUE(FileHeaderRecord::TryParse(reinterpret_cast<const uint8_t*>(&file[file.size() - 2 * kRecord]), &record));
    const size_t blobAt = file.size() - 2 * kRecord - record.value;
    std::vector<uint8_t> index = PACKFILE::UnpackIndexBlob(
        std::vector<uint8_t>(file.begin() + long(blobAt), file.end() - long(2 * kRecord)), PackKey().data(), PackKey().size());
    std::vector<PACKFILE::IndexEntry> entries;
    PACKFILE::IndexEntry e;
    for (size_t pos = 0; PACKFILE::DecodeIndexEntry(index.data(), index.size(), pos, &e) == PACKFILE::EntryRead::Entry;)
        entries.push_back(e);
    ASSERT_FALSE(entries.empty());
    entries[0].part = 16;
    const std::vector<uint8_t> blob =
        PACKFILE::PackIndexBlob(PACKFILE::EncodeIndexEntries(entries), PackKey().data(), PackKey().size());
    std::string out = file.substr(0, blobAt) + std::string(blob.begin(), blob.end());
    uint8_t bytes[kRecord];
    FileHeaderRecord{kFourCCPidx, uint32_t(blob.size())}.Serialize(bytes);
    out.append(reinterpret_cast<const char*>(bytes), kRecord);
    FileHeaderRecord::PackTrailer().Serialize(bytes);
    out.append(reinterpret_cast<const char*>(bytes), kRecord);
    std::ofstream(pack, std::ios::binary | std::ios::trunc) << out;
}

// A file of the sample game, as the program reads it.
std::string SampleFile(const std::u16string& path) {
    std::vector<uint8_t> bytes;
    sampletest::OpenSamplePacks();
    EXPECT_TRUE(sampletest::ReadGameFile(path, &bytes)) << WideToUtf8(path);
    return std::string(bytes.begin(), bytes.end());
}

// The movie with everything after the start of its data scrambled: its header
// is good, its frames are garbage.
std::string ScrambleMovieData(std::string movie) {
    static const char kData[16] = {'\x36', '\x26', '\xB2', '\x75', '\x8E', '\x66', '\xCF', '\x11',
                                   '\xA6', '\xD9', '\x00', '\xAA', '\x00', '\x62', '\xCE', '\x6C'};
    const size_t at = movie.find(std::string(kData, sizeof kData));
    EXPECT_NE(at, std::string::npos);
    uint32_t x = 12345;
    for (size_t i = at == std::string::npos ? movie.size() : at + 50; i < movie.size(); ++i) {
        x = x * 1103515245 + 12345;
        movie[i] = static_cast<char>(x >> 16);
    }
    return movie;
}

// The Ogg stream with one byte of its second page of sound changed: that page
// fails its check and is lost, the pages around it are good.
std::string DamageSecondSoundPage(std::string ogg) {
    int soundPages = 0;
    for (size_t at = ogg.find("OggS"); at != std::string::npos && at + 27 < ogg.size(); at = ogg.find("OggS", at + 4)) {
        uint64_t granule = 0;
        std::memcpy(&granule, &ogg[at + 6], 8);
        if (granule == 0 || ++soundPages < 2) continue;
        ogg[at + 40] = static_cast<char>(ogg[at + 40] ^ 0x5A);
        return ogg;
    }
    ADD_FAILURE() << "no second page of sound";
    return ogg;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The run's error log ("[LogCreate]" is on in the sample game), all of it, in
// UTF-8 (the log is in the system code page).
std::string ErrorLogs(const std::filesystem::path& root) {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(root))
        if (e.path().filename().string().rfind("Err", 0) == 0) all += Read(e.path());
    return WideToUtf8(AnsiToWide(all));
}

}  // namespace

TEST(Playthrough, APlayerGoesThroughEveryScreenAndComesBack) {
    GameFolder folder("evening");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root();
    std::vector<Colour> firstScene, savedScene;

    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        // The logo movie fills the picture area, corner to corner.
        // It shows its name for a second, so the wait looks at every frame
        // kept, however late it gets to them.
        run.KeepHistory();
        ASSERT_TRUE(run.WaitForKept("logo", KeptLogo)) << run.Stderr();
        uint64_t lostFrames = 0;
        run.TakeHistory(&lostFrames);
        run.Passed("logo");
        ASSERT_TRUE(run.WaitForSettled("title", Title));
        run.Passed("title");
        EXPECT_TRUE(run.WaitForSound("title music", 100, 20)) << "the title's music is not heard";

        // Skipping unread text and the super skip, switched on.
        ASSERT_TRUE(run.ClickUntil("settings", kTitleX[3], kTitleRow, ScreenWithTabs));
        ASSERT_TRUE(run.ClickUntil("skip all", kSkipAll.x, kSkipAll.y, [](const probe::Frame& f) {
            return Mean(f, kSkipAll.x - 70, kSkipAll.y - 12, 140, 24).Amber();
        }));
        ASSERT_TRUE(run.ClickUntil("super skip", kSuperSkipOn.x, kSuperSkipOn.y, SettingsInForce));
        run.Passed("settings");
        ASSERT_TRUE(run.ClickUntil("title again", 400, 300, Title, "right"));

        ASSERT_TRUE(run.ClickUntil("new game", kTitleX[0], kTitleRow, SceneWithText));
        run.Passed("first text");
        firstScene = Fingerprint(run.Frame());
        // Three scenes skipped to their ends, to the first scene that asks a
        // choice; it asks once its lines have been read.
        std::vector<Colour> scene = firstScene;
        for (int skip = 0; skip < 3; ++skip) {
            ASSERT_TRUE(run.KeyUntil("next scene", "k ctrl", [&](const probe::Frame& f) {
                return SceneWithText(f) && !Alike(Fingerprint(f), scene);
            }));
            scene = Fingerprint(run.Frame());
        }
        ASSERT_TRUE(run.WaitFor("choice", ChoiceShown));
        run.Passed("choice");
        const std::vector<Colour> choiceScene = Fingerprint(run.Frame());
        // The answer taken flashes while the other one fades away (watched in
        // the kept frames: the flash lasts a second).
        run.KeepHistory();
        ASSERT_TRUE(run.ClickUntilKept("answer", kLeftChoice.x, kLeftChoice.y, KeptAnswerFlash));
        run.TakeHistory(&lostFrames);
        run.Passed("answered");
        ASSERT_TRUE(run.WaitFor("the scene the answer leads to", [&](const probe::Frame& f) {
            return SceneWithText(f) && !Alike(Fingerprint(f), choiceScene);
        }));
        savedScene = Fingerprint(run.Frame());

        // The menu bar comes when the pointer is on it; its save button opens the save screen.
        run.Send("move 400 40\nwait 300\nmove 401 40\n");
        ASSERT_TRUE(run.WaitFor("menu bar", MenuBar));
        run.Passed("menu bar");
        ASSERT_TRUE(run.ClickUntil("save screen", kBarSave.x, kBarSave.y, SaveScreen));
        ASSERT_TRUE(run.ClickUntil("saved", kFirstRow.x, kFirstRow.y, FirstRowHasACaption));
        run.Passed("saved");
        EXPECT_TRUE(std::filesystem::exists(root / "Save" / "Slot00.dat"));

        // The game was waiting in the same scene.
        ASSERT_TRUE(run.ClickUntil("back to the game", 400, 300, [&](const probe::Frame& f) {
            return InGame(f) && Alike(Fingerprint(f), savedScene);
        }, "right"));
        ASSERT_TRUE(run.SendUntil("quit question", "close\n", QuitQuestion));
        run.Passed("quit question");
        run.Click(kYes.x, kYes.y);
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
    }
    // The settings were saved on the way out.
    EXPECT_EQ(Read(root / "Config.DAT").substr(0, 4), "DFLT");

    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
        ASSERT_TRUE(run.ClickUntil("settings kept", kTitleX[3], kTitleRow, SettingsInForce));
        run.Passed("settings kept");
        ASSERT_TRUE(run.ClickUntil("title", 400, 300, Title, "right"));

        ASSERT_TRUE(run.ClickUntil("load screen", kTitleX[1], kTitleRow, LoadScreen));
        ASSERT_TRUE(run.WaitForSettled("saved caption", FirstRowHasACaption));
        run.Passed("load screen");
        ASSERT_TRUE(run.ClickUntil("loaded", kFirstRow.x, kFirstRow.y, [&](const probe::Frame& f) {
            return Alike(Fingerprint(f), savedScene);
        }));
        run.Passed("loaded");

        ASSERT_TRUE(run.KeyUntil("back log", "b ctrl", BackLogRows));
        run.Passed("back log");
        ASSERT_TRUE(run.ClickUntil("back log closed", 400, 300, InGame, "right"));

        ASSERT_TRUE(run.KeyUntil("route map", "m ctrl", RouteMapWithFirstPointReached, 3));
        run.Passed("route map");
        ASSERT_TRUE(run.ClickUntil("restart at the first point", kFirstStoryPoint.x, kFirstStoryPoint.y,
                                   [&](const probe::Frame& f) { return Alike(Fingerprint(f), firstScene); }));
        run.Passed("restarted");

        // A super skip runs over the story and stops before an ending roll.
        ASSERT_TRUE(run.KeyUntil("super skip", "f ctrl", [&](const probe::Frame& f) {
            return !Alike(Fingerprint(f), firstScene);
        }));
        ASSERT_TRUE(run.WaitFor("feeling gauge", FeelingGaugeAndSaveOffer, 180));
        run.Passed("feeling gauge");
        ASSERT_TRUE(run.ClickUntil("ending title", kGoOn.x, kGoOn.y, ClearedTitle, "left", 3));
        EXPECT_TRUE(run.WaitFor("ending caption", EndingCaption));
        run.Passed("ending");

        ASSERT_TRUE(run.ClickUntil("gallery", kTitleX[2], kClearedTitleRow, ScreenWithTabs));
        ASSERT_TRUE(run.WaitFor("unlocked scene", LastThumbnailUnlocked));
        run.Passed("gallery");
        ASSERT_TRUE(run.ClickUntil("versions", kLastThumbnail.x, kLastThumbnail.y, VersionQuestion));
        run.Passed("versions");
        ASSERT_TRUE(run.ClickUntil("replay", kFourthVersion.x, kFourthVersion.y, SceneWithText));
        run.Passed("replay");

        // Back to the title, and out through the exit question.
        ASSERT_TRUE(run.KeyUntil("return question", "t ctrl", QuitQuestion));
        run.Click(kYes.x, kYes.y);
        ASSERT_TRUE(run.WaitForSettled("gallery again", ScreenWithTabs));
        ASSERT_TRUE(run.ClickUntil("cleared title", 400, 300, ClearedTitle, "right"));
        ASSERT_TRUE(run.ClickUntil("exit question", kTitleX[4], kClearedTitleRow, QuitQuestion));
        run.Passed("exit question");
        run.Click(kYes.x, kYes.y);
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
    }
    EXPECT_TRUE(std::filesystem::exists(root / "Save" / "Flag.dat"));
}

// One thing after another damaged in a player's game folder, as a new player
// would meet them: each file the program cannot use is named once a run, with
// its path and what is wrong, on the error output and in the error log; the
// player's settings are kept, and a save that cannot be written is told.
TEST(Playthrough, DamagedFilesAreNamedAndNothingIsLost) {
    GameFolder folder("damaged", launch::Packs::Copied);
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root(), packs = root / "Packs";
    std::string absurdMap(64, '\x01');
    const uint32_t dims[2] = {5000000, 7};
    std::memcpy(absurdMap.data(), dims, sizeof dims);
    auto lines = [](const std::string& err, const std::string& what) { return Count(err, "meridalune: " + what); };

    // Start-up: broken user settings, logo movie, title music and title click
    // map, and a pack index entry that cannot be used.
    const std::string damagedSettings = "DFLT these are not settings";
    std::ofstream(root / "Config.DAT", std::ios::binary) << damagedSettings;
    WritePatch(packs, "Movie00", {{"Logo.wmv", std::string(8000, '3')}});
    WritePatch(packs, "BGM", {{"title_loop.ogg", std::string(5000, 'Z')}});
    WritePatch(packs, "System", {{"Title/Title.cmap", absurdMap}, {"Title/Title_Wide.cmap", absurdMap},
                                 {"Title/Title_Wide_Full.cmap", absurdMap}, {"Title/Title_Wide_Note.cmap", absurdMap}});
    WritePatch(packs, "Ini", {{"Extra.ini", "[A]=\"1\"\r\n"}});
    DamageFirstIndexEntry(packs / "Ini.GPK.000");
    const std::string settingsFile = (root / "Config.DAT").string();
    const std::vector<std::string> startUp = {
        "The user settings file " + settingsFile + " is damaged; it was kept as " + settingsFile +
            ".damaged and the default settings are used",
        "The movie file Movie00/Logo.wmv cannot be played: it is not a movie or it is damaged.",
        "The sound file BGM/title_loop.ogg cannot be played: it is not a mono or stereo Ogg Vorbis sound, or it is "
        "damaged.",
        // Pack entries are named as the program asked for them, with their pack.
        "The click map System/Title/Title.cmap cannot be used: it is damaged (5000000 x 7 cells in 64 bytes).",
        "The pack " + (packs / "Ini.GPK.000").string() + " is damaged: 1 of its entries cannot be used and are left out, "
            "the first Extra.ini (part number above 15).",
    };
    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("start-up problems named", [&](const probe::Frame&) {
            const std::string err = run.Stderr();
            return std::all_of(startUp.begin(), startUp.end(), [&](const std::string& l) { return Count(err, l) > 0; });
        })) << run.Stderr();
        // The title is up, however often its pictures and map are asked for.
        ASSERT_TRUE(run.WaitForSettled("title", Title));
        run.Send("quit\n");
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
        const std::string err = run.Stderr(), log = ErrorLogs(root);
        for (const std::string& l : startUp) {
            EXPECT_EQ(Count(err, l), 1u) << l << "\n" << err;
            EXPECT_EQ(Count(log, l), 1u) << l << "\n" << log;
        }
        EXPECT_EQ(Count(err, "cannot be used: it is damaged"), 1u) << "one map, named once\n" << err;
    }
    // The damaged settings were kept; the run's own were saved beside them.
    EXPECT_EQ(Read(root / "Config.DAT.damaged"), damagedSettings);
    EXPECT_EQ(Read(root / "Config.DAT").substr(0, 4), "DFLT");
    for (const char* patch : {"Movie00", "BGM", "System", "Ini"}) std::filesystem::remove(packs / (std::string(patch) + ".GPK.000"));
    for (const auto& e : std::filesystem::directory_iterator(root))
        if (e.path().filename().string().rfind("Err", 0) == 0) std::filesystem::remove(e.path());

    // Files that open but are damaged inside: a title picture that is not a
    // PNG, a logo movie whose frames are garbage after a good header, title
    // music damaged after its first pages, and the sound settings in a patch
    // whose part file is missing (the pack's own are used). The logo ends
    // and the title comes with its music all the same (black, without its
    // picture).
    const std::string music = DamageSecondSoundPage(SampleFile(u"BGM/title_loop.ogg"));
    WritePatch(packs, "System", {{"Title/Title.png", "GIF89a this is no PNG"}});
    WritePatch(packs, "Movie00", {{"Logo.wmv", ScrambleMovieData(SampleFile(u"Movie00/Logo.wmv"))}});
    WritePatch(packs, "BGM", {{"title_loop.ogg", music}});
    packbuilder::BuildOptions inPartOne;
    inPartOne.partRules = {{"*", 1}};
    WritePatch(packs, "Ini", {{"DX8Sound.ini", SampleFile(u"Ini/DX8Sound.ini")}}, inPartOne);
    ASSERT_TRUE(std::filesystem::remove(packs / "Ini.GPK.0001"));
    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        const std::vector<std::string> named = {
            "The picture file System/Title/Title.png cannot be shown: it is not a PNG picture or it is damaged.",
            "The movie file Movie00/Logo.wmv is damaged: its frames cannot be decoded.",
            "The sound file BGM/title_loop.ogg is damaged: the parts that cannot be decoded are left out.",
            "The pack " + (packs / "Ini.GPK.000").string() +
                " is damaged: its entry DX8Sound.ini lies in the part file Ini.GPK.0001, which is missing.",
        };
        ASSERT_TRUE(run.WaitFor("the damaged files named", [&](const probe::Frame&) {
            const std::string err = run.Stderr();
            return std::all_of(named.begin(), named.end(), [&](const std::string& l) { return lines(err, l) > 0; });
        })) << run.Stderr();
        run.Send("quit\n");
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
        for (const std::string& l : named) EXPECT_EQ(lines(run.Stderr(), l), 1u) << l << "\n" << run.Stderr();
    }
    for (const char* patch : {"Movie00", "BGM", "System", "Ini"}) std::filesystem::remove(packs / (std::string(patch) + ".GPK.000"));

    // A garbled first script, and user settings that cannot be written: the
    // settings screen says so in a box when it closes, and the end of the run
    // says so again; what stands in the way is left as it is.
    // (The sample game is in English: its scripts are the English ones.)
    WritePatch(packs, "Script",
               {{"English/" + samplegame::FirstScript() + ".eng.tcs", std::string("\x89PNG\r\n\x1a\n no command here")}});
    // And an empty route settings file, which the route library tries again at each new game.
    WritePatch(packs, "Ini", {{"FeelingScript.ini", ""}});
    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
        std::filesystem::remove(root / "Config.DAT");
        std::filesystem::create_directory(root / "Config.DAT");
        std::ofstream(root / "Config.DAT" / "mine") << "mine";
        ASSERT_TRUE(run.ClickUntil("settings", kTitleX[3], kTitleRow, ScreenWithTabs));
        ASSERT_TRUE(run.ClickUntil("title again", 400, 300, Title, "right"));
        const std::string notSaved = "The settings could not be saved.";
        ASSERT_TRUE(run.WaitFor("the failed save told", [&](const probe::Frame&) {
            return Count(run.Stderr(), notSaved) >= 2;  // the line, and the box
        })) << run.Stderr();
        EXPECT_EQ(lines(run.Stderr(), "[Script Engine] " + notSaved + "\n" + settingsFile + ": Is a directory"), 1u)
            << run.Stderr();
        const std::string script = "The script file " + samplegame::FirstScript() + " holds no commands; it is empty or damaged.";
        ASSERT_TRUE(run.ClickUntil("new game", kTitleX[0], kTitleRow, [&](const probe::Frame&) {
            return lines(run.Stderr(), script) > 0;
        })) << run.Stderr();
        run.Send("quit\n");
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
        const std::string err = run.Stderr();
        EXPECT_EQ(lines(err, script), 1u) << err;
        EXPECT_EQ(lines(err, "The route settings file Ini/FeelingScript.ini is missing or empty"), 1u) << err;
        EXPECT_EQ(lines(err, notSaved + " " + settingsFile + ": Is a directory"), 2u) << "the menu's save and the last\n" << err;
    }
    EXPECT_EQ(Read(root / "Config.DAT" / "mine"), "mine");
}

// ---- Names a script gives -----------------------------------------------------

namespace {

// The first script of a game whose script names files the game does not have,
// names that would lead outside the game, and a picture of a patch that is no
// picture, each twice (the second time a second later); at two seconds a
// picture of the game and a line of text show that it has gone past them.
std::string ScriptNamingWhatCannotBeUsed() {
    using samplegame::Command;
    using samplegame::Timecode;
    const std::string end = Timecode(10 * 24);
    std::string s;
    for (int pass = 0; pass < 2; ++pass) {
        const std::string at = Timecode(pass * 24), until = Timecode(pass * 24 + 12);
        s += Command("PlayMovie", {at, "Movie00/No_Movie", "0", until});
        s += Command("CreateBG", {at, "0", "Event00/No_Picture", until});
        s += Command("CreateBG", {at, "0", "../Outside", until});
        s += Command("CreateBG", {at, "0", "Event00/Not_A_Picture", until});
        s += Command("PlayBgm", {at, "BGM/No_Music", end});
        s += Command("PlaySe", {at, "0", "Se00/No_Sound", until});
        s += Command("PlaySe", {at, "1", "/Rooted", until});
        s += Command("PlayVoice", {at, "Voice00/No_Voice", "0", samplegame::kVoiceKey, until});
    }
    s += Command("CreateBG", {Timecode(48), "0", samplegame::ScenePicture(1, 0), end});
    s += Command("PrintText", {Timecode(48), "", "The names above were all tried twice.", end});
    return s + Command("Next", {end});
}

struct NamesCase {
    bool english;
    bool errorLog;
};

void PrintTo(const NamesCase& c, std::ostream* os) {
    *os << (c.english ? "English" : "Japanese") << (c.errorLog ? ", error log on" : ", error log off");
}

// The lines the program gives for that script, in one language.
std::vector<std::string> LinesForUnusableNames(bool english) {
    std::vector<std::string> lines;
    for (const char* file : {"Movie00/No_Movie.wmv", "Event00/No_Picture.png", "BGM/No_Music_loop.ogg",
                             "Se00/No_Sound.ogg", "Voice00/No_Voice.ogg"})
        lines.push_back(english ? std::string("Unable to open file ") + file
                                : std::string("ファイル「") + file + "」を開くことができません。");
    for (const char* name : {"../Outside.png", "/Rooted.ogg"})
        lines.push_back(english ? std::string("The file name ") + name +
                                      " is refused: a name in the game's data may not start at the root or contain \"..\"."
                                : std::string("ファイル名「") + name +
                                      "」は使えません。ゲームのデータの名前はルートから始めたり「..」を含めたりできません。");
    // The pack entry as the script spells it, with its pack.
    lines.push_back(english ? "The picture file Event00/Not_A_Picture.png cannot be shown: it is not a PNG picture or it "
                              "is damaged."
                            : "画像ファイル「Event00/Not_A_Picture.png」を表示できません（PNG画像ではないか、壊れています）。");
    return lines;
}

class UnusableNamesTest : public ::testing::TestWithParam<NamesCase> {};

}  // namespace

// Each file a script names that the game does not have, and each name that
// would lead outside the game, is told in one line on the error output, and
// in the error log when that is on, in the player's language only, however
// often the script names it; a pack entry is named as the script spells it.
TEST_P(UnusableNamesTest, EachIsToldOnceInThePlayersLanguage) {
    const NamesCase& c = GetParam();
    GameFolder folder(c.english ? "names-english" : "names-japanese", launch::Packs::Copied);
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root(), packs = root / "Packs";
    samplegame::IniOptions ini;
    ini.english = c.english;
    ini.errorLog = c.errorLog;
    WritePatch(packs, "Ini", {{"FILMEngine.ini", samplegame::EngineIni(ini)}, {"DebugInfo.ini", samplegame::DebugInfoIni(ini)}});
    const std::string first = samplegame::FirstScript();
    WritePatch(packs, "Script", {{(c.english ? "English/" + first + ".eng" : first) + ".tcs", ScriptNamingWhatCannotBeUsed()}});
    WritePatch(packs, "Event00", {{"Not_A_Picture.png", "GIF89a this is no picture"}});
    const std::vector<std::string> expected = LinesForUnusableNames(c.english), other = LinesForUnusableNames(!c.english);

    Program run(folder);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
    ASSERT_TRUE(run.ClickUntil("past the names", kTitleX[0], kTitleRow, SceneWithText)) << run.Stderr();
    run.Send("quit\n");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
    const std::string err = run.Stderr(), log = ErrorLogs(root);
    for (const std::string& line : expected) {
        EXPECT_EQ(Count(err, "meridalune: " + line + "\n"), 1u) << line << "\n" << err;
        EXPECT_EQ(Count(log, line), c.errorLog ? 1u : 0u) << line << "\n" << log;
    }
    for (const std::string& line : other) {
        EXPECT_EQ(Count(err, line), 0u) << "in the other language: " << line;
        EXPECT_EQ(Count(log, line), 0u) << "in the other language: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UnusableNamesTest,
                         ::testing::Values(NamesCase{true, false}, NamesCase{true, true}, NamesCase{false, false},
                                           NamesCase{false, true}));

namespace {

// The lines of a run's error output that are in English (plain ASCII), but
// for those of a start that fails, which name no file: the sound base's box
// and the program's last word.
std::vector<std::string> EnglishLines(const std::string& err) {
    std::vector<std::string> english;
    for (size_t at = 0; at < err.size();) {
        size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end;
        const std::string line = err.substr(at, end - at);
        at = end + 1;
        if (line.rfind("meridalune: ", 0) != 0 || line.rfind("meridalune: [ExeModule] ", 0) == 0 ||
            line == "meridalune: cannot start the engine")
            continue;
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            english.push_back(line);
    }
    return english;
}

}  // namespace

// A Japanese game whose files are damaged where the program meets them before
// the engine exists: the user settings, a cut save's temporary file beside
// them, the registry values, the start settings too large to read; in other
// starts the sound settings too large for the program to start, and the
// engine settings too large to read (the game is then Japanese, as the engine
// takes it). Every line naming a file is the Japanese one, on the error output
// and in the error log, and no line is in English.
TEST(Playthrough, AJapaneseGameNamesItsFilesInJapaneseFromTheStart) {
    GameFolder folder("japanese", launch::Packs::Copied);
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root(), packs = root / "Packs";
    const std::filesystem::path key = root / "home/meridalune/registry/current_user/software/tessaly/meridalune/install";
    samplegame::IniOptions japanese;
    japanese.english = false;
    const std::string engine = samplegame::EngineIni(japanese);
    auto pastLimit = [](std::string text, size_t limit) { return text + std::string(limit + 1 - text.size(), ' '); };
    const std::string settings = (root / "Config.DAT").string(), values = (key / ".values").string();

    struct Start {
        const char* what;
        std::vector<std::pair<std::string, std::string>> ini;
        bool damageUserFiles;
        std::vector<std::string> said;  // each once, and nothing else in English
        int exitCode;
    } starts[] = {
        {"user settings, registry values and start settings",
         {{"FILMEngine.ini", engine},
          {"StartScript.ini", SampleFile(u"Ini/StartScript.ini") + std::string(1 << 20, 'x') + "\r\n"}},
         true,
         {"ユーザー設定ファイル「" + settings + "」が壊れています。「" + settings +
              ".damaged」として退避し、既定の設定を使います。",
          "ユーザー設定ファイル「" + settings + "」の中断した保存で残った一時ファイル1個を削除しました。",
          "レジストリファイル" + values + "が壊れています。" + values + ".damagedとして保存し、既定値を使います。",
          "開始設定ファイル「Ini/StartScript.ini」が1048576バイトを超えているため、読み込みません。"},
         0},
        {"sound settings", {{"FILMEngine.ini", engine}, {"DX8Sound.ini", pastLimit(samplegame::SoundIni(), 1024)}},
         false,
         {"サウンド設定ファイル「Ini/DX8Sound.ini」がないか、壊れているか、1024バイトを超えています。"},
         1},
        {"engine settings", {{"FILMEngine.ini", pastLimit(samplegame::EngineIni({}), 1024)}}, false,
         {"エンジン設定ファイル「Ini/FILMEngine.ini」がないか、壊れているか、1024バイトを超えています。"},
         0},
    };
    for (const Start& c : starts) {
        SCOPED_TRACE(c.what);
        WritePatch(packs, "Ini", c.ini);
        if (c.damageUserFiles) {
            std::ofstream(root / "Config.DAT", std::ios::binary) << "DFLT these are not settings";
            std::ofstream(root / "Config.DAT.tmp-Ab12Cd") << "cut";
            std::filesystem::create_directories(key);
            std::ofstream(key / ".values", std::ios::binary) << "MLRG garbage";
        }
        Program run(folder);
        ASSERT_TRUE(run.Started());
        if (c.exitCode == 0) {
            ASSERT_TRUE(run.WaitFor("lines told", [&](const probe::Frame&) {
                const std::string err = run.Stderr();
                return std::all_of(c.said.begin(), c.said.end(), [&](const std::string& l) { return Count(err, l) > 0; });
            })) << run.Stderr();
            run.Send("quit\n");
        }
        EXPECT_EQ(run.WaitExit(), c.exitCode) << run.Stderr();
        const std::string err = run.Stderr(), log = ErrorLogs(root);
        for (const std::string& line : c.said) {
            EXPECT_EQ(Count(err, "meridalune: " + line + "\n"), 1u) << line << "\n" << err;
            // (A start that fails makes no error log.)
            if (c.exitCode == 0) {
                EXPECT_EQ(Count(log, line), 1u) << line << "\n" << log;
            }
        }
        EXPECT_EQ(EnglishLines(err), std::vector<std::string>()) << err;
        std::filesystem::remove(packs / "Ini.GPK.000");
        for (const auto& e : std::filesystem::directory_iterator(root))
            if (e.path().filename().string().rfind("Err", 0) == 0) std::filesystem::remove(e.path());
    }
}

// ---- Writes that fail ------------------------------------------------------------

// A player whose "Save" is a file, not a folder: nothing the program saves
// there can be written. A save is told as failed in one line and its box (as
// ever); the flag file, which the program tries again at the end of the game
// and of the run, is told once; the file in the way is left as it is.
TEST(Playthrough, AWriteThatFailsIsToldOnce) {
    GameFolder folder("unwritable");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root();
    std::ofstream(root / "Save") << "in the way";
    const std::string failed = "The game could not be saved in page 1, row 1.";
    const std::string why = "/Save/Slot00.dat: Not a directory";
    const std::string flagFile = "The flag file /Save/Flag.dat cannot be written: Not a directory";
    {
        Program run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
        ASSERT_TRUE(run.ClickUntil("new game", kTitleX[0], kTitleRow, SceneWithText));
        run.Send("move 400 40\nwait 300\nmove 401 40\n");
        ASSERT_TRUE(run.WaitFor("menu bar", MenuBar));
        ASSERT_TRUE(run.ClickUntil("save screen", kBarSave.x, kBarSave.y, SaveScreen));
        const std::string box = "[Script Engine] " + failed + "\n" + why + "\n";
        ASSERT_TRUE(run.ClickUntil("the failed save told", kFirstRow.x, kFirstRow.y, [&](const probe::Frame&) {
            return Count(run.Stderr(), box) > 0;
        })) << run.Stderr();
        run.Send("quit\n");
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
        // Each save tried (a click that came while the screen was not ready
        // is tried again) is its box and one line, nothing else.
        const std::string err = run.Stderr(), log = ErrorLogs(root);
        const size_t saves = Count(err, box);
        ASSERT_GE(saves, 1u);
        EXPECT_EQ(Count(err, "meridalune: " + failed + " " + why + "\n"), saves) << err;
        EXPECT_EQ(Count(err, "page 1, row 1"), 2 * saves) << "nothing else about the slot\n" << err;
        EXPECT_EQ(Count(log, failed), saves) << log;
        EXPECT_EQ(Count(err, flagFile), 1u) << err;
        EXPECT_EQ(Count(log, flagFile), 1u) << log;
    }
    EXPECT_EQ(Read(root / "Save"), "in the way");
}

namespace {

// A script of the sample game (its quoted form: [Name]="a, b") in the tab form
// that the engine reads from Unicode scripts in English mode ([Name]=a<TAB>b;).
std::string TabForm(const std::string& quoted) {
    std::string out;
    for (size_t at = 0; at < quoted.size();) {
        size_t end = quoted.find('\n', at);
        end = end == std::string::npos ? quoted.size() : end + 1;
        std::string line = quoted.substr(at, end - at);
        at = end;
        const size_t open = line.find("]=\""), close = line.rfind('"');
        if (line[0] == '[' && open != std::string::npos && close > open + 2) {
            // Built by appending: each ", " between the arguments becomes a TAB.
            std::string tab = line.substr(0, open + 2);
            for (size_t i = open + 3; i < close; ++i) {
                if (line.compare(i, 2, ", ") == 0) {
                    tab += '\t';
                    ++i;
                } else {
                    tab += line[i];
                }
            }
            line = tab + ";" + line.substr(close + 1);
        }
        out += line;
    }
    return out;
}

}  // namespace

// Settings texts of the game that cannot be read as settings text (or are
// too large to be read at all), and scripts that are not text in their
// encoding or hold no command the engine knows: each is named once a run, on
// the error output and in the error log, with its file and what is wrong, and
// nothing else is said about it; the program goes on as it would (a game whose
// graphics settings give no display mode cannot start). What editors and
// older tools leave in a text that reads all the same (a Ctrl-Z at the end, a
// form feed, a vertical tab, a NUL after the last command, the UTF-8 mark, the
// entries of a route settings text on one line) is no damage: such texts are
// read and played, and not named.
TEST(Playthrough, UnreadableSettingsTextsAndScriptsAreNamedOnce) {
    GameFolder folder("texts", launch::Packs::Copied);
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const std::filesystem::path root = folder.Root(), packs = root / "Packs";
    auto lines = [](const std::string& err, const std::string& what) { return Count(err, "meridalune: " + what); };
    auto clear = [&] {
        for (const char* patch : {"Ini", "Script"}) std::filesystem::remove(packs / (std::string(patch) + ".GPK.000"));
        for (const auto& e : std::filesystem::directory_iterator(root))
            if (e.path().filename().string().rfind("Err", 0) == 0) std::filesystem::remove(e.path());
    };
    // Fewer bytes than the smallest of the settings files may hold.
    std::string random(1000, ' ');
    uint32_t x = 31337;
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
    const size_t notText = FindNonTextAnsi(random);
    ASSERT_LT(notText, random.size());
    const std::string randomLine = std::to_string(LineOfPosition(random, notText));
    auto notSettings = [&](const std::string& what, const std::string& file) {
        return "The " + what + " settings file Ini/" + file + " cannot be read as settings text: line " + randomLine +
               " is not text.";
    };
    // Past the reader's limit by a line of a megabyte.
    auto tooLarge = [](const std::string& file) {
        return SampleFile(Utf8ToWide("Ini/" + file)) + std::string(1 << 20, 'x') + "\r\n";
    };
    auto overLimit = [](const std::string& what, const std::string& file) {
        return "The " + what + " settings file Ini/" + file + " is larger than 1048576 bytes; it is not read.";
    };

    // The game's start settings without the logo, for runs about other files:
    // the title comes at once.
    std::string noLogo = SampleFile(u"Ini/StartScript.ini");
    const size_t logoAt = noLogo.find("[LogoView]=\"1\"");
    ASSERT_NE(logoAt, std::string::npos);
    noLogo[logoAt + 12] = '0';

    struct Settings {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> said;
        bool starts;
    } settings[] = {
        // (The ending list is read when the start settings do not turn it
        // off, as random bytes do not.)
        {{{"StartScript.ini", random}, {"EndList.ini", tooLarge("EndList.ini")}},
         {notSettings("start", "StartScript.ini"), overLimit("ending list", "EndList.ini")},
         true},
        {{{"StartScript.ini", tooLarge("StartScript.ini")}}, {overLimit("start", "StartScript.ini")}, true},
        {{{"DX8Sound.ini", random}, {"EndList.ini", random}, {"StartScript.ini", noLogo}},
         {notSettings("sound", "DX8Sound.ini"), notSettings("ending list", "EndList.ini")},
         true},
        // Engine settings that do not say the game is in English make it a
        // Japanese game, from the start.
        {{{"FILMEngine.ini", random}, {"StartScript.ini", noLogo}},
         {"エンジン設定ファイル「Ini/FILMEngine.ini」を設定テキストとして読めません（" + randomLine +
          "行目がテキストではありません）。"},
         true},
        {{{"DX9Graphic.ini", random}}, {notSettings("graphics", "DX9Graphic.ini")}, false},
    };
    for (const Settings& c : settings) {
        SCOPED_TRACE(c.files[0].first);
        WritePatch(packs, "Ini", c.files);
        Program run(folder);
        ASSERT_TRUE(run.Started());
        if (c.starts) {
            // Whatever would follow from the file (the logo, the title's
            // background) has been tried once the title stands.
            ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
            ASSERT_TRUE(run.WaitFor("settings named", [&](const probe::Frame&) {
                for (const std::string& line : c.said)
                    if (lines(run.Stderr(), line) == 0) return false;
                return true;
            })) << run.Stderr();
            run.Send("quit\n");
            EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
            // One line for each file, and nothing else.
            EXPECT_EQ(Count(run.Stderr(), "meridalune: "), c.said.size()) << run.Stderr();
            for (const std::string& line : c.said) EXPECT_EQ(Count(ErrorLogs(root), line), 1u) << ErrorLogs(root);
        } else {
            EXPECT_EQ(run.WaitExit(), 1) << run.Stderr();
        }
        for (const std::string& line : c.said) EXPECT_EQ(lines(run.Stderr(), line), 1u) << run.Stderr();
        clear();
    }

    // Scripts, met at a new game: the first script of the story, damaged or
    // odd; with the damaged ones the route settings cannot be read either,
    // with the odd ones every settings text ends in a Ctrl-Z.
    auto utf16 = [](const std::u16string& units) {
        std::string bytes = "\xFF\xFE";
        for (char16_t u : units) bytes += {char(u & 0xFF), char(u >> 8)};
        return bytes;
    };
    std::string engine = SampleFile(u"Ini/FILMEngine.ini");
    const size_t unicodeAt = engine.find("[UnicodeFile]=\"0\"");
    ASSERT_NE(unicodeAt, std::string::npos);
    engine[unicodeAt + 15] = '1';
    const std::string scriptFile = "English/" + samplegame::FirstScript() + ".eng.tcs";
    // The first script with a form feed in its first comment, a vertical tab
    // in its first text, and a NUL and a Ctrl-Z after its last command.
    std::string odd = SampleFile(Utf8ToWide("Script/" + scriptFile));
    ASSERT_EQ(odd.rfind("# ", 0), 0u);
    odd.insert(2, "\f");
    const size_t text = odd.find("[PrintText]=\"");
    ASSERT_NE(text, std::string::npos);
    const size_t blank = odd.find(' ', odd.find(", ", odd.find(", ", text) + 2) + 2);
    ASSERT_LT(blank, odd.find('\n', text));
    odd[blank] = '\v';
    const std::u16string oddUnits = AnsiToWide(TabForm(odd)) + std::u16string(1, u'\0');
    odd += std::string("\0\x1A", 2);
    std::vector<std::pair<std::string, std::string>> oddSettings;
    oddSettings.push_back({"StartScript.ini", noLogo + "\x1A"});
    for (const char* file : {"EndList.ini", "DX9Graphic.ini", "DX8Sound.ini", "FILMEngine.ini", "StanderdScript.ini"})
        oddSettings.push_back({file, SampleFile(Utf8ToWide(std::string("Ini/") + file)) + "\x1A"});
    // The feeling settings with all their entries on one line of 16 KB.
    std::string oneLine = SampleFile(u"Ini/FeelingScript.ini");
    for (size_t at = oneLine.find("\r\n"); at != std::string::npos; at = oneLine.find("\r\n", at)) oneLine.replace(at, 2, " ");
    while (oneLine.size() < 16384) oneLine += " [99-99-Z99]=\"001, 0, 002, 0\"";
    oddSettings.push_back({"FeelingScript.ini", oneLine + "\x1A"});
    std::vector<std::pair<std::string, std::string>> oddUnicodeSettings = oddSettings;
    for (auto& [file, bytes] : oddUnicodeSettings)
        if (file == "FILMEngine.ini") bytes = engine + "\x1A";

    const std::string name = "The script file " + samplegame::FirstScript();
    const std::string route = "The route settings file Ini/";
    struct Script {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> ini;
        std::vector<std::string> said;  // none: the scene plays and nothing is named
    } scripts[] = {
        {"random bytes", random, {{"FeelingScript.ini", random}, {"StartScript.ini", noLogo}},
         {name + " is damaged: line " + randomLine + " is not text in the script's encoding.",
          route + "FeelingScript.ini cannot be read as settings text: line " + randomLine + " is not text."}},
        {"no command the engine knows", "[Hello]=\"00:00:00, world\"\r\n[Next] =\"00:00:10\"\r\n",
         {{"StanderdScript.ini", "StanderdScript = none\r\n"}, {"StartScript.ini", noLogo}},
         {name + " holds no command the engine knows; it is damaged or not a script.",
          route + "StanderdScript.ini cannot be read as settings text: it holds no setting."}},
        {"UTF-16 with a surrogate alone", utf16(u"[Next]=00:00:10;\n\xDC01" u"[Exit]=00:00:20;\n"), {{"FILMEngine.ini", engine}, {"StartScript.ini", noLogo}},
         {name + " is damaged: line 2 is not text in the script's encoding."}},
        {"8-bit with odd bytes", odd, oddSettings, {}},
        {"UTF-16 with odd bytes and a Ctrl-Z byte after its last unit", utf16(oddUnits) + "\x1A", oddUnicodeSettings, {}},
        {"UTF-8 with its mark and odd bytes", "\xEF\xBB\xBF" + WideToUtf8(oddUnits + u"\x1A"), oddUnicodeSettings, {}},
    };
    for (const Script& c : scripts) {
        SCOPED_TRACE(c.what);
        WritePatch(packs, "Script", {{scriptFile, c.bytes}});
        if (!c.ini.empty()) WritePatch(packs, "Ini", c.ini);
        Program run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
        ASSERT_TRUE(run.ClickUntil("new game", kTitleX[0], kTitleRow, [&](const probe::Frame& f) {
            const std::string err = run.Stderr();
            for (const std::string& line : c.said)
                if (lines(err, line) == 0) return false;
            return !c.said.empty() || SceneWithText(f);
        })) << run.Stderr();
        // The game goes on as far as it can, and can be left.
        run.Send("quit\n");
        EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
        const std::string err = run.Stderr(), log = ErrorLogs(root);
        for (const std::string& line : c.said) {
            EXPECT_EQ(lines(err, line), 1u) << err;
            EXPECT_EQ(Count(log, line), 1u) << log;
        }
        if (c.said.empty()) {
            EXPECT_EQ(Count(err, "meridalune: "), 0u) << err;
            EXPECT_EQ(log, "");
        }
        clear();
    }
}

// ---- The opening of a game, as the history keeps its frames --------------------

namespace {

// Picture brightness and written text of a kept frame, at its smaller size.
int KeptBrightness(const probe::Frame& f) {
    const int s = int(f.scale);
    return Mean(f, 0, kContentTop / s, 800 / s, 380 / s).Brightness();
}
// Blocks of the message window's lines that are bright: letters.
int KeptTextBlocks(const probe::Frame& f) {
    const int s = int(f.scale);
    return BrightPixels(f, 0, 470 / s, 800 / s, 55 / s, 100);
}

// What the frames show at moments of a game's opening, from its first frame
// (program clock): the first frame comes after the game start's wait of
// nearly a second in which nothing is drawn.
struct Opening {
    static constexpr uint64_t kStepMs = 125, kSpanMs = 1500;
    bool found = false;
    std::string why;  // when not found
    // Picture brightness at 0, 125, 250 ... 1500 ms after the first frame.
    std::vector<int> levels;
    // When the first line is written, after the first frame.
    int64_t textAfterMs = -1;
};

Opening ReadOpening(const std::vector<probe::Frame>& history) {
    constexpr uint64_t kStartWaitMicros = 800000;
    Opening o;
    size_t text = 0;
    while (text < history.size() && KeptTextBlocks(history[text]) < 20) ++text;
    size_t first = text;
    while (first > 0 && history[first].shownAtMicros - history[first - 1].shownAtMicros < kStartWaitMicros) --first;
    if (text == history.size() || first == 0) {
        o.why = "no first line, or no wait before the game's first frame, in " + std::to_string(history.size()) + " frames";
        return o;
    }
    const uint64_t start = history[first].shownAtMicros;
    o.textAfterMs = int64_t(history[text].shownAtMicros - start) / 1000;
    // The frame on screen at a moment: the last one shown by then.
    size_t at = first;
    for (uint64_t ms = 0; ms <= Opening::kSpanMs; ms += Opening::kStepMs) {
        while (at + 1 < history.size() && history[at + 1].shownAtMicros <= start + ms * 1000) ++at;
        o.levels.push_back(KeptBrightness(history[at]));
    }
    // Every frame of the span collected, or the moments above may be wrong.
    for (size_t i = first + 1; i <= std::max(at, text); ++i)
        if (history[i].kept != history[i - 1].kept + 1) {
            o.why = "frames of the opening were gone before they could be collected";
            return o;
        }
    o.found = true;
    return o;
}

}  // namespace

// The same player's input to a run that draws every frame as fast as it can
// (unpaced) and to one paced to 60 frames a second that shows an unchanged
// frame again without drawing it: the screens a player stops at come out the
// same, and the fades that count drawn frames (the menu bar's) end as well.
// The new game's opening is shown on time in both: by the program's clock, the
// same fade level at the same moments after the game's first frame, and the
// first line written at the same moment.
TEST(Playthrough, PacedAndUnpacedRunsShowTheSameScreens) {
    GameFolder folder("paced");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    struct Screens {
        std::vector<probe::Frame> frames;
        std::vector<std::string> names;
        Opening opening;
    };
    auto play = [&](const std::vector<std::string>& environment, Screens* out) {
        Program run(folder, environment);
        ASSERT_TRUE(run.Started());
        auto keep = [&](const std::string& name) {
            out->frames.push_back(run.Frame());
            out->names.push_back(name);
        };
        ASSERT_TRUE(run.WaitForSettled("title", Title)) << run.Stderr();
        keep("title");
        ASSERT_TRUE(run.ClickUntil("settings", kTitleX[3], kTitleRow, ScreenWithTabs));
        ASSERT_TRUE(run.WaitForSettled("settings settled", ScreenWithTabs));
        keep("settings");
        ASSERT_TRUE(run.ClickUntil("title again", 400, 300, Title, "right"));
        ASSERT_TRUE(run.WaitForSettled("title settled again", Title));
        keep("title again");
        run.KeepHistory();
        ASSERT_TRUE(run.ClickUntil("new game", kTitleX[0], kTitleRow, SceneWithText));
        ASSERT_TRUE(run.WaitForSettled("first text settled", SceneWithText));
        keep("first text");
        // (Frames of the title that came too fast to collect are of no concern.)
        uint64_t lost = 0;
        out->opening = ReadOpening(run.TakeHistory(&lost));
        // The pointer rests on the menu bar between two of its buttons (so no
        // button lights up by the timing of the moves); the bar fades in,
        // frame by frame.
        run.Send("move 460 40\nwait 300\nmove 461 40\n");
        ASSERT_TRUE(run.WaitForSettled("menu bar", MenuBar));
        keep("menu bar");
    };
    Screens unpaced, paced;
    play({"MERIDALUNE_UNPACED=1"}, &unpaced);
    if (HasFatalFailure()) return;
    play({}, &paced);
    if (HasFatalFailure()) return;
    ASSERT_EQ(paced.frames.size(), unpaced.frames.size());
    for (size_t i = 0; i < paced.frames.size(); ++i) {
        SCOPED_TRACE(paced.names[i]);
        EXPECT_LT(Difference(paced.frames[i], unpaced.frames[i]), 0.002);
    }
    // And the same at the same moments of the game's opening.
    const Opening& p = paced.opening;
    const Opening& u = unpaced.opening;
    ASSERT_TRUE(p.found) << p.why;
    ASSERT_TRUE(u.found) << u.why;
    ASSERT_EQ(p.levels.size(), u.levels.size());
    // Frames are drawn once a tick (42 ms), when the engine thread gets to
    // it; on a machine whose every processor is busy either run's engine
    // thread can wait a few hundred milliseconds for one, so each moment is
    // held against the other run's levels up to kSlack steps either side.
    // A run that shows a new frame only every second still stands out: the
    // fade takes about a second from dark to full.
    constexpr size_t kSlack = 3;
    const double slackMs = double(kSlack * Opening::kStepMs);
    EXPECT_NEAR(double(p.textAfterMs), double(u.textAfterMs), slackMs) << "the first line written";
    auto list = [](const std::vector<int>& levels) {
        std::string text;
        for (int level : levels) {
            text += ' ';
            text += std::to_string(level);
        }
        return text;
    };
    for (size_t i = 0; i < p.levels.size(); ++i) {
        const auto from = u.levels.begin() + std::ptrdiff_t(i > kSlack ? i - kSlack : 0);
        const auto to = u.levels.begin() + std::ptrdiff_t(std::min(i + kSlack + 1, u.levels.size()));
        const auto [low, high] = std::minmax_element(from, to);
        EXPECT_TRUE(p.levels[i] >= *low - 10 && p.levels[i] <= *high + 10)
            << "the fade " << i * Opening::kStepMs << " ms after the first frame: paced" << list(p.levels)
            << ", unpaced" << list(u.levels);
    }
    // Not a picture that stood still: it came out of the dark in steps.
    EXPECT_LT(u.levels[2] + 10, u.levels[6]);
    EXPECT_LT(u.levels.front() + 20, u.levels.back());
}
