#pragma once
// A test that needs something the machine may lack (a font, a virtual X
// server, an audio driver, a right only root has) skips itself where it is
// missing, but fails instead when every test must run: MERIDALUNE_REQUIRE_ALL=1,
// as the CI script sets, so a machine that lost a package is noticed.
//
//   if (!std::filesystem::exists(kFont)) ML_SKIP_OR_FAIL("fonts-dejavu-core is not installed");

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace mltest {

inline bool AllTestsRequired() {
    const char* value = std::getenv("MERIDALUNE_REQUIRE_ALL");
    return value && std::strcmp(value, "1") == 0;
}

// Records the skip, or the failure, at the caller's line.
inline void SkipOrFail(const char* file, int line, const std::string& why) {
    if (AllTestsRequired())
        GTEST_MESSAGE_AT_(file, line, (why + " (MERIDALUNE_REQUIRE_ALL=1: no test may skip)").c_str(),
                          ::testing::TestPartResult::kFatalFailure);
    else
        GTEST_MESSAGE_AT_(file, line, why.c_str(), ::testing::TestPartResult::kSkip);
}

}  // namespace mltest

// Returns from the test body, as GTEST_SKIP and GTEST_FAIL do.
#define ML_SKIP_OR_FAIL(why) return ::mltest::SkipOrFail(__FILE__, __LINE__, (why))
