/*
 * Builds the sample story's words the same way on every run, with no stored state. A hash of the
 * story, the scene's running number and the line index decides whether the narrator or a named
 * figure speaks, picks the phrase, and picks the place that fills a phrase's PLACE marker,
 * capitalised when it opens a sentence. Choice answers hash only the story and scene, and titles
 * come from a fixed list of six.
 */
#include "tools/samplegame/SceneText.h"

#include <cstdint>

namespace samplegame {

namespace {

// Multiplies and xors the two inputs, then shifts and multiplies again, so inputs that differ by
// one give unrelated bit patterns.
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

template <size_t N>
const char* Pick(const char* const (&list)[N], uint32_t h) {
    // N is taken from the array's own size, so any hash value maps to a valid index.
    return list[h % N];
}

const char* const kPlaces[6] = {"the harbour", "the old road", "the lighthouse", "the festival square",
                                "the storm wall", "the tide pools"};

// Whether a word at this place of the text begins a sentence: it stands at
// the start, or after a full stop, question or exclamation mark and a space.
bool StartsSentence(const std::string& text, size_t at) {
    size_t i = at;
    while (i > 0 && text[i - 1] == ' ') --i;
    if (i == 0) return true;
    const char end = text[i - 1];
    // Requires at least one space before the word, so "end.PLACE" with no space does not count as
    // a new sentence; text made only of spaces before the word counts as a start.
    return i < at && (end == '.' || end == '?' || end == '!');
}

}  // namespace

std::string StoryTitle(int story) {
    static const char* const kTitles[6] = {"The Harbour Moon", "The Long Road", "The Lighthouse",
                                           "Lanterns of the Festival", "The Storm", "When the Tide Turns"};
    // Story 1 gives index 0 and story 6 gives 5; story 0 wraps to 5 and story 7 to 0.
    return kTitles[(story - 1 + 6) % 6];
}

SpokenLine SceneLine(int story, int sceneNumber, int k) {
    static const char* const kSpeakers[4] = {"", "Mira", "Tomas", "Elen"};
    static const char* const kNarration[] = {
        "The moon hangs low over PLACE and the water shines like glass.",
        "A cold wind comes in from the sea and the boats knock against the pier.",
        "Somewhere behind PLACE a bell rings twice and falls silent.",
        "The lamps along PLACE flicker one by one in the salty air.",
        "Gulls cry over PLACE as the clouds drift apart.",
        "Footsteps echo on the wet stones near PLACE.",
    };
    static const char* const kSpoken[] = {
        "Did you hear that? It came from PLACE.",
        "We should not stay here long. The tide is turning.",
        "I promised I would wait for you at PLACE.",
        "Look at the light out there. It has never shone like this before.",
        "Whatever happens tonight - I am glad you came.",
        "They say the moon remembers every ship that never came home.",
        "Let us go on. PLACE is not far now.",
        "I found the old map again. Someone has drawn on it.",
        "Can you keep a secret? Just for tonight?",
        "The festival lanterns are ready. Only the wind is missing.",
    };
    // The story is scaled by 7919 before the scene number is added, so story 1 scene 2 and story 2
    // scene 1 seed different hashes.
    const uint32_t h = Hash(static_cast<uint32_t>(story * 7919 + sceneNumber), static_cast<uint32_t>(k));
    SpokenLine line;
    // About one line in three is narration, decided by the hash bits from 8 upward.
    const bool narrator = (h >> 8) % 3 == 0;
    // The index runs from 1 to 3, so it never picks the empty entry at index 0.
    line.speaker = narrator ? "" : kSpeakers[1 + (h >> 4) % 3];
    line.male = line.speaker == "Tomas";
    std::string text = narrator ? Pick(kNarration, h) : Pick(kSpoken, h);
    // Bit 20 chooses the story's own place or the next one: story 6 with the bit set gives (5 + 1)
    // % 6 = 0, "the harbour".
    const std::string place = kPlaces[(story - 1 + static_cast<int>((h >> 20) % 2)) % 6];
    if (auto at = text.find("PLACE"); at != std::string::npos) {
        std::string p = place;
        // Every place starts with a lowercase letter, so shifting its first character gives "The
        // ..." at a sentence start.
        if (StartsSentence(text, at)) p[0] = static_cast<char>(p[0] - 'a' + 'A');
        text.replace(at, 5, p);
    }
    line.text = text;
    return line;
}

std::string ChoiceText(int story, int sceneNumber, int pick) {
    static const char* const kFirst[] = {"Follow the light", "Take her hand", "Go down to the pier",
                                         "Open the letter", "Ring the bell", "Wait for the tide"};
    static const char* const kSecond[] = {"Stay by the sea", "Look away", "Climb to the lighthouse",
                                          "Keep it sealed", "Walk on in silence", "Run before the storm"};
    const uint32_t h = Hash(static_cast<uint32_t>(story), static_cast<uint32_t>(sceneNumber));
    // The second answer reads the hash shifted by 3, so the two answers come from different bits
    // of the same value.
    return pick == 0 ? Pick(kFirst, h) : Pick(kSecond, h >> 3);
}

}  // namespace samplegame
