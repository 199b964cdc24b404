#include "GameEngine/frame/files/DiskPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "GameEngine/frame/system/Paths.h"

namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 || ::stat(p.c_str(), &st) == 0;
}

bool EqualsNoCaseAsciiBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The spellings of `name` inside `dir` whatever their case: the exact one
// first, then the others in byte order.
std::vector<std::string> MatchesInFolder(const std::string& dir, const std::string& name) {
    if (name == "." || name == "..") return {name};
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d) {
        while (dirent* e = ::readdir(d)) {
            std::string_view n(e->d_name);
            if (n != name && EqualsNoCaseAsciiBytes(n, name)) found.emplace_back(n);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    if (Exists(Join(dir, name))) found.insert(found.begin(), name);
    return found;
}

// Depth-first over the case variants, so that folders spelled in two ways
// ("Ini" and "ini") are both searched.
std::optional<std::string> FindFrom(const std::string& cur, const std::vector<std::string>& parts, size_t i) {
    if (i == parts.size()) return cur;
    for (const auto& m : MatchesInFolder(cur, parts[i]))
        if (auto r = FindFrom(Join(cur, m), parts, i + 1)) return r;
    return std::nullopt;
}

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> FindPathNoCase(const std::string& hostPath) {
    if (hostPath.empty()) return std::nullopt;
    if (Exists(hostPath)) return hostPath;
    return FindFrom(hostPath[0] == '/' ? "/" : "", SplitComponents(hostPath), 0);
}

std::string ResolvePathForWrite(const std::string& hostPath) {
    if (auto found = FindPathNoCase(hostPath)) return *found;
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return hostPath;
    std::string dir = hostPath.substr(0, slash + 1);
    std::string name = hostPath.substr(slash + 1);
    auto folder = FindPathNoCase(dir);
    return folder ? Join(*folder, name) : hostPath;
}

namespace {
bool ExistsNoCaseAs(std::u16string_view path, mode_t kind) {
    auto p = FindPathNoCase(NativePath(path));
    if (!p) return false;
    struct stat st;
    return ::stat(p->c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool FileExistsNoCase(std::u16string_view path) { return ExistsNoCaseAs(path, S_IFREG); }

bool DirectoryExistsNoCase(std::u16string_view path) { return ExistsNoCaseAs(path, S_IFDIR); }
