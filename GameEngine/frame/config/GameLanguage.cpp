#include "GameEngine/frame/config/GameLanguage.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/ProblemReport.h"

namespace {
std::atomic<bool> g_english{false};
}  // namespace

bool SettingsTextUsesEnglish(const SettingsText& text) { return text.GetBool(u"[UseEnglish]", 0) != 0; }

void ReadGameLanguage() {
    const std::u16string path = GetEngineSettings().GetString(kEngineSettingsFileKey, u"");
    std::vector<uint8_t> bytes;
    bool tooLarge = false;  // given, so that a larger file leaves no trace line either
    bool read = false;
    {
        // A refused name or a damaged pack entry is told when the engine reads
        // the file, in the language found here.
        ProblemsUnsaid unsaid;
        read = !path.empty() && ReadWholeFile(path, &bytes, false, kEngineSettingsFileBytes, &tooLarge);
    }
    // As the engine takes it: what cannot be read gives every key its default.
    const SettingsText text =
        read ? SettingsText::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
             : SettingsText();
    g_english = SettingsTextUsesEnglish(text);
    SetProblemLanguageSource(&GameUsesEnglish);
}

bool GameUsesEnglish() { return g_english.load(); }
