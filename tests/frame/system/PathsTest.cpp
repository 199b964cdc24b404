/*
 * Checks the path helpers against a fixed program folder, /opt/game. SetUp saves the real program
 * folder before replacing it, and TearDown puts it back. The filesystem checks work in a fresh
 * TempDir.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GameEngine/frame/system/Paths.h"
#include "tests/frame/system/TempDir.h"
#include "platform/core/Text.h"

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        m_savedModule = GetModuleDirectory();
        SetModuleDirectory(u"/opt/game");
    }
    void TearDown() override { SetModuleDirectory(m_savedModule); }
    std::u16string Dir() const { return m_tmp.WidePath(); }

    TempDir m_tmp;
    std::u16string m_savedModule;
};

TEST_F(PathsTest, MakeLocalPathFollowsTheProgramFolder) {
    struct Case {
        std::u16string in;
        std::u16string want;
    } cases[] = {
        {u"/Config.DAT", u"/opt/game/Config.DAT"},
        {u"\\Save\\slot01.dat", u"/opt/game/Save/slot01.dat"},
        {u"Packs/Ini.GPK", u"/opt/game/Packs/Ini.GPK"},
        {u"C:/Games/x.dat", u"C:/Games/x.dat"},
        {u"", u""},
    };
    // Rooted paths and relative ones are joined onto the program folder, with backslashes turned
    // into '/'. A drive path is kept as given, and empty input stays empty.
    for (const auto& c : cases) EXPECT_EQ(MakeLocalPath(c.in), c.want);

    char16_t out[32];
    // "/opt/game/a" is 11 units, so it needs a 12-unit buffer.
    EXPECT_TRUE(MakeLocalPath(u"/a", out, 32));
    EXPECT_EQ(std::u16string(out), u"/opt/game/a");
    EXPECT_FALSE(MakeLocalPath(u"/a", out, 11));  // 11 units and the terminator do not fit
    EXPECT_TRUE(MakeLocalPath(u"/a", out, 12));
    // In the buffer form, empty and null input fail, unlike the string form, which returns empty.
    EXPECT_FALSE(MakeLocalPath(u"", out, 32));
    EXPECT_FALSE(MakeLocalPath(static_cast<const char16_t*>(nullptr), out, 32));
}

TEST_F(PathsTest, RootedPathsAndPathParts) {
    EXPECT_TRUE(IsRootedPath(u"/Config.DAT"));
    EXPECT_TRUE(IsRootedPath(u"\\x"));
    // A drive letter counts as rooted even without a separator after it.
    EXPECT_TRUE(IsRootedPath(u"D:x"));
    EXPECT_FALSE(IsRootedPath(u"Ini/DX9Graphic.ini"));
    EXPECT_FALSE(IsRootedPath(u""));
    // The separator before the file name is kept, and mixed separators are left as they are.
    EXPECT_EQ(GetDirectoryPart(u"a\\b/c.txt"), u"a\\b/");
    EXPECT_EQ(GetDirectoryPart(u"c.txt"), u"");
    std::u16string p = u"a";
    AddTrailingBackslash(p);
    // A '/' is added once; a path that already ends in one, or an empty path, is left alone.
    EXPECT_EQ(p, u"a/");
    AddTrailingBackslash(p);
    EXPECT_EQ(p, u"a/");
    std::u16string e;
    AddTrailingBackslash(e);
    EXPECT_EQ(e, u"");
}

TEST_F(PathsTest, CreateDirectoryTreeAndFileExists) {
    // Mixed separators are accepted, and every missing level is created.
    std::u16string deep = Dir() + u"/a\\b/c";
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(CreateDirectoryTree(deep + u"/"));  // an existing folder is success
    EXPECT_FALSE(FileExists(deep));                  // a directory is not a file

    std::u16string file = deep + u"/表.txt";
    EXPECT_FALSE(FileExists(file));
    std::ofstream(NativePath(file)) << "x";
    EXPECT_TRUE(FileExists(file));
    // The '*' is taken literally, not as a pattern to match.
    EXPECT_FALSE(FileExists(deep + u"/*.txt"));  // no wildcard search
    // Creating a folder fails when a file sits where one level of the path should be.
    EXPECT_FALSE(CreateDirectoryTree(file + u"/sub"));  // a file is in the way
}

}  // namespace
