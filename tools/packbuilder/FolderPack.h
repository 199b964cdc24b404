#pragma once
// Building a pack from a folder: every regular file below it becomes an entry
// named by its path relative to the folder (with slashes), in name order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/packbuilder/PackWriter.h"

namespace packbuilder {

struct BuildOptions {
    Storage defaultStorage = Storage::Auto;
    // Patterns (shell wildcards over the entry name, ASCII case ignored) that
    // force an entry raw or compressed; the last matching rule wins.
    std::vector<std::pair<std::string, Storage>> storageRules;
    uint8_t prefixLength = 0;
    // Pattern -> part number; entries no rule places go to part 0, or, with a
    // part size, fill parts 0, 1, 2... in turn up to that many bytes each.
    std::vector<std::pair<std::string, int>> partRules;
    uint64_t partSize = 0;
    uint32_t attribute = 0;
};

// Refuses (false with the reason) a folder holding a name the program could
// never open: one with a small letter outside a-z (the program upper-cases
// every letter it looks up, but stores only a-z upper-cased), or two names that
// differ only in letter case (the program would only ever open the first).
// Streamed kinds asked to be compressed are stored so, with a warning: the
// program cannot open them.
bool CollectFolder(const std::string& folder, const BuildOptions& options, std::vector<PackInput>* out,
                   std::string* error, std::vector<std::string>* warnings = nullptr);
bool BuildPackFromFolder(const std::string& folder, const std::string& packPath, const BuildOptions& options,
                         const std::vector<uint8_t>& key, std::string* error,
                         std::vector<std::string>* warnings = nullptr);

// True when the name matches the pattern (*, ? and [..] as in the shell;
// '*' also crosses '/'); ASCII letters match in either case.
bool MatchPattern(const std::string& pattern, const std::string& name);

}  // namespace packbuilder
