// savedump: prints a flag file, or the flag images inside a slot file.
//
//   savedump FILE                 the image at the start (the flag file)
//   savedump --offset N FILE      the image at byte N
//   savedump --scan FILE          every image found in the file
//
// Exit code 0 when what was asked for reads whole, 1 otherwise, 2 on bad usage.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/savedump/SaveDump.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: savedump [--offset N | --scan] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    size_t offset = 0;
    bool scan = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scan") {
            scan = true;
        } else if (a == "--offset" && i + 1 < argc) {
            char* end = nullptr;
            offset = std::strtoull(argv[++i], &end, 0);
            if (!end || *end) return Usage();
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file << ": cannot read the file\n";
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (scan) {
        const size_t n = FILM::DumpAllImages(bytes, std::cout);
        std::cout << file << ": " << n << " images read whole\n";
        return n ? 0 : 1;
    }
    return FILM::DumpImage(bytes, offset, std::cout) ? 0 : 1;
}
