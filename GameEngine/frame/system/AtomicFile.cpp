/*
 * Replaces a file by writing to a temporary sibling named "<target>.tmp-" plus six characters and
 * then running Commit's steps in order: fsync, close, rename over the target, then sync of the
 * folder. The calls go Open, any number of Writes, then one Commit. Before each step the installed
 * hook is asked first, and a refusal is recorded as ENOSPC. m_failed and m_error keep the first
 * failure. m_done ends the writer, so Open and Commit refuse afterwards and the destructor removes
 * the temporary file only while m_done is unset. IsTemporaryFileOf and RemoveStaleTemporaryFiles
 * recognise leftovers of that same naming.
 */
#include "GameEngine/frame/system/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

#include "GameEngine/frame/system/FolderListings.h"
#include "platform/core/WorkProgress.h"

namespace {

// mkostemp replaces the six trailing Xs, so kTempMark and kTempSuffixChars together fix the 11
// characters appended to the target, e.g. ".values" becomes ".values.tmp-Ab12Cd".
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempSuffixChars = 6;

// Atomic so a test can swap the hook while another thread writes; each step loads it once.
std::atomic<AtomicFileStepHook> g_hook{nullptr};

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

AtomicFileStepHook SetAtomicFileStepHook(AtomicFileStepHook hook) { return g_hook.exchange(hook); }

AtomicFileWriter::AtomicFileWriter(std::string nativePath) : m_target(std::move(nativePath)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!m_done) Discard();
}

bool AtomicFileWriter::Step(AtomicFileStep step) {
    AtomicFileStepHook hook = g_hook.load();
    if (!hook || hook(step, m_target)) return true;
    Fail(ENOSPC);
    return false;
}

// Only the first error number is kept, so a close failing after a failed fsync does not hide the
// fsync error.
void AtomicFileWriter::Fail(int error) {
    if (!m_failed) m_error = error;
    m_failed = true;
}

bool AtomicFileWriter::Open() {
    // Refuses a second Open, a finished writer, or an empty target.
    if (m_fd >= 0 || m_done || m_target.empty()) return false;
    if (!Step(AtomicFileStep::CreateTemp)) return false;
    std::string pattern = m_target + std::string(kTempMark) + "XXXXXX";
    // mkostemp rewrites the template in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = AsFileOperation([&] { return mkostemp(buf.data(), O_CLOEXEC); });
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    // mkostemp creates the file with mode 0600; the replacement should get ordinary 0644
    // permissions instead. The result of fchmod is ignored.
    AsFileOperation([&] { return fchmod(fd, 0644); });
    m_fd = fd;
    m_temp = buf.data();
    ForgetFolderOf(m_temp);
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
    if (m_fd < 0 || m_failed) return false;
    if (!Step(AtomicFileStep::Write)) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = AsFileOperation([&] { return write(m_fd, p, size); });
        // An interrupted write is retried; a write of zero bytes counts as a full disk.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    // Committing an unopened, failed or finished writer removes the temporary file and fails.
    if (m_fd < 0 || m_failed || m_done) {
        Discard();
        return false;
    }
    bool ok = Step(AtomicFileStep::Flush);
    if (ok && AsFileOperation([&] { return fsync(m_fd); }) != 0) {
        Fail(errno);
        ok = false;
    }
    ok = ok && Step(AtomicFileStep::Close);
    // close runs even after a failed fsync so the descriptor is not leaked; its error is recorded
    // only if nothing failed before.
    if (AsFileOperation([&] { return close(m_fd); }) != 0 && ok) {
        Fail(errno);
        ok = false;
    }
    // Cleared before the rename so a later Discard does not close the descriptor twice.
    m_fd = -1;
    ok = ok && Step(AtomicFileStep::Rename);
    if (ok && AsFileOperation([&] { return std::rename(m_temp.c_str(), m_target.c_str()); }) != 0) {
        Fail(errno);
        ok = false;
    }
    if (ok) ForgetFolderOf(m_target);
    // On any failure the target was never renamed over, so removing the temporary file leaves the
    // old file as it was.
    if (!ok) {
        Discard();
        return false;
    }
    m_done = true;
    // Make the rename itself durable. The new file is in place already, so a
    // failure here does not undo the replacement.
    if (Step(AtomicFileStep::SyncFolder)) {
        // With no slash, find_last_of gives npos, npos + 1 wraps to 0 and dir is empty, so "." is
        // opened; "cfg/.values" gives "cfg/".
        std::string dir = m_target.substr(0, m_target.find_last_of('/') + 1);
        const int dfd =
            AsFileOperation([&] { return open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        // A file system that cannot sync a folder says so (EINVAL); the folder
        // is closed whatever the sync answers.
        if (dfd >= 0) {
            AsFileOperation([&] { return fsync(dfd); });
            AsFileOperation([&] { return close(dfd); });
        }
    }
    return true;
}

// Marking the writer done keeps the destructor from removing the temporary file.
void AtomicFileWriter::Abandon() {
    if (m_fd >= 0) AsFileOperation([&] { return close(m_fd); });
    m_fd = -1;
    m_done = true;
}

void AtomicFileWriter::Discard() {
    if (m_fd >= 0) AsFileOperation([&] { return close(m_fd); });
    m_fd = -1;
    if (!m_temp.empty() && AsFileOperation([&] { return unlink(m_temp.c_str()); }) == 0) ForgetFolderOf(m_temp);
    m_temp.clear();
    m_done = true;
}

bool WriteFileAtomically(std::string_view nativePath, const void* data, size_t size, int* error) {
    AtomicFileWriter w{std::string(nativePath)};
    if (w.Open() && w.Write(data, size) && w.Commit()) return true;
    // EIO covers failures that recorded no error, such as Open refusing an empty target.
    if (error) *error = w.Error() ? w.Error() : EIO;
    return false;
}

bool IsTemporaryFileOf(std::string_view name, std::string_view target) {
    // The exact length is checked first, so the suffix loop below always sees six characters.
    if (target.empty() || name.size() != target.size() + kTempMark.size() + kTempSuffixChars) return false;
    if (name.substr(0, target.size()) != target || name.substr(target.size(), kTempMark.size()) != kTempMark)
        return false;
    for (char c : name.substr(target.size() + kTempMark.size()))
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder, const std::vector<std::string>& targetNames) {
    const std::set<std::string> targets(targetNames.begin(), targetNames.end());
    std::vector<std::string> stale;
    {
        // The listing is scoped so it is closed before any entry is removed.
        FolderReader reader(folder);
        if (!reader.IsOpen()) return 0;
        while (const char* entry = reader.Next()) {
            std::string_view name = entry;
            // The candidate target is the name minus its last 11 characters; ".values.tmp-x1Y2z3"
            // yields ".values", which must then be a listed target and match the full form.
            if (name.size() <= kTempMark.size() + kTempSuffixChars) continue;
            std::string target(name.substr(0, name.size() - kTempMark.size() - kTempSuffixChars));
            if (targets.count(target) && IsTemporaryFileOf(name, target)) stale.emplace_back(name);
        }
    }
    int removed = 0;
    // Avoids a doubled slash; an empty folder gives names relative to the current directory.
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : stale) {
        struct stat st {};
        const std::string path = prefix + name;
        // Only plain files: a folder or a link of that name is left alone.
        if (AsFileOperation([&] { return lstat(path.c_str(), &st); }) == 0 && S_ISREG(st.st_mode) &&
            AsFileOperation([&] { return unlink(path.c_str()); }) == 0) {
            ForgetFolderOf(path);
            ++removed;
        }
    }
    return removed;
}
