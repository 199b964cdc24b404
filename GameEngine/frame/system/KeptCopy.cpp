#include "GameEngine/frame/system/KeptCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "GameEngine/frame/system/FolderListings.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"

namespace {

std::atomic<NoReplaceMove> g_move{NoReplaceMove::Rename};

// The move without a native no-replace rename: a file gets its new name as a
// second hard link (which fails on a taken name) before the old name goes; a
// folder, which cannot be linked, is renamed onto an empty folder made for it
// just now (making it fails on a taken name, and a rename only replaces a
// folder that is still empty).
int MoveByLink(const std::string& from, const std::string& to) {
    struct stat st {};
    if (AsFileOperation([&] { return lstat(from.c_str(), &st); }) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
        if (AsFileOperation([&] { return mkdir(to.c_str(), 0700); }) != 0) return errno;
        if (AsFileOperation([&] { return rename(from.c_str(), to.c_str()); }) != 0) {
            const int error = errno;
            AsFileOperation([&] { return rmdir(to.c_str()); });
            return error;
        }
        return 0;
    }
    if (AsFileOperation([&] { return link(from.c_str(), to.c_str()); }) != 0) return errno;
    if (AsFileOperation([&] { return unlink(from.c_str()); }) != 0) {
        const int error = errno;
        AsFileOperation([&] { return unlink(to.c_str()); });
        return error;
    }
    return 0;
}

// 0, or the error number of a move that does not replace `to`.
int MoveNoReplace(const std::string& from, const std::string& to) {
    if (g_move.load() == NoReplaceMove::Rename) {
        if (AsFileOperation([&] {
                return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
            }) == 0)
            return 0;
        // File systems without the flag say so; any other answer stands.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    }
    return MoveByLink(from, to);
}

}  // namespace

std::string KeptCopySuffix(int n) {
    return n <= 1 ? std::string(kKeptCopySuffix) : std::string(kKeptCopySuffix) + "-" + std::to_string(n);
}

bool KeepAsDamaged(const std::string& nativePath, std::string* suffix, int* error) {
    int last = EEXIST;
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        const std::string candidate = KeptCopySuffix(n);
        last = MoveNoReplace(nativePath, nativePath + candidate);
        if (last == EEXIST || last == ENOTEMPTY) continue;  // taken: the next name
        if (last != 0) break;
        ForgetFolderOf(nativePath);
        if (suffix) *suffix = candidate;
        return true;
    }
    if (error) *error = last == ENOTEMPTY ? EEXIST : last;
    return false;
}

void SetNoReplaceMoveForTests(NoReplaceMove how) { g_move = how; }

std::u16string KeptCopyFailure(int error, bool english) {
    if (error == EEXIST)
        return english ? Format(u"%d copies are kept already", int64_t(kMaxKeptCopies))
                       : Format(u"すでに%d個のコピーが保存されています", int64_t(kMaxKeptCopies));
    return Utf8ToWide(std::generic_category().message(error));
}
