// The route compiler refuses route files that say what no table can hold,
// naming the file, instead of leaving the line out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/frame/system/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The compiler's exit code, or -1 when it did not exit normally, and everything it wrote to
// standard error.
struct Compiled {
    int code;
    std::string said;
};

// Compiles the shipped route files with extra lines at the end of one of them.
Compiled CompileWith(const std::string& route, const std::string& extra) {
    // Each run copies the data into its own temporary directory, so appended lines never reach
    // ROUTE_DATA_DIR and no run sees another run's lines.
    TempDir dir;
    const fs::path data = fs::path(dir.Path()) / "data";
    fs::copy(ROUTE_DATA_DIR, data);
    // Append mode puts the extra lines after the file's own lines; an empty extra leaves the files
    // as shipped.
    if (!extra.empty()) std::ofstream(data / route, std::ios::app) << extra;
    std::string files;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().extension() == ".route") files += " '" + e.path().string() + "'";
    const std::string err = dir.Path() + "/err.txt";
    // Every path is single-quoted for the shell, and standard error goes to err.txt so it can be
    // read back.
    const std::string command =
        std::string("'") + ROUTE_COMPILER + "' '" + dir.Path() + "/out.cpp'" + files + " 2>'" + err + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said.str()};
}

TEST(RouteCompiler, RefusesALinkElseThatNamesNoUsableScene) {
    // The unchanged files must compile, so any failure below can come only from the added line.
    EXPECT_EQ(CompileWith("route19.route", "").code, 0);
    struct Case {
        const char* what;
        const char* route;
        const char* line;
        const char* said;
    } cases[] = {
        {"a scene the route does not have", "route19.route", "linkelse 99 3\n", "linkelse names no scene of the route"},
        {"the story's first scene, which nothing leads to", "route00.route", "linkelse 0 1\n",
         "linkelse names no other predecessor"},
        {"not a number", "route19.route", "linkelse 2x 3\n", "not a number: 2x"},
    };
    // Each case needs a nonzero exit, and the message must name both the route file and the
    // reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Compiled run = CompileWith(c.route, c.line);
        EXPECT_NE(run.code, 0);
        EXPECT_NE(run.said.find(c.route), std::string::npos) << run.said;
        EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
    }
}

}  // namespace
