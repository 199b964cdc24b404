#pragma once
// A private folder for a fuzz target's files, made once per run and removed at
// its end. It lies in memory (/dev/shm) where the system has that, so writing
// and reading an input's files costs no disk work; else in the temporary folder.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace mltest {

inline std::string MakeFuzzFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / (prefix + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    static std::string made;  // one folder per run
    made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return pattern;
}

// Writes an input's file as a new one: the old file goes first rather than
// being cut to nothing and written again, which some disk file systems answer
// by flushing the file at once (a stall of seconds on a busy disk, where
// there is no memory folder).
inline void WriteFuzzFile(const std::string& path, const void* data, size_t size) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
}

}  // namespace mltest
