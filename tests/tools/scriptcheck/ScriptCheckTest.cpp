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
// end of a record or from the next argument unless it is escaped; any other
// control character would reach the terminal raw (an escape byte starts a
// terminal command) and is written as its code.
TEST(ScriptCheck, EscapesWhatWouldSplitARecordAndEveryControlCharacter) {
    const struct {
        const char* what;
        std::string script;
        ScriptCheckForm form;
        std::string listing;
    } cases[] = {
        {"line breaks, tabs and separators",
         "[PrintText]=\"00:00:01, two\nlines, a|b, back\\slash\ttab, 00:00:02\"\n[Exit]=\"\"\n", ScriptCheckForm::Ansi,
         "1\t[PrintText]\t1-2\t00:00:01 | two\\nlines | a\\|b | back\\\\slash\\ttab | 00:00:02\n"
         "3\t[Exit]\t0-0\t\n"},
        {"8-bit control bytes",
         std::string("[Print\x01]=\"\x1B[2J, a\x7F\x08, \x0B\x0C\x1F\"\n"), ScriptCheckForm::Ansi,
         "1\t[Print\\x01]\t0-0\t\\x1B[2J | a\\x7F\\x08 | \\x0B\\x0C\\x1F\n"},
        {"a NUL byte", std::string("[A]=\"x\0y\"\n", 10), ScriptCheckForm::Ansi, "1\t[A]\t0-0\tx\\x00y\n"},
        {"C1 controls in UTF-8, and text around them kept",
         "\xEF\xBB\xBF[A]=\"\xC2\x85\xC2\x9B""31m, \xC2\xA0\xE3\x81\x82\x1B\"\n", ScriptCheckForm::Unicode,
         "1\t[A]\t0-0\t\\u0085\\u009B31m | \xC2\xA0\xE3\x81\x82\\x1B\n"},
        {"tab form", "\xEF\xBB\xBF[A]=a\x1B\tb\x7F;\n", ScriptCheckForm::English, "1\t[A]\t0-0\ta\\x1B | b\\x7F\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        const ScriptCheckResult r = CheckScript(Bytes(c.script), c.form, out);
        EXPECT_EQ(r.errorLine, 0u);
        const std::string listing = out.str();
        EXPECT_EQ(listing, c.listing);
        // Outside the escapes, only the layout's own tabs and line ends remain.
        for (unsigned char ch : listing)
            EXPECT_TRUE(ch == '\t' || ch == '\n' || (ch >= 0x20 && ch != 0x7F)) << int(ch);
    }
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
