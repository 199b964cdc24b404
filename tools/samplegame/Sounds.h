#pragma once
// The sample's sounds, synthesised: music with an intro and a loop for every
// story, the title and the menus; the ending music; voices made of sung
// syllables; sound effects; the system sounds of the menus; and the short
// tunes the menu bar plays under the cursor. All Ogg Vorbis, mono.

#include <string>
#include <vector>

namespace samplegame {

class GameFiles;

constexpr int kSoundRate = 22050;

// Samples (floats from -1 to 1) of the chunks, for tests and the writer.
std::vector<float> MusicIntro(int theme);
std::vector<float> MusicLoop(int theme);
std::vector<float> VoiceLine(int story, int k, bool male);
std::vector<float> SoundEffectSamples(const std::string& what);

// Adds every sound to the packs "BGM", "SysSe", "Se00".."Se05" and
// "Voice00".."Voice05". False (with a reason) when encoding fails.
bool AddSounds(GameFiles& files, std::string* error);

}  // namespace samplegame
