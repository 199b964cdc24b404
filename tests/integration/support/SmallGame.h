#pragma once
// A small game for the integration tests, made in code and written as packs
// with the program's own pack key: the settings files, flat pictures of one
// colour per screen (so a frame's pixels tell which screen is on top), menu
// music, story music and a click as pure tones of their own pitch (so the
// captured mix tells which one sounds), a font of block glyphs, and the
// scripts a test asks for. Scripts carry the names the route library gives
// its scenes, so the library leads from one to the next.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/samplegame/ScriptLines.h"

namespace integration {

// The colours (0xRRGGBB) the frame shows for each picture.
namespace colour {
constexpr uint32_t kTitleBackground = 0x203060;
constexpr uint32_t kTitleScreen = 0x3060D0;  // right half of the title screen; its left half is clear
constexpr uint32_t kEnding = 0xC02020;       // the title background after any ending
constexpr uint32_t kSceneA = 0x30C0C0;
constexpr uint32_t kSceneB = 0x80E040;
constexpr uint32_t kSystemBase = 0x606060;
constexpr uint32_t kLoading = 0xE0E020;
constexpr uint32_t kReturnQuestion = 0x802090;
constexpr uint32_t kQuitQuestion = 0xC020C0;
constexpr uint32_t kSaveScreen = 0x20A040;
constexpr uint32_t kLoadScreen = 0x20A0A0;
constexpr uint32_t kFeelingPopup = 0xE08020;
constexpr uint32_t kGallery = 0xA090E0;
// The settings screen's pages: general, sound, motion device.
constexpr uint32_t kSettingsGeneral = 0x4080F0;
constexpr uint32_t kSettingsSound = 0xF04080;
constexpr uint32_t kSettingsDevice = 0x80F040;
}  // namespace colour

// The settings screen's tabs (general, sound, motion device) and its close
// button: where to click them in the 800 x 600 frame of the 4:3 shape.
struct FramePoint {
    int x, y;
};
constexpr FramePoint kSettingsTabs[4] = {{107, 148}, {301, 148}, {495, 148}, {751, 102}};

// The pictures scripts can show (names without extension).
constexpr const char* kSceneA = "Event00/scene_a";
constexpr const char* kSceneB = "Event00/scene_b";

// A movie of two seconds at 24 frames a second, 800 x 452 like the pictures:
// four bands of half a second, each of one flat colour (0xRRGGBB).
constexpr const char* kBandsMovie = "Movie00/bands";
constexpr uint32_t kBandColours[4] = {0xC03030, 0x30C030, 0x3030C0, 0xC0C030};
constexpr int kBandFrames = 12;

// The tones (Hz) of the sounds, each a pure sine.
constexpr double kTitleTone = 440.0;
constexpr double kMenuTone = 660.0;
constexpr double kStoryTone = 330.0;
constexpr double kClickTone = 1320.0;
// The music names (intro "<name>_int", loop "<name>_loop") and the click.
constexpr const char* kTitleMusic = "BGM/title";
constexpr const char* kMenuMusic = "BGM/system";
constexpr const char* kStoryMusic = "BGM/story";

// A script: its name below the script folder ("00/00-01-A20") and its text.
struct Script {
    std::string name;
    std::string text;
};

// Script lines, with timecodes as "mm:ss:ff" (frames of 1/24 s).
std::string Timecode(int seconds, int frames = 0);
using samplegame::Command;
// A script of `seconds` that shows a picture and plays the story music from its
// start, then asks the route library for the next script.
std::string SceneScript(const char* picture, int seconds, const std::string& extraLines = "");

struct GamePlan {
    // "Ini/StartScript.ini" is written (the title opens; no logo).
    bool startSettings = true;
    // The first script of a new game.
    std::string startScript = "00/00-01-A00";
    // The engine settings' "[SaveFileName]".
    std::string slotFileName = "/Save/Slot%02d.dat";
    std::vector<Script> scripts;
    // Files of the game left out, by virtual path ("System/SaveLoad/Save.png"),
    // as in a damaged installation.
    std::set<std::string> leftOut;
    // The movie of bands is written.
    bool bandsMovie = false;
    // The graphics settings let movies decode into YUV pictures: the display
    // then takes them through a YUV surface stretched into a render texture.
    bool yuvVideo = false;
};

// Writes "<folder>/Packs/<pack>.GPK"; false with *error set on failure.
bool WriteSmallGame(const std::string& folder, const GamePlan& plan, std::string* error);

}  // namespace integration
