// What MERIDALUNE_HEADLESS asks of a run: only the values that say so, in any
// case; anything else is told in one line that names the values it takes.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/HeadlessChoice.h"

namespace {

// The value in quotes, or that there is none.
std::string Shown(const char* value) {
    if (!value) return "not set";
    std::string s = "\"";
    s += value;
    s += '"';
    return s;
}

TEST(HeadlessChoice, OnlyTheWordsForYesAndNoChoose) {
    const struct {
        const char* value;  // null: not set
        HeadlessChoice choice;
    } cases[] = {
        {nullptr, HeadlessChoice::Window},    {"", HeadlessChoice::Window},
        {"0", HeadlessChoice::Window},        {"no", HeadlessChoice::Window},
        {"NO", HeadlessChoice::Window},       {"false", HeadlessChoice::Window},
        {"False", HeadlessChoice::Window},    {"off", HeadlessChoice::Window},
        {"oFf", HeadlessChoice::Window},      {"1", HeadlessChoice::Headless},
        {"yes", HeadlessChoice::Headless},    {"Yes", HeadlessChoice::Headless},
        {"true", HeadlessChoice::Headless},   {"TRUE", HeadlessChoice::Headless},
        {"on", HeadlessChoice::Headless},     {"On", HeadlessChoice::Headless},
        {"maybe", HeadlessChoice::Unknown},   {"2", HeadlessChoice::Unknown},
        {"-1", HeadlessChoice::Unknown},      {"00", HeadlessChoice::Unknown},
        {"01", HeadlessChoice::Unknown},      {" 1", HeadlessChoice::Unknown},
        {"1 ", HeadlessChoice::Unknown},      {"yes\n", HeadlessChoice::Unknown},
        {"y", HeadlessChoice::Unknown},       {"n", HeadlessChoice::Unknown},
        {"tru", HeadlessChoice::Unknown},     {"yess", HeadlessChoice::Unknown},
        {"onn", HeadlessChoice::Unknown},     {"o", HeadlessChoice::Unknown},
        {"of", HeadlessChoice::Unknown},      {"falsey", HeadlessChoice::Unknown},
        {"n\xC3\xB8", HeadlessChoice::Unknown}, {"\x80", HeadlessChoice::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.value));
        EXPECT_EQ(ParseHeadless(c.value), c.choice);
    }
}

TEST(HeadlessChoice, TheProblemIsOneLineNamingTheVariableTheValueAndWhatItTakes) {
    EXPECT_EQ(HeadlessValueProblem("maybe"),
              "MERIDALUNE_HEADLESS=\"maybe\" is not a value it takes: 1, yes, true or on runs without a window; "
              "0, no, false, off or empty runs in a window");
    // Nothing a value holds breaks the line or hides where it ends.
    const std::string line = HeadlessValueProblem("a\nb\"c\x1B[2J\\");
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
    EXPECT_EQ(line.rfind("MERIDALUNE_HEADLESS=\"a\\nb\\\"c\\x1B[2J\\\\\" is not a value it takes: ", 0), 0u) << line;
}

}  // namespace
