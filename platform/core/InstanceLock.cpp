/*
 * Holds a per-user, single-holder lock as a non-blocking exclusive flock on a file, kept open
 * until Release. LockDirectory picks the folder: XDG_RUNTIME_DIR first, else a uid-named folder
 * under /tmp, and IsPrivateDirectory must pass either one. Acquire passes the name through
 * SafeName, opens the file and locks it. Each failure leaves a one-line reason in m_problem.
 */
#include "platform/core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool InstanceLock::IsPrivateDirectory(const std::string& dir, std::string* why) {
    // lstat rather than stat, so a symlink to a directory fails S_ISDIR instead of being followed;
    // the first check that fails in this order sets the reason.
    struct stat st {};
    std::string reason;
    if (lstat(dir.c_str(), &st) != 0)
        reason = "cannot look at the lock folder " + dir + ": " + std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        reason = "the lock folder " + dir + " is not a folder (a link or a file is in its place)";
    else if (st.st_uid != geteuid())
        reason = "the lock folder " + dir + " belongs to another user (uid " + std::to_string(st.st_uid) +
                 "), not to this one (uid " + std::to_string(geteuid()) + ")";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        reason = "the lock folder " + dir + " can be written by other users";
    // On success the empty reason is written too, so a reused string keeps no old text.
    if (why) *why = reason;
    return reason.empty();
}

namespace {

std::string SafeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        out.push_back(ok ? c : '_');
    }
    // "my app/1" becomes "my_app_1", an empty name becomes "_", and "." or ".." get a leading
    // underscore, so the result never names the folder or its parent.
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

}  // namespace

std::string InstanceLock::LockDirectory(std::string* problem) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // A relative or unsafe runtime folder is passed over with no reason given; only the fallback
    // reports one.
    if (runtime && runtime[0] == '/' && IsPrivateDirectory(runtime)) return runtime;
    std::string dir = "/tmp/meridalune-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (problem) *problem = "cannot create the lock folder " + dir + ": " + std::strerror(errno);
        return {};
    }
    // Someone else may have made it first: use it only when it is ours alone.
    return IsPrivateDirectory(dir, problem) ? dir : std::string();
}

bool InstanceLock::Acquire(std::string_view name) {
    if (IsHeld()) {
        m_problem = "the lock is held already";
        return false;
    }
    m_problem.clear();
    std::string dir = LockDirectory(&m_problem);
    if (dir.empty()) return false;
    std::string path = dir + "/" + SafeName(name) + ".lock";
    // O_NOFOLLOW refuses a symlink planted at the file's own name; O_CLOEXEC keeps child processes
    // from inheriting the descriptor and with it the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close can overwrite it; LOCK_NB makes a held lock fail at once
        // with EWOULDBLOCK instead of waiting.
        const int error = errno;
        close(fd);
        m_problem = error == EWOULDBLOCK ? "another instance is already running"
                                         : "cannot lock the lock file " + path + ": " + std::strerror(error);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void InstanceLock::Release() {
    if (m_fd < 0) return;
    // The file stays: removing it could let a second process lock a new file while
    // a third still holds the old one.
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
    m_path.clear();
}
