/*
 * Keeps the start directory and the program's folder in one mutex-guarded record that fills
 * lazily, and turns the program's own paths into local paths and UTF-8 host paths. Every getter
 * and setter takes the lock and calls EnsureDirectories first, so a setter that runs before
 * InitAppDirectories still finds the other directory filled from the process. Set directories pass
 * through WithSeparator, so backslashes become '/' and a trailing '/' is added. MakeDirectory
 * drops the kept folder listings around what it creates, so FolderListings sees the new folder.
 */
#include "GameEngine/frame/system/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "GameEngine/frame/system/FolderListings.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"

namespace {

// Held in one function-local object, so code that runs during static
// initialisation of other modules may already ask for the directories.
struct Directories {
    // Guards start, module and set; EnsureDirectories relies on its caller holding it.
    std::mutex lock;
    std::u16string start;
    std::u16string module;
    // True once both directories were filled; EnsureDirectories then does nothing.
    bool set = false;
};

Directories& Dirs() {
    static Directories d;
    return d;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Example: "C:\game" becomes "C:/game/"; "" stays "", since AddTrailingBackslash leaves an empty
// path alone.
std::u16string WithSeparator(std::u16string_view dir) {
    std::u16string d(dir);
    for (auto& c : d)
        if (c == u'\\') c = u'/';
    AddTrailingBackslash(d);
    return d;
}

std::u16string CurrentDirectory() {
    std::vector<char> buf(4096);
    // A path longer than the buffer makes getcwd fail, and "./" is used.
    if (!getcwd(buf.data(), buf.size())) return u"./";
    return WithSeparator(Utf8ToWide(buf.data()));
}

std::u16string ProgramDirectory() {
    std::vector<char> buf(4096);
    // readlink writes no terminator, so the returned length n bounds the view.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // Example: "/opt/g/run" gives "/opt/g/"; an unreadable link, or a name with no separator,
    // falls back to the current directory.
    if (n <= 0) return CurrentDirectory();
    std::u16string exe = Utf8ToWide(std::string_view(buf.data(), static_cast<size_t>(n)));
    std::u16string dir = GetDirectoryPart(exe);
    return dir.empty() ? CurrentDirectory() : dir;
}

void EnsureDirectories() {
    Directories& d = Dirs();
    // Only a directory still empty is filled, so one set beforehand by a setter is kept.
    if (d.set) return;
    if (d.start.empty()) d.start = CurrentDirectory();
    if (d.module.empty()) d.module = ProgramDirectory();
    d.set = true;
}

bool MakeDirectory(const std::string& native) {
    if (AsFileOperation([&] { return mkdir(native.c_str(), 0777); }) == 0) {
        ForgetFolderOf(native);
        return true;
    }
    struct stat st {};
    // An existing name counts as success only when it is a folder; a file there gives false, and
    // errno is read before stat can change it.
    return errno == EEXIST && AsFileOperation([&] { return stat(native.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void InitAppDirectories() {
    Directories& d = Dirs();
    std::lock_guard<std::mutex> lock(d.lock);
    d.start = CurrentDirectory();
    d.module = ProgramDirectory();
    d.set = true;
}

const std::u16string& GetStartDirectory() {
    Directories& d = Dirs();
    std::lock_guard<std::mutex> lock(d.lock);
    EnsureDirectories();
    return d.start;
}

const std::u16string& GetModuleDirectory() {
    Directories& d = Dirs();
    std::lock_guard<std::mutex> lock(d.lock);
    EnsureDirectories();
    return d.module;
}

void SetModuleDirectory(std::u16string_view directory) {
    Directories& d = Dirs();
    std::lock_guard<std::mutex> lock(d.lock);
    EnsureDirectories();
    d.module = WithSeparator(directory);
}

void SetStartDirectory(std::u16string_view directory) {
    Directories& d = Dirs();
    std::lock_guard<std::mutex> lock(d.lock);
    EnsureDirectories();
    d.start = WithSeparator(directory);
}

std::u16string MakeLocalPath(std::u16string_view path) {
    if (path.empty()) return {};
    std::u16string result;
    // Example with module "/opt/g/": "/Config.DAT" and "Config.DAT" both become
    // "/opt/g/Config.DAT", while "C:\x" stays as "C:/x".
    if (IsSeparator(path[0])) result = GetModuleDirectory() + std::u16string(path.substr(1));
    else if (path.size() >= 2 && path[1] == u':') result = std::u16string(path);
    else result = GetModuleDirectory() + std::u16string(path);
    for (auto& c : result)
        if (c == u'\\') c = u'/';
    return result;
}

bool MakeLocalPath(const char16_t* path, char16_t* out, uint32_t outChars) {
    if (!path || !path[0] || !out) return false;
    std::u16string result = MakeLocalPath(std::u16string_view(path));
    // outChars must also hold the terminator, so a result of exactly outChars characters is
    // refused.
    if (result.empty() || result.size() >= outChars) return false;
    CopyWide(out, outChars, result);
    return true;
}

bool IsRootedPath(std::u16string_view path) {
    if (path.empty()) return false;
    return IsSeparator(path[0]) || (path.size() >= 2 && path[1] == u':');
}

bool IsRootedPath(const char16_t* path) { return path && IsRootedPath(std::u16string_view(path)); }

std::string NativePath(std::u16string_view path) {
    std::u16string p(path);
    for (auto& c : p)
        if (c == u'\\') c = u'/';
    return WideToUtf8(p);
}

bool FileExists(std::u16string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    return AsFileOperation([&] { return stat(NativePath(path).c_str(), &st); }) == 0 && !S_ISDIR(st.st_mode);
}

bool FileExists(const char16_t* path) { return path && FileExists(std::u16string_view(path)); }

bool DirectoryExists(std::u16string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    return AsFileOperation([&] { return stat(NativePath(path).c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

void AddTrailingBackslash(std::u16string& path) {
    // Either separator counts as already present, so "a\" is kept as it is.
    if (!path.empty() && !IsSeparator(path.back())) path.push_back(u'/');
}

std::u16string GetDirectoryPart(std::u16string_view path) {
    size_t pos = path.find_last_of(u"/\\");
    if (pos == std::u16string_view::npos) return {};
    // The separator stays in the result: "a/b.png" gives "a/".
    return std::u16string(path.substr(0, pos + 1));
}

bool CreateDirectoryTree(std::u16string_view path) {
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return false;
    // Create each parent in turn (the root and a leading drive part are skipped),
    // then the whole path.
    size_t start = native[0] == '/' ? 1 : 0;
    // Example: "C:/a/b" starts after "C:/", so "C:/a" is made, then the whole path; "C:" alone
    // sets start past the end and skips the loop.
    if (native.size() >= 2 && native[1] == ':') start = native.find('/', 2) == std::string::npos ? native.size() : native.find('/', 2) + 1;
    for (size_t pos = native.find('/', start); pos != std::string::npos; pos = native.find('/', pos + 1)) {
        // A slash right after another, as in "a//b", would only repeat the folder just made, so it
        // is skipped.
        if (pos == 0 || native[pos - 1] == '/') continue;
        // Results of parent steps are ignored: the final MakeDirectory alone decides, and it fails
        // when a parent could not be made.
        MakeDirectory(native.substr(0, pos));
    }
    return MakeDirectory(native);
}
