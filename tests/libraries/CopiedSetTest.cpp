// The program and its three libraries go together: copied into a folder of
// their own, each of them finds the libraries it needs beside it, not in the
// build folder it was made in (which may be gone, or hold other versions).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the dynamic loader would load for `file`, as ldd lists it.
std::string LoadedFor(const fs::path& file) {
    std::string listed;
    FILE* ldd = popen(("ldd '" + file.string() + "' 2>&1").c_str(), "r");
    if (!ldd) return listed;
    char piece[4096];
    for (size_t n; (n = std::fread(piece, 1, sizeof piece, ldd)) > 0;) listed.append(piece, n);
    pclose(ldd);
    return listed;
}

// Where the loader finds the library `name` for `file`; empty if it does not.
std::string FoundAt(const std::string& listed, const std::string& name) {
    const size_t at = listed.find(name + " => ");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 4;
    return listed.substr(from, listed.find_first_of(" \n", from) - from);
}

TEST(CopiedSet, EachFileFindsTheLibrariesBesideIt) {
    const fs::path folder = fs::temp_directory_path() / ("meridalune-set-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path files[] = {MERIDALUNE_PROGRAM, PLATFORM_LIBRARY, PLOTWEAVE_LIBRARY, PANELRY_LIBRARY};
    for (const fs::path& file : files) fs::copy_file(file, folder / file.filename());
    const struct {
        const char* file;
        const char* needs[3];
    } cases[] = {
        {"meridalune", {"libmeridalune-platform.so", "libplotweave.so", "libpanelry.so"}},
        {"libplotweave.so", {"libmeridalune-platform.so"}},
        {"libpanelry.so", {"libmeridalune-platform.so", "libplotweave.so"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string listed = LoadedFor(folder / c.file);
        for (const char* needed : c.needs) {
            if (!needed) continue;
            EXPECT_EQ(FoundAt(listed, needed), (folder / needed).string()) << listed;
        }
    }
    fs::remove_all(folder);
}

}  // namespace
