// samplegame: writes the sample game's data folder.
//
//   samplegame <folder> [--no-log]
//
// The program finds its packs in the "Packs" folder next to it, so <folder> is
// normally the folder of the meridalune program.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/samplegame/SampleGame.h"

int main(int argc, char** argv) {
    samplegame::Options options;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-log") == 0) {
            options.errorLog = false;
        } else if (folder.empty() && argv[i][0] != '-') {
            folder = argv[i];
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.empty()) {
        std::fputs("usage: samplegame <folder> [--no-log]\n", stderr);
        return 2;
    }
    std::string error;
    if (!samplegame::WriteSampleGame(folder, options, &error)) {
        std::fprintf(stderr, "samplegame: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample game written to %s/Packs\n", folder.c_str());
    return 0;
}
