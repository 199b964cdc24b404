#include "platform/core/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Opens `path` as `fd` (the lowest number free, as those below it are open).
bool OpenAs(int fd, const char* path, int flags) {
    int got;
    do {
        got = open(path, flags);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    if (got == fd) return true;
    // Should another number come, the file is moved to this one.
    const bool moved = dup2(got, fd) == fd;
    close(got);
    return moved;
}

}  // namespace

void OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (IsOpen(fd)) continue;
        if (!OpenAs(fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY))
            OpenAs(fd, "/", O_RDONLY | O_DIRECTORY);
    }
}
