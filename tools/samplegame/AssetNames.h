#pragma once
// The names the sample's files go by, shared by the scripts and settings that
// name them and the generators that make them. Names are virtual paths (the
// pack, a slash, the path inside it) without the extension the engine adds.

#include <string>

namespace samplegame {

constexpr int kStories = 6;
constexpr int kPicturesPerStory = 8;
constexpr int kVoicesPerStory = 10;
constexpr int kMusicBoxTunes = 41;

// Per story (1..6): the packs Event00..05, Voice00..05, Se00..05 hold its files.
inline std::string StoryDigit(int story) { return std::to_string(story - 1); }
inline std::string ScenePicture(int story, int k) {
    return "Event0" + StoryDigit(story) + "/bg" + std::to_string(story) + "_" + (k < 10 ? "0" : "") +
           std::to_string(k);
}
inline std::string Voice(int story, int k) {
    return "Voice0" + StoryDigit(story) + "/v" + std::to_string(story) + "_" + (k < 10 ? "0" : "") + std::to_string(k);
}
inline std::string SoundEffect(int story, const std::string& what) { return "Se0" + StoryDigit(story) + "/" + what; }
inline std::string StoryMusic(int story) { return "BGM/story0" + std::to_string(story); }

// The voice key of every voiced line; a picture's mouth frames go by it.
constexpr const char* kVoiceKey = "A";

// Music: "<name>_int" and "<name>_loop" for music with an intro; the ending
// music and the sound effects are single files.
constexpr const char* kTitleMusic = "BGM/title";
constexpr const char* kMenuMusic = "BGM/system";
constexpr const char* kEndingMusic = "BGM/ending";
inline std::string MusicBoxTune(int n) {
    return std::string("BGM/MR_BGM/mrbgm04_") + (n < 10 ? "0" : "") + std::to_string(n);
}

// Movies (".wmv").
constexpr const char* kLogoMovie = "Movie00/Logo";
constexpr const char* kStoryMovie = "Movie00/Harbour";

}  // namespace samplegame
