// fuzzseeds: writes the seed files of every fuzz target.
//
//   fuzzseeds <folder>
//
// Each target's seeds go to <folder>/<target name>/.
#include <cstdio>
#include <string>

#include "tools/fuzzseeds/FuzzSeeds.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: fuzzseeds <folder>\n", stderr);
        return 2;
    }
    fuzzseeds::SeedSet seeds;
    std::string error;
    if (!fuzzseeds::MakeSeeds(&seeds, &error) || !fuzzseeds::WriteSeeds(seeds, argv[1], &error)) {
        std::fprintf(stderr, "fuzzseeds: %s\n", error.c_str());
        return 1;
    }
    size_t files = 0;
    for (const auto& [target, list] : seeds) files += list.size();
    std::printf("%zu seeds for %zu targets written to %s\n", files, seeds.size(), argv[1]);
    return 0;
}
