/*
 * Builds the integration tests' small game in memory and writes it out as packs. WriteSmallGame
 * first gathers every file into one GameFiles set: ini settings taken from the plan, flat
 * one-colour pictures with transparent chip overlays, a block-glyph font, sine-tone Ogg sounds, an
 * optional movie of colour bands, and the plan's scripts. It then copies into a second set only
 * the files whose "pack/path" is not in plan.leftOut, and writes that set under "<folder>/Packs".
 * The sound and movie encoders signal failure with an empty result and fill the shared error
 * string, which stops the write before any folder is created.
 */
#include "tests/integration/support/SmallGame.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "GameEngine/film/font/FontDataWriter.h"
#include "tools/moviewriter/MovieWriter.h"
#include "tools/samplegame/Canvas.h"
#include "tools/samplegame/ClickMaps.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"
#include "tools/samplegame/OggWriter.h"
#include "tools/samplegame/ScriptLines.h"

namespace integration {

namespace fs = std::filesystem;
using samplegame::Canvas;
using samplegame::Entry;
using samplegame::GameFiles;

namespace {

// Sample rate of every tone. A sound's sample count is seconds times this rate, so a 0.5 s intro
// holds 11025 samples.
constexpr int kSoundRate = 22050;
// Frames per second of script timecodes, so Timecode(2, 6) hands 2 * 24 + 6 = 54 frames to
// samplegame::Timecode.
constexpr int kFramesPerSecond = 24;
constexpr double kPi = 3.14159265358979323846;
// The menus' pictures cover the 800 x 450 content area.
constexpr int kContentWidth = 800;
constexpr int kContentHeight = 450;

// Sets the top byte of a 0xRRGGBB colour to full, so 0x203060 becomes 0xFF203060; a plain 0 fill
// keeps that byte at zero.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

void AddPicture(GameFiles& files, const std::string& pack, const std::string& path, const Canvas& canvas) {
    // Each picture is stored as PNG bytes under its pack and its path inside the pack.
    files.Add(pack, path, samplegame::EncodePng(canvas, true));
}

void AddFlat(GameFiles& files, const std::string& pack, const std::string& path, uint32_t rgb) {
    AddPicture(files, pack, path, Canvas(kContentWidth, kContentHeight, Opaque(rgb)));
}

// A menu's base picture of one colour and its chip picture, which lays nothing
// visible over it.
void AddScreen(GameFiles& files, const std::string& base, const std::string& chip, uint32_t rgb) {
    AddFlat(files, "System", base, rgb);
    // The chip canvas is filled with 0, so its top byte stays zero everywhere.
    AddPicture(files, "System", chip, Canvas(512, 256, 0));
}

// A settings page of one colour whose click map holds the tabs and the close
// button (items 0 to 3), as every page has them.
void AddSettingsPage(GameFiles& files, const std::string& name, uint32_t rgb) {
    AddScreen(files, "Option/Option_" + name + ".png", "Option/Option_" + name + "_Chip.png", rgb);
    std::vector<samplegame::ClickArea> tabs;
    for (int item = 0; item < 4; ++item) {
        // Content coordinates of the 4:3 frame point: 75 rows lower on screen.
        const FramePoint p = kSettingsTabs[item];
        // Builds an 80 x 20 area centred on the tab's point after the 75-row shift. Tab 0 at (107,
        // 148) becomes x = 107 - 40 = 67 and y = 148 - 75 - 10 = 63. The loop index doubles as the
        // area's item number.
        tabs.push_back({float(p.x - 40), float(p.y - 75 - 10), 80, 20, item});
    }
    samplegame::AddMenuClickMaps(files, "Option/Option_" + name, tabs);
}

// The title screen leaves its left half clear, so the title background shows there.
void AddTitle(GameFiles& files, const std::string& name) {
    // The canvas starts at 0 and only columns 400 to 799 are filled, so the left half keeps a zero
    // top byte.
    Canvas base(kContentWidth, kContentHeight, 0);
    base.ClearRect(kContentWidth / 2, 0, kContentWidth / 2, kContentHeight, Opaque(colour::kTitleScreen));
    AddPicture(files, "System", "Title/" + name + ".png", base);
    AddPicture(files, "System", "Title/" + name + "_Chip.png", Canvas(600, 80, 0));
}

// A font of block glyphs: every printable letter is a bright square.
std::vector<uint8_t> BlockFont() {
    // Each glyph is a 48 x 48 cell. Its bright block spans rows 8 to 39 and columns 8 to 31, so it
    // is 32 rows tall and 24 columns wide.
    constexpr int kCell = 48;
    std::vector<uint8_t> grey(kCell * kCell, 0), alpha(kCell * kCell, 0);
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 32; ++x) {
            grey[size_t(y * kCell + x)] = 254;
            alpha[size_t(y * kCell + x)] = 255;
        }
    FILM::FontDataWriter writer;
    // Codes 0x21 to 0x7E are the 94 printable ASCII characters; space (0x20) gets no glyph.
    for (char16_t ch = 0x21; ch < 0x7F; ++ch) writer.SetGlyph(ch, grey.data(), alpha.data(), kCell, kCell);
    return writer.Build();
}

std::vector<float> Tone(double hz, double seconds) {
    // The sample count is truncated toward zero by the size_t conversion.
    std::vector<float> samples(size_t(seconds * kSoundRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2.0 * kPi * hz * double(i) / kSoundRate));
    return samples;
}

bool AddSound(GameFiles& files, const std::string& name, double hz, double seconds, std::string* error) {
    std::vector<uint8_t> ogg = samplegame::EncodeOggVorbis(Tone(hz, seconds), kSoundRate, 0.4f, error);
    // An empty result is the encoder's failure; error is left as the encoder set it.
    if (ogg.empty()) return false;
    // AddAt takes the whole path, so "BGM/title" becomes the file "BGM/title_int.ogg".
    files.AddAt(name + ".ogg", std::move(ogg));
    return true;
}

// Music with an intro played once and a loop after it, both of one tone.
bool AddMusic(GameFiles& files, const std::string& name, double hz, std::string* error) {
    // The && stops at the first failure, so the 2 s loop is not encoded when the 0.5 s intro
    // fails.
    return AddSound(files, name + "_int", hz, 0.5, error) && AddSound(files, name + "_loop", hz, 2.0, error);
}

std::string EngineIni(const GamePlan& plan) {
    return Entry("ScriptVersion", "1.0") + Entry("ScriptFolder", "Script/") + Entry("FontData", "System/Font.dat") +
           Entry("SaveFolder", "/Save") + Entry("SaveFileName", plan.slotFileName) +
           Entry("SaveConfig", "SAVE%02d") + Entry("FlagFileName", "/Save/Flag.dat") +
           Entry("SystemBase", "System/Base.png") + Entry("PopupFile", "System/Loading.png") +
           Entry("SeClick", "SysSe/click") + Entry("TextInput", "0") + Entry("Select1", "Stay") +
           Entry("Select2", "Leave");
}

std::string StartIni(const GamePlan& plan) {
    return Entry("MovieView", "0") + Entry("LogoView", "0") + Entry("StartMode", "Title") + Entry("EndBGView", "1") +
           Entry("StartScript", plan.startScript) + Entry("TitleBGM", kTitleMusic) + Entry("SystemBGM", kMenuMusic) +
           Entry("BaseFile", "System/TitleBack.png") + Entry("LogoFile", "System/Logo");
}

// Every ending shows the same picture on the title afterwards.
std::string EndListIni() {
    // Ending01 through Ending22 each get an entry, and EndingMax must match that count.
    constexpr int kEndings = 22;
    std::string text = Entry("AllClear", "System/Ending.png") + Entry("EndingMax", std::to_string(kEndings));
    for (int n = 1; n <= kEndings; ++n) {
        char key[16];
        // "Ending22" plus its terminator needs 9 bytes, which fits the 16-byte key.
        std::snprintf(key, sizeof key, "Ending%02d", n);
        text += Entry(key, "System/Ending.png");
    }
    return text;
}

void AddSettings(GameFiles& files, const GamePlan& plan) {
    files.AddText("Ini", "DebugInfo.ini", Entry("LogCreate", "0"));
    files.AddText("Ini", "DX9Graphic.ini",
                  Entry("DisplayWidthSize", "800") + Entry("DisplayHeightSize", "600") +
                      Entry("FullWideWidth", "1280") + Entry("FullWideHeight", "720") +
                      Entry("WindowModeUseable", "1") + Entry("WideModeUseable", "1") +
                      Entry("AutoWindowSetting", "0") + Entry("AutoDisplaySetting", "0") +
                      Entry("UseYUVSetting", plan.yuvVideo ? "1" : "0") + Entry("DisplayMode", "2") +
                      Entry("DisplayPixelMode", "X8R8G8B8"));
    files.AddText("Ini", "DX8Sound.ini", samplegame::SoundIni());
    files.AddText("Ini", "Dummy.ini", Entry("Dummy", "0"));
    files.AddText("Ini", "FILMEngine.ini", EngineIni(plan));
    // With startSettings off, StartScript.ini is absent from the packs.
    if (plan.startSettings) files.AddText("Ini", "StartScript.ini", StartIni(plan));
    files.AddText("Ini", "EndList.ini", EndListIni());
    files.AddText("Ini", "FeelingScript.ini", Entry("Number", "2") + Entry("flag0", "001") + Entry("flag1", "002"));
    files.AddText("Ini", "StanderdScript.ini", Entry("Number", "0"));
}

void AddPictures(GameFiles& files) {
    AddTitle(files, "Title");
    AddTitle(files, "Title_Clear");
    AddScreen(files, "Exit/Popup_Title.png", "Exit/Popup_Chip.png", colour::kReturnQuestion);
    AddFlat(files, "System", "Exit/Popup_Exit.png", colour::kQuitQuestion);
    AddScreen(files, "SaveLoad/Save.png", "SaveLoad/SaveLoad_Chip.png", colour::kSaveScreen);
    AddFlat(files, "System", "SaveLoad/Load.png", colour::kLoadScreen);
    AddFlat(files, "System", "SaveLoad/Popup_Save.png", colour::kSaveScreen);
    AddScreen(files, "SaveLoad/Pop_Save_Feel.png", "SaveLoad/Pop_Save_Feel_Chip.png", colour::kFeelingPopup);
    AddFlat(files, "System", "SaveLoad/Pop_View_Feel.png", colour::kFeelingPopup);
    AddScreen(files, "Replay/Replay_HScene.png", "Replay/Replay_HScene_Chip.png", colour::kGallery);
    AddScreen(files, "Replay/Replay_PlayData.png", "Replay/Replay_PlayData_Chip.png", colour::kGallery);
    AddSettingsPage(files, "Def", colour::kSettingsGeneral);
    AddSettingsPage(files, "Sound", colour::kSettingsSound);
    AddSettingsPage(files, "SomCon", colour::kSettingsDevice);
    AddFlat(files, "System", "Base.png", colour::kSystemBase);
    AddFlat(files, "System", "Loading.png", colour::kLoading);
    AddFlat(files, "System", "TitleBack.png", colour::kTitleBackground);
    AddFlat(files, "System", "Ending.png", colour::kEnding);
    AddFlat(files, "Event00", "scene_a.png", colour::kSceneA);
    AddFlat(files, "Event00", "scene_b.png", colour::kSceneB);
    // Font.dat is the path that EngineIni's FontData entry names.
    files.Add("System", "Font.dat", BlockFont());
}

bool AddBandsMovie(GameFiles& files, std::string* error) {
    moviewriter::MovieRecipe recipe;
    recipe.width = kContentWidth;
    // The height is 450 + 2 = 452 rows, two more than the pictures.
    recipe.height = kContentHeight + 2;
    // There are 48 frames in all, with a group of 12 frames per colour band.
    recipe.frames = 4 * kBandFrames;
    recipe.gop = kBandFrames;
    std::vector<uint8_t> bytes = moviewriter::EncodeWmv(
        recipe,
        [&](int i, const moviewriter::FramePlanes& planes) {
            // The frame index picks the band: frames 0 to 11 use colour 0, 12 to 23 use colour 1,
            // and frame 47 uses 47 / 12 = 3.
            const Canvas band(recipe.width, recipe.height, Opaque(kBandColours[i / kBandFrames]));
            moviewriter::PaintRgb(band.Pixels().data(), band.Width(), planes);
        },
        error);
    if (bytes.empty()) return false;
    files.AddAt(std::string(kBandsMovie) + ".wmv", std::move(bytes));
    return true;
}

bool AddSounds(GameFiles& files, std::string* error) {
    // The sounds are encoded in this order, and the first failure leaves the later ones unwritten.
    return AddMusic(files, kTitleMusic, kTitleTone, error) && AddMusic(files, kMenuMusic, kMenuTone, error) &&
           AddMusic(files, kStoryMusic, kStoryTone, error) && AddSound(files, "SysSe/click", kClickTone, 0.3, error);
}

}  // namespace

// Converts whole seconds plus extra frames into one frame count at 24 per second.
std::string Timecode(int seconds, int frames) { return samplegame::Timecode(seconds * kFramesPerSecond + frames); }

std::string SceneScript(const char* picture, int seconds, const std::string& extraLines) {
    const std::string end = Timecode(seconds);
    // The background and the story music both run from 0 to the end timecode. Any extra lines go
    // between them and the closing Next, which fires at that same end time.
    return Command("CreateBG", {Timecode(0), "0", picture, end}) +
           Command("PlayBgm", {Timecode(0), kStoryMusic, end}) + extraLines + Command("Next", {end});
}

bool WriteSmallGame(const std::string& folder, const GamePlan& plan, std::string* error) {
    GameFiles all;
    AddSettings(all, plan);
    AddPictures(all);
    // On a sound or movie failure the function returns before any folder exists on disk. The movie
    // is encoded only when plan.bandsMovie is set.
    if (!AddSounds(all, error) || (plan.bandsMovie && !AddBandsMovie(all, error))) return false;
    for (const Script& s : plan.scripts) all.AddText("Script", s.name + ".tcs", s.text);
    GameFiles files;
    // Files are matched by "pack/path". For example, "System/SaveLoad/Save.png" in leftOut drops
    // the save screen picture while keeping everything else.
    for (const auto& [pack, entries] : all.Packs())
        for (const auto& [path, bytes] : entries)
            if (!plan.leftOut.count(pack + "/" + path)) files.Add(pack, path, bytes);
    const fs::path packs = fs::path(folder) / "Packs";
    std::error_code ec;
    // The error_code overload reports failure without throwing. A folder that already exists is
    // not an error.
    fs::create_directories(packs, ec);
    if (ec) {
        *error = "cannot create " + packs.string() + ": " + ec.message();
        return false;
    }
    return files.WritePacks(packs.string(), error);
}

}  // namespace integration
