#include "platform/window/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/ErrorOutput.h"
#include "platform/window/MessageCodes.h"

extern char** environ;

namespace wnd {
namespace {

// The box a process is started for, in its environment.
constexpr char kFlagsVar[] = "MERIDALUNE_BOX_FLAGS";
constexpr char kTextVar[] = "MERIDALUNE_BOX_TEXT";
constexpr char kCaptionVar[] = "MERIDALUNE_BOX_CAPTION";
constexpr char kParentVar[] = "MERIDALUNE_BOX_PARENT";
constexpr std::string_view kBoxVarPrefix = "MERIDALUNE_BOX_";
// The box's process ends with this plus the number of the button pressed; any
// other end (the box could not be shown, it was closed without a button, the
// display went away under it) is no answer.
constexpr int kAnswerBase = 64;
// How often the waiting caller asks whether to leave.
constexpr int kLookMs = 100;

struct Buttons {
    SDL_MessageBoxButtonData data[2];
    int count = 1;
};

Buttons ButtonsFor(uint32_t flags) {
    Buttons b;
    if ((flags & 0xF) == MB_YESNO) {
        b.data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        b.data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        b.count = 2;
    } else if ((flags & 0xF) == MB_OKCANCEL) {
        b.data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        b.data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        b.count = 2;
    } else {
        b.data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
    }
    return b;
}

bool Offered(uint32_t flags, int id) {
    const Buttons b = ButtonsFor(flags);
    for (int i = 0; i < b.count; ++i)
        if (b.data[i].buttonid == id) return true;
    return false;
}

// In a process started for a box: shows it and ends the process with the
// answer, before anything else of the program has run. Elsewhere nothing.
bool ShowBoxOfThisProcess() {
    const char* flagsText = std::getenv(kFlagsVar);
    if (!flagsText) return false;
    // The box goes with the program, however the program ends, and with this
    // process: SDL may show it from a process of its own, in this process's
    // group, which goes as a whole.
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) signal(sig, [](int) { kill(0, SIGKILL); });
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    const char* parent = std::getenv(kParentVar);
    if (!parent || std::strtol(parent, nullptr, 10) != getppid()) _exit(1);  // the program has gone already
    const uint32_t flags = uint32_t(std::strtoul(flagsText, nullptr, 10));
    const char* text = std::getenv(kTextVar);
    const char* caption = std::getenv(kCaptionVar);
    const uint32_t kind = (flags & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                          : (flags & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                             : SDL_MESSAGEBOX_INFORMATION;
    Buttons b = ButtonsFor(flags);
    const SDL_MessageBoxData data{kind, nullptr, caption ? caption : "", text ? text : "", b.count, b.data, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        WriteErrorLinef("meridalune: the message box cannot be shown: %s", SDL_GetError());
        _exit(1);
    }
    // Nothing of this process is kept: no exit handler or leak check runs.
    _exit(pressed >= 0 ? kAnswerBase + pressed : 0);
}

[[maybe_unused]] const bool g_boxShown = ShowBoxOfThisProcess();

// Waits at most `ms` for the process's end (its descriptor, where the system
// has one, becomes readable then).
void WaitForEnd(int processFd, int ms) {
    pollfd p{processFd, POLLIN, 0};
    poll(&p, processFd >= 0 ? 1 : 0, ms);
}

}  // namespace

int CautiousAnswer(uint32_t flags) {
    return (flags & 0xF) == MB_YESNO ? IDNO : (flags & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
}

int ShowBoxInOwnProcess(const std::string& text, const std::string& caption, uint32_t flags,
                        const std::function<bool()>& leave, std::string* why) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(kBoxVarPrefix)) env.emplace_back(*e);
    env.push_back(std::string(kFlagsVar) + "=" + std::to_string(flags));
    env.push_back(std::string(kTextVar) + "=" + text);
    env.push_back(std::string(kCaptionVar) + "=" + caption);
    env.push_back(std::string(kParentVar) + "=" + std::to_string(getpid()));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The box's process takes termination signals (the program's threads
    // block them for its watcher), leads a process group of its own and
    // inherits no descriptor but the standard ones.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, quit;
    sigemptyset(&none);
    sigemptyset(&quit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&quit, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &quit);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char name[] = "meridalune";
    char* argv[] = {name, nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (failed) {
        if (why) *why = std::strerror(failed);
        return -1;
    }

    const int processFd = int(syscall(SYS_pidfd_open, pid, 0));
    int answer = CautiousAnswer(flags);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status) && Offered(flags, WEXITSTATUS(status) - kAnswerBase))
                answer = WEXITSTATUS(status) - kAnswerBase;
            break;
        }
        if (r < 0 && errno != EINTR) break;  // no longer this process's child
        if (leave()) {
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        WaitForEnd(processFd, kLookMs);
    }
    if (processFd >= 0) close(processFd);
    return answer;
}

}  // namespace wnd
