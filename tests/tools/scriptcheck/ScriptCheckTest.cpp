#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/scriptcheck/ScriptCheck.h"

using namespace FILM;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ScriptCheck, ListsRecordsWithLinesAndFrames) {
    std::ostringstream out;
    auto r = CheckScript(Bytes("# head\n[CreateBG]=\"00:00:01, 1, bg, 00:01:00\"\n\n[Exit]=\"\"\n"), ScriptCheckForm::Auto, out);
    EXPECT_EQ(r.commands, 2u);
    EXPECT_EQ(r.errorLine, 0u);
    EXPECT_EQ(out.str(), "2\t[CreateBG]\t1-24\t00:00:01 | 1 | bg | 00:01:00\n4\t[Exit]\t0-0\t\n");
}

// A line feed or a separator inside a quoted argument cannot be told from the
// end of a record or from the next argument unless it is escaped.
TEST(ScriptCheck, EscapesWhatWouldSplitARecord) {
    std::ostringstream out;
    auto r = CheckScript(Bytes("[PrintText]=\"00:00:01, two\nlines, a|b, back\\slash\ttab, 00:00:02\"\n[Exit]=\"\"\n"),
                         ScriptCheckForm::Ansi, out);
    EXPECT_EQ(r.commands, 2u);
    EXPECT_EQ(out.str(),
              "1\t[PrintText]\t1-2\t00:00:01 | two\\nlines | a\\|b | back\\\\slash\\ttab | 00:00:02\n"
              "3\t[Exit]\t0-0\t\n");
}

TEST(ScriptCheck, ReportsTheLineOfAnUnfinishedCommand) {
    for (ScriptCheckForm form : {ScriptCheckForm::Ansi, ScriptCheckForm::Unicode}) {
        std::ostringstream out;
        auto r = CheckScript(Bytes("[A]=\"1\"\n\n[B]=\"2,\n x"), form, out);
        EXPECT_EQ(r.commands, 1u);
        EXPECT_EQ(r.errorLine, 3u);
        EXPECT_NE(out.str().find("error: line 3:"), std::string::npos);
    }
    std::ostringstream out;
    auto r = CheckScript(Bytes("\xEF\xBB\xBF[A]=1\t2;\n[B]=3"), ScriptCheckForm::English, out);
    EXPECT_EQ(r.commands, 1u);
    EXPECT_EQ(r.errorLine, 2u);
}

}  // namespace
