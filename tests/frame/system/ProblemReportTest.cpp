#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Text.h"
#include "tests/frame/system/TempDir.h"

namespace {

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Reports `count` files named <prefix>0, <prefix>1, ... as unusable.
void ReportFiles(const char16_t* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::u16string path = prefix;
        path += Utf8ToWide(std::to_string(i));
        ReportFileProblem(path, path);
    }
}

class ProblemReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        ForgetReportedFiles();
    }
    void TearDown() override {
        ForgetReportedFiles();
        SetProblemLanguageSource(nullptr);
        SetErrorLogEnabled(false);
        SetErrorLogName(u"");
    }
    TempDir m_tmp;
};

// A file is named once in a run, whatever the case or slashes of its path, on
// stderr and in the error log; another file gets its own line.
TEST_F(ProblemReportTest, EachFileIsNamedOnce) {
    const std::string log = m_tmp.Path() + "/errors.txt";
    SetErrorLogEnabled(true);
    SetErrorLogName(Utf8ToWide(log));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReportFileProblem(u"Image/Title.png", u"the picture Image/Title.png is not a PNG"));
    EXPECT_FALSE(ReportFileProblem(u"image\\title.PNG", u"the picture image\\title.PNG is not a PNG"));
    EXPECT_FALSE(ReportFileProblem(u"Image/Title.png", u"again"));
    EXPECT_TRUE(ReportFileProblem(u"Image/Menu.png", u"the picture Image/Menu.png is not a PNG"));
    // No line names a file without a name.
    EXPECT_FALSE(ReportRefusedName(u""));
    EXPECT_FALSE(ReportUnopenedFile(u""));
    EXPECT_FALSE(ReportFileProblemf(u"", u"The picture file %s cannot be shown.", u"「%s」", u""));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "meridalune: the picture Image/Title.png is not a PNG\n"
              "meridalune: the picture Image/Menu.png is not a PNG\n");
    std::ifstream f(log);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "the picture Image/Title.png is not a PNG\nthe picture Image/Menu.png is not a PNG\n");

    // A new run (here: forgetting) names it again.
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReportFileProblem(u"Image/Title.png", u"once more"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "meridalune: once more\n");
}

// Lines follow the player's language once the engine says which it is.
TEST_F(ProblemReportTest, LinesAreInThePlayersLanguage) {
    static bool english = false;
    EXPECT_TRUE(ProblemsInEnglish());  // nothing known yet
    SetProblemLanguageSource([] { return english; });
    testing::internal::CaptureStderr();
    ReportFileProblemf(u"a.ogg", u"The sound file %s cannot be decoded.", u"サウンドファイル「%s」を再生できません。", u"a.ogg");
    english = true;
    ReportFileProblemf(u"b.ogg", u"The sound file %s cannot be decoded.", u"サウンドファイル「%s」を再生できません。", u"b.ogg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: サウンドファイル「a.ogg」を再生できません。\n"
              "meridalune: The sound file b.ogg cannot be decoded.\n");
}

// A game settings file that cannot be read is told in the player's language,
// with its kind and its path or, when the engine settings name none, what is
// missing; the English lines stay as they were.
TEST_F(ProblemReportTest, SettingsFileLinesAreInThePlayersLanguage) {
    static bool english = true;
    SetProblemLanguageSource([] { return english; });
    struct Case {
        bool english;
        const char16_t* what;
        const char16_t* path;
        const char* said;
    } cases[] = {
        {true, u"sound", u"Ini/DX8Sound.ini",
         "the sound settings file Ini/DX8Sound.ini is missing, damaged or longer than 1024 bytes"},
        {true, u"graphics", u"", "the engine settings name no graphics settings file"},
        {false, u"sound", u"Ini/DX8Sound.ini",
         "サウンド設定ファイル「Ini/DX8Sound.ini」がないか、壊れているか、1024バイトを超えています。"},
        {false, u"engine", u"Ini/FILMEngine.ini",
         "エンジン設定ファイル「Ini/FILMEngine.ini」がないか、壊れているか、1024バイトを超えています。"},
        {false, u"graphics", u"", "エンジン設定にグラフィック設定ファイルの指定がありません。"},
    };
    for (const Case& c : cases) {
        english = c.english;
        testing::internal::CaptureStderr();
        ReportSettingsFileProblem(c.what, c.path, 1024);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("meridalune: ") + c.said + "\n");
    }
}

// The line that ends the naming of files one by one is in the player's
// language too, and is the last line said.
TEST_F(ProblemReportTest, TheLineThatStopsTheNamingIsInThePlayersLanguage) {
    static bool english = true;
    SetProblemLanguageSource([] { return english; });
    const struct {
        bool english;
        const char* said;
    } cases[] = {
        {true, "more files cannot be used; they are not named one by one"},
        {false, "使えないファイルが多すぎるため、これ以降は一つずつ挙げません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        english = c.english;
        ForgetReportedFiles();
        testing::internal::CaptureStderr();
        ReportFiles(u"f", 5000);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string last = std::string("meridalune: ") + c.said + "\n";
        // Said once, as the last line.
        const size_t at = said.find(last);
        ASSERT_NE(at, std::string::npos) << said.substr(said.size() > 200 ? said.size() - 200 : 0);
        EXPECT_EQ(at + last.size(), said.size());
    }
}

// Lines reported while a read is made ahead of its time are dropped, and the
// files they name are named when they are reported again afterwards.
TEST_F(ProblemReportTest, UnsaidReadsNameNothing) {
    testing::internal::CaptureStderr();
    {
        ProblemsUnsaid unsaid;
        ReportProblem(u"not said");
        EXPECT_FALSE(ReportUnopenedFile(u"Ini/FILMEngine.ini"));
        // Other threads go on telling theirs.
        std::thread([] { ReportUnopenedFile(u"Other.ini"); }).join();
    }
    EXPECT_TRUE(ReportUnopenedFile(u"Ini/FILMEngine.ini"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: Unable to open file Other.ini\n"
              "meridalune: Unable to open file Ini/FILMEngine.ini\n");
}

// Endless distinct failures (a fuzz run, a folder of broken files) cannot grow
// the memory or the output without bound; threads reporting at once each get
// their file named exactly once.
TEST_F(ProblemReportTest, NamingIsBoundedAndThreadSafe) {
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([] { ReportFiles(u"f", 3000); });
    for (auto& t : threads) t.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said), 3000);
    testing::internal::CaptureStderr();
    ReportFiles(u"g", 10000);
    const std::string more = testing::internal::GetCapturedStderr();
    EXPECT_LT(Lines(more), 2000);
    const std::string last = "meridalune: more files cannot be used; they are not named one by one\n";
    ASSERT_GE(more.size(), last.size());
    EXPECT_EQ(more.substr(more.size() - last.size()), last);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReportFileProblem(u"h", u"h"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
