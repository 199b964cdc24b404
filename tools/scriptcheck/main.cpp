// scriptcheck: lists the command records of script files, or their first error.
//
//   scriptcheck [--form auto|ansi|unicode|english] FILE...
//
// Exit code 0 when every file scans cleanly, 1 on an error, 2 on bad usage.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/scriptcheck/ScriptCheck.h"

namespace {

// Exit code 2 marks bad usage, apart from 1 for files that cannot be read or scan with an error.
int Usage() {
    std::fprintf(stderr, "usage: scriptcheck [--form auto|ansi|unicode|english] FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    FILM::ScriptCheckForm form = FILM::ScriptCheckForm::Auto;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The last --form given applies to every file, wherever it stands. A --form with nothing
        // after it is taken as a file name.
        if (a == "--form" && i + 1 < argc) {
            const std::string f = argv[++i];
            if (f == "auto") form = FILM::ScriptCheckForm::Auto;
            else if (f == "ansi") form = FILM::ScriptCheckForm::Ansi;
            else if (f == "unicode") form = FILM::ScriptCheckForm::Unicode;
            else if (f == "english") form = FILM::ScriptCheckForm::English;
            else return Usage();
        } else {
            // Any other argument, even one starting with '-', is a file.
            files.push_back(a);
        }
    }
    if (files.empty()) return Usage();
    int status = 0;
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        // An unreadable file sets the status, but the remaining files are still checked.
        if (!in) {
            std::cerr << name << ": cannot read the file\n";
            status = 1;
            continue;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The header separates the outputs only when several files are listed.
        if (files.size() > 1) std::cout << "== " << name << '\n';
        const FILM::ScriptCheckResult r = FILM::CheckScript(bytes, form, std::cout);
        // CheckScript stops at the first error, so at most one is counted per file.
        std::cout << name << ": " << r.commands << " commands" << (r.errorLine ? ", 1 error" : "") << '\n';
        if (r.errorLine) status = 1;
    }
    return status;
}
