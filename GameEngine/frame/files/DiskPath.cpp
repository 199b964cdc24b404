#include "GameEngine/frame/files/DiskPath.h"

#include <dirent.h>
#include <sys/stat.h>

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

// The spelling of `name` inside `dir` whatever its case; nullopt when none.
std::optional<std::string> MatchInFolder(const std::string& dir, const std::string& name) {
    if (name == "." || name == "..") return name;
    if (Exists(Join(dir, name))) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (EqualsNoCaseAsciiBytes(n, name) && (!best || n < *best)) best = std::string(n);
    }
    ::closedir(d);
    return best;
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
    std::string cur = hostPath[0] == '/' ? "/" : "";
    for (const auto& part : SplitComponents(hostPath)) {
        auto m = MatchInFolder(cur, part);
        if (!m) return std::nullopt;
        cur = Join(cur, *m);
    }
    return cur;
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

bool FileExistsNoCase(std::u16string_view path) {
    auto p = FindPathNoCase(NativePath(path));
    if (!p) return false;
    struct stat st;
    return ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
