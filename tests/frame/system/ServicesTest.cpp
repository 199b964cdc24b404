#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/Resources.h"
#include "platform/core/Text.h"
#include "tests/frame/system/TempDir.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class Services : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.Ok()); }
    TempDir m_tmp;
    const std::string& m_dir = m_tmp.Path();
};

TEST(Resources, DefaultSettingsAndKeyAreBuiltIn) {
    uint32_t size = 0;
    const uint8_t* ini = LoadResourceData(kDefaultSettingsResource, u"INI", &size);
    std::string text(reinterpret_cast<const char*>(ini), size);
    EXPECT_EQ(text.rfind("[Company]=\"Tessaly\"\r\n", 0), 0u);
    EXPECT_NE(text.find("[ConfigFile]=\"/Config.DAT\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("[CDDirectory]=\"Tessaly\\Meridalune\\Packs\\\""), std::string::npos);
    LoadResourceData(u"CIPHERCODE", u"code", &size);  // types compare without case
    EXPECT_EQ(size, 16u);
    EXPECT_THROW(LoadResourceData(105, u"INI", &size), ResourceNotFoundException);
    EXPECT_THROW(LoadResourceData(u"NOPE", u"CODE", &size), ResourceNotFoundException);
}

TEST_F(Services, ErrorLogNameAndLiteralLines) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 3;
    t.tm_sec = 0;
    EXPECT_EQ(ErrorLogNameFor(t), u"Err2026年1月5日9時3分0秒.txt");

    SetErrorLogEnabled(false);
    EXPECT_FALSE(MakeErrorLogName());
    std::u16string name = Utf8ToWide(m_dir) + u"/Err.txt";
    SetErrorLogName(name);
    ErrorLogPrintf(u"off %d", 1);  // nothing is written while off
    SetErrorLogEnabled(true);
    ErrorLogPrintf(u"Script %s: 100%% %d", u"表", 5);
    ErrorLogPrintf(u"%s", u"50% done %s");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 50; ++j) ErrorLogPrintf(u"%s", std::u16string(200, u'z'));
        });
    for (auto& th : threads) th.join();
    SetErrorLogEnabled(false);

    std::string log = Slurp(NativePath(name));
    EXPECT_EQ(log.rfind("Script \x95\x5c: 100% 5\n50% done %s\n", 0), 0u);
    // Every line is whole.
    std::istringstream lines(log.substr(log.find("%s\n") + 3));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, std::string(200, 'z'));
        ++count;
    }
    EXPECT_EQ(count, 200);
}

TEST_F(Services, ErrorLogFileIsMadeByTheFirstErrorWithTheRunsLineFirst) {
    std::u16string name = Utf8ToWide(m_dir) + u"/Err1.txt";
    SetErrorLogEnabled(true);
    SetErrorLogName(name);
    SetErrorLogFirstLine(u"Meridalune Ver1.00 started");
    // A run without errors leaves no file.
    EXPECT_FALSE(std::filesystem::exists(NativePath(name)));
    ErrorLogPrintf(u"first %d", 1);
    ErrorLogPrintf(u"second");
    EXPECT_EQ(Slurp(NativePath(name)), "Meridalune Ver1.00 started\nfirst 1\nsecond\n");
    // The next run's file starts with the line again.
    std::u16string next = Utf8ToWide(m_dir) + u"/Err2.txt";
    SetErrorLogName(next);
    EXPECT_FALSE(std::filesystem::exists(NativePath(next)));
    ErrorLogPrintf(u"third");
    EXPECT_EQ(Slurp(NativePath(next)), "Meridalune Ver1.00 started\nthird\n");
    SetErrorLogFirstLine(u"");
    SetErrorLogEnabled(false);
}

TEST_F(Services, ErrorLogLinesFromBeforeTheNameGoIntoTheRunsFile) {
    SetErrorLogName(u"");
    SetErrorLogEnabled(true);
    // Start-up: the log is on, its file not named yet.
    ErrorLogPrintf(u"the flag file %s is damaged", u"/Save/Flag.dat");
    // Up: the program names the run's file in its folder and sets its line.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    ASSERT_TRUE(MakeErrorLogName());
    const std::string name = m_dir + "/" + NativePath(GetErrorLogName());
    EXPECT_FALSE(std::filesystem::exists(name));
    SetErrorLogFirstLine(u"Meridalune Ver1.00 started");
    EXPECT_EQ(Slurp(name), "Meridalune Ver1.00 started\nthe flag file /Save/Flag.dat is damaged\n");
    ErrorLogPrintf(u"later");
    std::filesystem::current_path(before);
    EXPECT_EQ(Slurp(name), "Meridalune Ver1.00 started\nthe flag file /Save/Flag.dat is damaged\nlater\n");
    SetErrorLogFirstLine(u"");
    SetErrorLogEnabled(false);
}

// Start-up reads the user settings and the packs before the setting that
// switches the log on: what they report is kept until the run's file is named,
// then goes in after the run's first line, or is dropped when the log is off.
TEST_F(Services, ErrorLogKeepsStartUpLinesUntilItsSettingIsKnown) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "log on" : "log off");
        SetErrorLogName(u"");
        SetErrorLogEnabled(false);
        ErrorLogPrintf(u"The user settings file %s is damaged", u"/game/Config.DAT");
        SetErrorLogEnabled(on);
        EXPECT_EQ(MakeErrorLogName(u"Meridalune Ver1.00 started"), on);
        ErrorLogPrintf(u"later");
        SetErrorLogEnabled(true);  // switched on after start-up: nothing kept from before
        ErrorLogPrintf(u"after");
        if (on) {
            EXPECT_EQ(Slurp(m_dir + "/" + NativePath(GetErrorLogName())),
                      "Meridalune Ver1.00 started\nThe user settings file /game/Config.DAT is damaged\nlater\nafter\n");
        } else {
            EXPECT_TRUE(GetErrorLogName().empty());
        }
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) std::filesystem::remove(e.path());
    }
    std::filesystem::current_path(before);
    SetErrorLogFirstLine(u"");
    SetErrorLogEnabled(false);
}

TEST_F(Services, AtomicWriteReplacesOrLeavesTheOldFile) {
    std::string target = m_dir + "/Config.DAT";
    ASSERT_TRUE(WriteFileAtomically(target, "old", 3));
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("new contents", 12));
        w.Abandon();  // as if the process died here
        EXPECT_EQ(Slurp(target), "old");
        std::remove(w.TempPath().c_str());
    }
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("dropped", 7));
        // Destroyed without a commit: the temporary file goes away.
    }
    EXPECT_EQ(Slurp(target), "old");
    ASSERT_TRUE(WriteFileAtomically(target, "new", 3));
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_FALSE(WriteFileAtomically(m_dir + "/missing/x", "x", 1));
    // Only the target remains in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir)) ++entries;
    EXPECT_EQ(entries, 1u);
}

// A damaged file is kept under the first kept name that is free, whichever
// way the move refuses a taken name; copies kept before stay whole, the
// start-up sweep of temporary files leaves every kept copy, and with every
// kept name taken the file stays where it is.
TEST_F(Services, KeptCopiesTakeTheFirstFreeNameAndNeverReplaceOne) {
    const std::string target = m_dir + "/Config.DAT";
    for (NoReplaceMove how : {NoReplaceMove::Rename, NoReplaceMove::LinkThenUnlink}) {
        SCOPED_TRACE(how == NoReplaceMove::Rename ? "rename" : "link");
        SetNoReplaceMoveForTests(how);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directory(m_dir);
        // An older copy, a folder in the second name (with something in it),
        // and a file and then a folder to keep.
        std::ofstream(target + ".damaged") << "first";
        std::filesystem::create_directory(target + ".damaged-2");
        std::ofstream(target + ".damaged-2/inside") << "second";
        std::ofstream(target) << "third";
        std::string suffix;
        int error = 0;
        ASSERT_TRUE(KeepAsDamaged(target, &suffix, &error));
        EXPECT_EQ(suffix, ".damaged-3");
        std::filesystem::create_directory(target);
        std::ofstream(target + "/inside") << "fourth";
        ASSERT_TRUE(KeepAsDamaged(target, &suffix, &error));
        EXPECT_EQ(suffix, ".damaged-4");
        EXPECT_EQ(RemoveStaleTemporaryFiles(m_dir, {"Config.DAT"}), 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(Slurp(target + ".damaged"), "first");
        EXPECT_EQ(Slurp(target + ".damaged-2/inside"), "second");
        EXPECT_EQ(Slurp(target + ".damaged-3"), "third");
        EXPECT_EQ(Slurp(target + ".damaged-4/inside"), "fourth");

        for (int n = 5; n <= kMaxKeptCopies; ++n) std::ofstream(target + KeptCopySuffix(n)) << n;
        std::ofstream(target) << "fifth";
        EXPECT_FALSE(KeepAsDamaged(target, &suffix, &error));
        EXPECT_EQ(error, EEXIST);
        EXPECT_EQ(Slurp(target), "fifth");
        EXPECT_EQ(Slurp(target + KeptCopySuffix(kMaxKeptCopies)), std::to_string(kMaxKeptCopies));
        EXPECT_EQ(KeptCopyFailure(error, true), u"100 copies are kept already");
    }
    SetNoReplaceMoveForTests(NoReplaceMove::Rename);
}

}  // namespace
