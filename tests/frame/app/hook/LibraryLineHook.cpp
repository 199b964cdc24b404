// Preloaded into the real program by the tests of its end on a stalled error
// output: a library of the process that prints a line of its own to stderr
// through the C library, as a sound or graphics library does. Where stderr
// takes nothing (a terminal the player stopped), the line waits there, and
// holds the C library's stderr while it waits.
//
//   MERIDALUNE_TEST_LIBRARY_LINE  the line. A thread of the library's writes
//                                 it once MERIDALUNE_TEST_ARM exists (a file
//                                 the test creates at the moment of its
//                                 choice), looking for it every 20 ms.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/frame/app/hook/PreloadedHook.h"

namespace {

struct Line {
    std::string text, arm;
};

void* PrintWhenArmed(void* given) {
    const Line* line = static_cast<const Line*>(given);
    const timespec pause{0, 20 * 1000000};
    while (access(line->arm.c_str(), F_OK) != 0) nanosleep(&pause, nullptr);
    std::fprintf(stderr, "%s\n", line->text.c_str());
    return nullptr;
}

[[maybe_unused]] const bool g_started = [] {
    const char* text = std::getenv("MERIDALUNE_TEST_LIBRARY_LINE");
    const char* arm = std::getenv("MERIDALUNE_TEST_ARM");
    if (!text || !arm) return false;
    static const Line line{text, arm};
    // Every signal blocked, so that the program's termination signals still
    // reach its watcher.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    pthread_t thread;
    const bool started = pthread_create(&thread, nullptr, &PrintWhenArmed, const_cast<Line*>(&line)) == 0;
    if (started) {
        pthread_setname_np(thread, "library line");
        pthread_detach(thread);
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return started;
}();

}  // namespace
