// The player's language read at start-up from the game's engine settings file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/GameLanguage.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "tests/support/MemoryFile.h"

namespace {

// The game's files; a name starting with "Broken" stands for a pack entry the
// file system names as damaged whenever it is opened (it gives no file).
std::map<std::u16string, std::string>& Files() {
    static std::map<std::u16string, std::string> files;
    return files;
}

IFile* OpenFromMemory(const char16_t* path) {
    const std::u16string name = path;
    if (name.rfind(u"Broken", 0) == 0) {
        ReportFileProblemf(name, u"The pack entry %s is damaged.", u"パックのエントリ「%s」が壊れています。", name);
        return nullptr;
    }
    auto it = Files().find(name);
    if (it == Files().end()) return nullptr;
    IFile* file = new testsupport::MemoryFile(std::vector<uint8_t>(it->second.begin(), it->second.end()), name);
    file->AddRef();
    return file;
}

class GameLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetReportedFiles();
        SetGameFileOpener(&OpenFromMemory);
    }
    void TearDown() override {
        SetGameFileOpener(nullptr);
        SetProblemLanguageSource(nullptr);
        ResetEngineSettings();
        Files().clear();
        ForgetReportedFiles();
    }
};

// "[UseEnglish]" of the file the engine settings name under "[FILMEngine]",
// taken as the engine takes it: a file that is missing, larger than the
// engine reads, or silent about it, gives Japanese. The read says nothing of
// what is wrong with the file; the lines told from then on are in the
// language found.
TEST_F(GameLanguageTest, TheLanguageIsReadFromTheEngineSettingsFileAndNothingIsSaid) {
    const std::string english = "[UseEnglish]=\"1\"\r\n";
    struct Case {
        const char* what;
        const char16_t* named;  // by "[FILMEngine]"
        std::string file;       // at Ini/FILMEngine.ini
        bool english;
    } cases[] = {
        {"English", u"Ini/FILMEngine.ini", english, true},
        {"Japanese", u"Ini/FILMEngine.ini", "[UseEnglish]=\"0\"\r\n", false},
        {"not said", u"Ini/FILMEngine.ini", "[AgateUsing]=\"1\"\r\n", false},
        {"at the limit", u"Ini/FILMEngine.ini", english + std::string(1024 - english.size(), ' '), true},
        {"larger than the engine reads", u"Ini/FILMEngine.ini", english + std::string(1025 - english.size(), ' '),
         false},
        {"missing", u"Ini/Other.ini", english, false},
        {"no file named", nullptr, english, false},
        {"a damaged pack entry", u"BrokenIni/FILMEngine.ini", english, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetReportedFiles();
        SetProblemLanguageSource(nullptr);
        Files()[u"Ini/FILMEngine.ini"] = c.file;
        SetEngineSettingsText(c.named ? u"[FILMEngine]=\"" + std::u16string(c.named) + u"\"\r\n" : u"");
        testing::internal::CaptureStderr();
        ReadGameLanguage();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(GameUsesEnglish(), c.english);
        EXPECT_EQ(ProblemsInEnglish(), c.english);
        // The engine's own read names the file, in the language found.
        if (c.named && std::u16string(c.named).rfind(u"Broken", 0) == 0) {
            testing::internal::CaptureStderr();
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(ReadWholeFile(c.named, &bytes, false, kEngineSettingsFileBytes));
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "meridalune: パックのエントリ「BrokenIni/FILMEngine.ini」が壊れています。\n");
        }
    }
}

}  // namespace
