// Preloaded into the real program by the test of its end-of-run thread check:
// a thread that is not the program's own and never ends, which the check must
// tell of.
//
//   MERIDALUNE_TEST_STRAY_THREAD  the thread's name (at most 15 bytes). It
//                                 starts as the library loads, with every
//                                 signal blocked, so that the program's
//                                 termination signals still reach its watcher.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/frame/app/hook/PreloadedHook.h"

namespace {

void* Stray(void*) {
    for (;;) pause();
}

[[maybe_unused]] const bool g_started = [] {
    const char* name = std::getenv("MERIDALUNE_TEST_STRAY_THREAD");
    if (!name || !*name) return false;
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    pthread_t thread;
    const bool started = pthread_create(&thread, nullptr, &Stray, nullptr) == 0;
    if (started) {
        pthread_setname_np(thread, name);
        pthread_detach(thread);
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return started;
}();

}  // namespace
