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
    // safe place for the lock file exists; Problem() then says which, in one
    // line. Characters other than letters, digits, '-', '_' and '.' in the name
    // become '_'.
    bool Acquire(std::string_view name);
    // Why the last Acquire failed (empty after a success).
    const std::string& Problem() const { return m_problem; }
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The lock file's path while held (empty otherwise).
    const std::string& GetPath() const { return m_path; }

    // The folder lock files go to; empty when none is safe to use (problem,
    // when given, then says why).
    static std::string LockDirectory(std::string* problem = nullptr);
    // True when a folder is safe for lock files: a real folder (not a link),
    // this user's, and not writable by others. Otherwise *problem (when given)
    // says what is wrong with it.
    static bool IsPrivateDirectory(const std::string& dir, std::string* problem = nullptr);

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_problem;
};
