/*
 * Tests loading scripts from a program folder. Each test makes a fresh temporary directory, points
 * the module, start and file-system roots at it, and writes loose script files below it. Load
 * sends each file through LoadScript into a ScriptParser that appends to the caller's vector. Load
 * adds "English/" to the folder only when the format's english flag is set, so the same name
 * reaches a different file in each mode. The cases cover both folders, a missing name, names that
 * climb out of the Script folder, and an empty file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Text.h"

using namespace FILM;
namespace fs = std::filesystem;

namespace {

// A program folder in a temp directory holding loose script files.
class ScriptFolderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ml_scripts_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern becomes the created directory's path; a
        // null return stops the test before any root is set to it.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        SetModuleDirectory(Utf8ToWide(m_root));
        SetStartDirectory(Utf8ToWide(m_root));
        ConfigureFileSystem({u".GPK", Utf8ToWide(m_root), Utf8ToWide(m_root), true});
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_root, ec);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        fs::path p = fs::path(m_root) / relative;
        fs::create_directories(p.parent_path());
        // Binary mode writes bytes such as a BOM unchanged.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The script folder as the engine forms it: "English/" appended in English mode.
    ScriptLoadError Load(std::u16string_view name, ScriptFormat format, std::vector<ScriptCommand>* out) {
        ScriptParser parser(*out);
        return LoadScript(format.english ? u"Script/English/" : u"Script/", name, format, parser);
    }
    std::string m_root;
};

TEST_F(ScriptFolderTest, EnglishScriptsLiveBelowEnglish) {
    Write("Script/s01/a001.tcs", "[Next]=\"00:00:01\"");
    // The English copy has the .eng.tcs suffix, a UTF-8 BOM and the unquoted form ended by ";",
    // while the Japanese one is quoted; each must still give a single [Next] record.
    Write("Script/English/s01/a001.eng.tcs", "\xEF\xBB\xBF[Next]=00:00:02;");
    std::vector<ScriptCommand> jp, en;
    EXPECT_EQ(Load(u"s01/a001", ScriptFormat{false, false}, &jp), ScriptLoadError::None);
    EXPECT_EQ(Load(u"s01/a001", ScriptFormat{true, true}, &en), ScriptLoadError::None);
    ASSERT_EQ(jp.size(), 1u);
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(jp[0].args[0], u"00:00:01");
    EXPECT_EQ(en[0].args[0], u"00:00:02");
}

TEST_F(ScriptFolderTest, MissingBadAndEmptyScripts) {
    Write("Script/empty.tcs", "");
    // secret.tcs lies in the root, outside Script/, where "Script/../secret" would lead; BadName
    // shows the name is refused before any lookup.
    Write("secret.tcs", "[Next]=\"00:00:01\"");
    std::vector<ScriptCommand> r;
    EXPECT_EQ(Load(u"none", ScriptFormat{}, &r), ScriptLoadError::NotFound);
    EXPECT_EQ(Load(u"../secret", ScriptFormat{}, &r), ScriptLoadError::BadName);
    EXPECT_EQ(Load(u"/secret", ScriptFormat{}, &r), ScriptLoadError::BadName);
    // An empty Unicode file is a script without commands, not a failure.
    EXPECT_EQ(Load(u"empty", ScriptFormat{true, false}, &r), ScriptLoadError::None);
    // r is still empty, so the three failed loads above appended nothing either.
    EXPECT_TRUE(r.empty());
}

}  // namespace
