#include "platform/core/UnheldOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

bool MakeOutputUnheld(int fd) {
    struct stat was {};
    if (fstat(fd, &was) != 0 || !(S_ISFIFO(was.st_mode) || S_ISCHR(was.st_mode))) return false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
    // The same terminal or pipe, through a description of this process alone.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int own;
    do {
        own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & O_APPEND));
    } while (own < 0 && errno == EINTR);
    if (own < 0) return false;  // a pipe without a reader, a device that cannot be opened again
    struct stat now {};
    const bool same = fstat(own, &now) == 0 && now.st_dev == was.st_dev && now.st_ino == was.st_ino &&
                      now.st_rdev == was.st_rdev;
    const bool done = same && dup2(own, fd) == fd;
    close(own);
    return done;
}

void KeepOutputFromHoldingUp() {
    // A pipe whose reader has gone fails the write (EPIPE) instead.
    signal(SIGPIPE, SIG_IGN);
    MakeOutputUnheld(STDOUT_FILENO);
    MakeOutputUnheld(STDERR_FILENO);
}
