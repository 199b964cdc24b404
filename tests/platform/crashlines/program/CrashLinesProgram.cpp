// Started by the crash tests: `crash_lines_program <crash> <lines> [held]`
// starts the error output as the program does (its writer and the crash
// handlers), writes <lines> lines through it ("line <n> of the program's")
// and then crashes. With "held", the writer writes none of them before the
// crash (as one a slow reader holds): they are all in the buffer then. The
// crashes: "abort" (abort()), "terminate" (an exception nobody catches),
// "heap" (a block freed twice: the C library finds its heap damaged, and
// aborts), "fault" (a read where nothing is mapped), "quit" (SIGQUIT, as from the
// terminal's Ctrl+\), "checker" (a write past a block, which the address
// checker of a checked build reports).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/core/CrashLines.h"
#include "platform/core/ErrorOutput.h"

// As the program: the address checker's report comes whole.
extern "C" void __asan_on_error() { HoldErrorLinesForCheckerReport(); }

namespace {

// Kept from the optimiser's view, so each fault really happens.
char* volatile g_block = nullptr;
int* volatile g_nowhere = reinterpret_cast<int*>(64);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    StartErrorOutput();
    KeepErrorLinesAtCrash();
    if (argc == 4 && std::strcmp(argv[3], "held") == 0) ProgramErrorOutput().HoldForReport();
    const int lines = std::atoi(argv[2]);
    for (int i = 0; i < lines; ++i) WriteErrorLinef("line %d of the program's", i);
    const char* crash = argv[1];
    if (std::strcmp(crash, "abort") == 0) std::abort();
    if (std::strcmp(crash, "terminate") == 0) throw std::runtime_error("nobody catches this");
    if (std::strcmp(crash, "heap") == 0) {
        g_block = static_cast<char*>(std::malloc(32));
        std::free(g_block);
        std::free(g_block);
    }
    if (std::strcmp(crash, "fault") == 0) return *g_nowhere;
    if (std::strcmp(crash, "quit") == 0) raise(SIGQUIT);
    if (std::strcmp(crash, "checker") == 0) {
        g_block = new char[8];
        g_block[8] = 1;
        delete[] g_block;
    }
    return 3;  // not crashed
}
