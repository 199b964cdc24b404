#include "platform/core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A folder is safe for the lock when it is a real directory (not a link) owned
// by this user and not writable by others.
bool IsPrivateDirectory(const std::string& dir) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string SafeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        out.push_back(ok ? c : '_');
    }
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

}  // namespace

std::string InstanceLock::LockDirectory() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateDirectory(runtime)) return runtime;
    std::string dir = "/tmp/meridalune-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Someone else may have made it first: use it only when it is ours alone.
    return IsPrivateDirectory(dir) ? dir : std::string();
}

bool InstanceLock::Acquire(std::string_view name) {
    if (IsHeld()) return false;
    std::string dir = LockDirectory();
    if (dir.empty()) return false;
    std::string path = dir + "/" + SafeName(name) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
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
