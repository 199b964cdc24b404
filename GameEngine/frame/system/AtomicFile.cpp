#include "GameEngine/frame/system/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

AtomicFileWriter::AtomicFileWriter(std::string nativePath) : m_target(std::move(nativePath)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!m_done) Discard();
}

bool AtomicFileWriter::Open() {
    if (m_fd >= 0 || m_done || m_target.empty()) return false;
    std::string pattern = m_target + ".tmp-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        m_failed = true;
        return false;
    }
    fchmod(fd, 0644);
    m_fd = fd;
    m_temp = buf.data();
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
    if (m_fd < 0 || m_failed) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(m_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (m_fd < 0 || m_failed || m_done) {
        Discard();
        return false;
    }
    bool ok = fsync(m_fd) == 0;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        Discard();
        return false;
    }
    m_done = true;
    // Make the rename itself durable.
    std::string dir = m_target.substr(0, m_target.find_last_of('/') + 1);
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

void AtomicFileWriter::Abandon() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_done = true;
}

void AtomicFileWriter::Discard() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) unlink(m_temp.c_str());
    m_temp.clear();
    m_done = true;
}

bool WriteFileAtomically(std::string_view nativePath, const void* data, size_t size) {
    AtomicFileWriter w{std::string(nativePath)};
    return w.Open() && w.Write(data, size) && w.Commit();
}
