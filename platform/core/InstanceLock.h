#pragma once
// Per-user single-instance lock: an exclusive flock on a file in the user's
// runtime directory ($XDG_RUNTIME_DIR, else a private folder /tmp/<prefix>-<uid>
// that this user owns). Unlike a global name, another user cannot take it, and
// the kernel drops it when the process ends however it ends.

#include <string>
#include <string_view>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of that name. False when another holder has it, or when no
    // safe place for the lock file exists. Characters other than letters, digits,
    // '-', '_' and '.' in the name become '_'.
    bool Acquire(std::string_view name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The lock file's path while held (empty otherwise).
    const std::string& GetPath() const { return m_path; }

    // The folder lock files go to; empty when none is safe to use.
    static std::string LockDirectory();

private:
    int m_fd = -1;
    std::string m_path;
};
