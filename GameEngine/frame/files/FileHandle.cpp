#include "GameEngine/frame/files/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/WorkProgress.h"

namespace {
// Transfers are split into chunks of at most 1 GiB.
constexpr uint64_t kChunk = 0x40000000;

// Opens a plain file for reading; -1 for anything else. A pipe, a device or
// a socket in its place is not waited on: opening a pipe waits for a writer
// that may never come.
int OpenPlainFile(const char* path) {
    const int fd = AsFileOperation([&] { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    struct stat st;
    if (fd >= 0 && (AsFileOperation([&] { return ::fstat(fd, &st); }) != 0 || !S_ISREG(st.st_mode))) {
        AsFileOperation([&] { return ::close(fd); });
        return -1;
    }
    return fd;
}
}  // namespace

FileHandle::FileHandle(const char16_t* path, int mode) {
    if (!Open(path, mode)) throw CanNotOpenFileException();
}

FileHandle::~FileHandle() { Close(); }

bool FileHandle::Open(const char16_t* path, int mode) {
    if (m_open || !path || mode < kModeRead || mode > kModeAppend) return false;
    std::string host = NativePath(path);
    int fd = -1;
    if (mode == kModeRead) {
        auto found = FindPathNoCase(host);
        if (!found) return false;
        fd = OpenPlainFile(found->c_str());
    } else {
        std::string target = ResolvePathForWrite(host);
        int flags = O_CLOEXEC | O_CREAT | (mode == kModeWrite ? O_WRONLY | O_TRUNC : O_RDWR);
        fd = AsFileOperation([&] { return ::open(target.c_str(), flags, 0644); });
        if (fd >= 0) ForgetFolderOf(target);  // it may be new in its folder
        if (fd >= 0 && mode == kModeAppend) AsFileOperation([&] { return ::lseek(fd, 0, SEEK_END); });
    }
    if (fd < 0) return false;
    m_fd = fd;
    m_open = true;
    return true;
}

bool FileHandle::Close() {
    if (!m_open) return false;
    m_open = false;
    AsFileOperation([&] { return ::close(m_fd); });
    m_fd = -1;
    return true;
}

uint64_t FileHandle::GetSize() const {
    struct stat st;
    if (!m_open || AsFileOperation([&] { return ::fstat(m_fd, &st); }) != 0) return kError;
    return uint64_t(st.st_size);
}

bool FileHandle::Seek(int64_t offset, int origin) {
    if (!m_open) return false;
    int whence = origin == kSeekBegin ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
    if (whence < 0) return false;
    return AsFileOperation([&] { return ::lseek(m_fd, off_t(offset), whence); }) >= 0;
}

int64_t FileHandle::Tell() const {
    if (!m_open) return -1;
    return int64_t(AsFileOperation([&] { return ::lseek(m_fd, 0, SEEK_CUR); }));
}

namespace {
// Moves `size` bytes in chunks through `io` (read or write); stops early when a
// chunk moves nothing (the end of the file on reading). kError when io fails.
template <class Io>
uint64_t Transfer(uint64_t size, Io io) {
    uint64_t total = 0;
    while (total < size) {
        uint64_t chunk = size - total < kChunk ? size - total : kChunk;
        ssize_t n = AsFileOperation([&] { return io(total, size_t(chunk)); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileHandle::kError;
        }
        if (n == 0) break;
        total += uint64_t(n);
    }
    return total;
}
}  // namespace

uint64_t FileHandle::Read(void* buffer, uint64_t size) {
    if (!m_open) return kError;
    auto* p = static_cast<uint8_t*>(buffer);
    return Transfer(size, [&](uint64_t at, size_t n) { return ::read(m_fd, p + at, n); });
}

uint64_t FileHandle::Write(const void* buffer, uint64_t size) {
    if (!m_open) return kError;
    auto* p = static_cast<const uint8_t*>(buffer);
    uint64_t done = Transfer(size, [&](uint64_t at, size_t n) { return ::write(m_fd, p + at, n); });
    return done == size ? done : kError;
}
