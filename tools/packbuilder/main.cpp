// packbuilder: builds, lists and extracts the game's pack files.
//
//   packbuilder build <folder> <pack> [options]
//   packbuilder patch <folder> <base pack> <number 0-9> [options]   writes <base pack>.<nnn>
//   packbuilder list <pack>
//   packbuilder extract <pack> <folder>
//
// Build options:
//   --raw | --deflate | --auto   default storage of entries (auto: compressed when smaller)
//   --raw-files PATTERN          entries matching PATTERN are stored raw (repeatable)
//   --deflate-files PATTERN      entries matching PATTERN are compressed (repeatable)
//   --prefix N                   keep the first N (0-255) stored bytes of each entry in the index
//   --part PATTERN=N             put matching entries in part N (0-15, hexadecimal digit allowed)
//   --part-size BYTES            fill parts 0, 1, 2... up to this many bytes each
//   --attribute N                attribute word of every entry
// Patterns are shell wildcards over the entry name ("Voice/*.ogg"), letter case ignored.
// build refuses names the program could never open; --auto keeps streamed kinds
// (pictures, music, movies) raw. extract checks the whole index, then writes
// what the program would open, taking names as the program's lookup does; it
// refuses entries that would land on one file, names it cannot write and
// paths through a link in the folder, and goes on past entries it cannot extract,
// reporting each. list escapes control characters in names. list and extract
// name every entry the program leaves out of the index and then end with code 1.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "resources/CipherCode.h"
#include "tools/packbuilder/FolderPack.h"
#include "tools/packbuilder/PackListing.h"

namespace {

int Usage() {
    std::fputs(
        "usage: packbuilder build <folder> <pack> [options]\n"
        "       packbuilder patch <folder> <base pack> <number 0-9> [options]\n"
        "       packbuilder list <pack>\n"
        "       packbuilder extract <pack> <folder>\n"
        "options: --raw | --deflate | --auto, --raw-files PATTERN, --deflate-files PATTERN,\n"
        "         --prefix N, --part PATTERN=N, --part-size BYTES, --attribute N\n",
        stderr);
    return 2;
}

bool ParseNumber(const std::string& text, int base, unsigned long long max, unsigned long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (*end != '\0' || text[0] == '-' || v > max) return false;
    *out = v;
    return true;
}

bool ParseOptions(const std::vector<std::string>& args, size_t from, packbuilder::BuildOptions* o, std::string* error) {
    using packbuilder::Storage;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
        unsigned long long n = 0;
        if (a == "--raw") o->defaultStorage = Storage::Raw;
        else if (a == "--deflate") o->defaultStorage = Storage::Deflate;
        else if (a == "--auto") o->defaultStorage = Storage::Auto;
        else if (a == "--raw-files" || a == "--deflate-files") {
            if (!value(&v)) return false;
            o->storageRules.emplace_back(v, a == "--raw-files" ? Storage::Raw : Storage::Deflate);
        } else if (a == "--prefix") {
            if (!value(&v)) return false;
            if (!ParseNumber(v, 10, 255, &n)) return *error = "--prefix takes 0 to 255", false;
            o->prefixLength = uint8_t(n);
        } else if (a == "--part") {
            if (!value(&v)) return false;
            size_t eq = v.rfind('=');
            if (eq == std::string::npos || eq == 0 || !ParseNumber(v.substr(eq + 1), 16, 15, &n))
                return *error = "--part takes PATTERN=N with N from 0 to F", false;
            o->partRules.emplace_back(v.substr(0, eq), int(n));
        } else if (a == "--part-size") {
            if (!value(&v)) return false;
            if (!ParseNumber(v, 10, ~0ull, &n) || n == 0) return *error = "--part-size takes a byte count", false;
            o->partSize = n;
        } else if (a == "--attribute") {
            if (!value(&v)) return false;
            if (!ParseNumber(v, 0, 0xFFFFFFFFull, &n)) return *error = "--attribute takes a 32-bit number", false;
            o->attribute = uint32_t(n);
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    std::string error;
    std::vector<std::string> notes;
    bool ok = false;
    const std::string& cmd = args[0];
    if (cmd == "build" && args.size() >= 3) {
        packbuilder::BuildOptions o;
        ok = ParseOptions(args, 3, &o, &error) &&
             packbuilder::BuildPackFromFolder(args[1], args[2], o, key, &error, &notes);
    } else if (cmd == "patch" && args.size() >= 4) {
        packbuilder::BuildOptions o;
        unsigned long long n = 0;
        if (!ParseNumber(args[3], 10, 9, &n)) {
            error = "the patch number is 0 to 9";
        } else {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, ".%03llu", n);
            ok = ParseOptions(args, 4, &o, &error) &&
                 packbuilder::BuildPackFromFolder(args[1], args[2] + suffix, o, key, &error, &notes);
        }
    } else if (cmd == "list" && args.size() == 2) {
        ok = packbuilder::ListPack(args[1], key, std::cout, &error);
    } else if (cmd == "extract" && args.size() == 3) {
        ok = packbuilder::ExtractPack(args[1], args[2], key, &error, &notes);
    } else {
        return Usage();
    }
    for (const std::string& note : notes) std::fprintf(stderr, "packbuilder: warning: %s\n", note.c_str());
    if (!ok) {
        // One line per problem.
        size_t start = 0;
        for (size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1)
            std::fprintf(stderr, "packbuilder: %s\n", error.substr(start, end - start).c_str());
        std::fprintf(stderr, "packbuilder: %s\n", error.substr(start).c_str());
        return 1;
    }
    return 0;
}
