// The program whose built-in engine settings name no user settings file
// (program/UnnamedUserSettings.cpp), started on the sample game: the start
// ends with exit code 1 and one line saying why, in the game's language, and
// no user settings file is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/CipherCode.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tools/packbuilder/FolderPack.h"
#include "tools/samplegame/IniFiles.h"

namespace fs = std::filesystem;

namespace {

// Patch 0 of the pack `base` ("<base>.GPK.000"), made by the pack builder,
// holds these files in place of the pack's own.
void WritePatch(const fs::path& packs, const std::string& base,
                const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path source = packs.parent_path() / ("patch-" + base);
    fs::remove_all(source);
    for (const auto& [name, bytes] : files) {
        fs::create_directories((source / name).parent_path());
        std::ofstream(source / name, std::ios::binary) << bytes;
    }
    const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    std::string error;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(source.string(), (packs / (base + ".GPK.000")).string(), {}, key,
                                                 &error))
        << error;
    fs::remove_all(source);
}

TEST(UnnamedUserSettings, TheStartEndsWithOneLineInTheGamesLanguage) {
    const struct {
        const char* what;
        bool english;  // "[UseEnglish]" of the game's engine settings file
        std::string said;
    } cases[] = {
        {"an English game", true, "cannot load the engine settings or find the user settings file"},
        {"a Japanese game", false, "エンジン設定を読み込めないか、ユーザー設定ファイルが見つかりません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("unnamed-settings", launch::Packs::Copied);
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        samplegame::IniOptions options;
        options.english = c.english;
        ASSERT_NO_FATAL_FAILURE(
            WritePatch(folder.Root() / "Packs", "Ini", {{"FILMEngine.ini", samplegame::EngineIni(options)}}));
        const fs::path errors = folder.Root() / "stderr.txt";
        EXPECT_EQ(launch::WaitExit(launch::Spawn(folder.Root(), {}, errors), 30), 1);
        EXPECT_EQ(launch::ReadAll(errors), "meridalune: " + c.said + "\n");
        EXPECT_FALSE(fs::exists(folder.Root() / "Config.DAT"));
    }
}

}  // namespace
