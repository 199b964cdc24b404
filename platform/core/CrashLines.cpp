#include "platform/core/CrashLines.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <exception>

#include "platform/core/ErrorOutput.h"

// The address checker's runtime, where the program has one: the checker
// calls it before it ends the process, its report written.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr std::chrono::milliseconds kCrashBound{1000};

ErrorOutput* g_output = nullptr;
std::terminate_handler g_terminate = nullptr;

void OnCrashSignal(int sig) {
    const int saved = errno;
    g_output->FlushAtCrash(kCrashBound);
    // The handler was reset to the default action as it was entered, and the
    // signal is not blocked in it: raised again, it ends the process as it
    // would have without the handler (a fault met again on return does too).
    raise(sig);
    errno = saved;
}

[[noreturn]] void OnTerminate() {
    // The program's lines before the report of the exception that ended it.
    g_output->FlushAtCrash(kCrashBound);
    if (g_terminate) g_terminate();
    std::abort();
}

void BeforeCheckerEnds() { g_output->FlushAtCrash(kCrashBound); }

}  // namespace

void KeepErrorLinesAtCrash() {
    if (g_output) return;
    g_output = &ProgramErrorOutput();
    // The signals whose default action dumps core.
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ}) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) != 0) continue;
        if ((was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL) continue;  // a checker's own
        struct sigaction action {};
        action.sa_handler = &OnCrashSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
        sigaction(sig, &action, nullptr);
    }
    g_terminate = std::set_terminate(&OnTerminate);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(&BeforeCheckerEnds);
}

void HoldErrorLinesForCheckerReport() {
    if (g_output) g_output->HoldForReport();
}
