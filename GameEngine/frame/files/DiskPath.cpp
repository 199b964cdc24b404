#include "GameEngine/frame/files/DiskPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/WorkProgress.h"

namespace {

// Whether anything (a link included, even one that leads nowhere) is there.
bool Exists(const std::string& p) {
    struct stat st;
    return AsFileOperation([&] { return ::lstat(p.c_str(), &st); }) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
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

// The search over the spellings of one path. The order is that of a search
// from the root that tries, in each folder, the name as spelled first and then
// its other spellings in byte order, going down into each before the next (so
// folders spelled in two ways, "Ini" and "ini", are both searched). It starts
// in the deepest folder that exists as spelled, which that search reaches
// first; the folders above it are looked at only when nothing is found below.
class Search {
public:
    explicit Search(const std::string& hostPath)
        : m_parts(SplitComponents(hostPath)), m_root(hostPath[0] == '/' ? "/" : "") {}

    // Calls visit with each existing spelling in turn until it returns true;
    // true when one did.
    template <class Visit>
    bool Each(Visit visit) {
        // The deepest prefix that exists as spelled (the root always does).
        size_t deepest = m_parts.size();
        while (deepest > 0 && !Exists(Prefix(deepest))) --deepest;
        if (Below(Prefix(deepest), deepest, true, visit)) return true;
        for (size_t level = deepest; level-- > 0;) {
            // The spelling that leads to the prefix was searched already.
            const std::string dir = Prefix(level);
            for (const std::string& other : Others(dir, m_parts[level]))
                if (Below(Join(dir, other), level + 1, false, visit)) return true;
        }
        return false;
    }

private:
    std::string Prefix(size_t count) const {
        std::string p = m_root;
        for (size_t i = 0; i < count; ++i) p = Join(p, m_parts[i]);
        return p;
    }

    // The spellings of name in dir other than name itself, in byte order.
    static std::vector<std::string> Others(const std::string& dir, const std::string& name) {
        if (name == "." || name == "..") return {};
        std::vector<std::string> others;
        if (auto listing = GetFolderListing(dir))
            for (const std::string& s : listing->Spellings(name))
                if (s != name) others.push_back(s);
        return others;
    }

    // Every spelling below cur, which matches the first `level` components.
    // `exactKnown`: cur is the deepest prefix as spelled, so the next
    // component as spelled is known not to exist.
    template <class Visit>
    bool Below(const std::string& cur, size_t level, bool exactKnown, Visit& visit) {
        if (level == m_parts.size()) return visit(cur);
        const std::string& name = m_parts[level];
        const std::string exact = Join(cur, name);
        if (name == "." || name == ".." || (!exactKnown && Exists(exact)))
            if (Below(exact, level + 1, false, visit)) return true;
        for (const std::string& other : Others(cur, name))
            if (Below(Join(cur, other), level + 1, false, visit)) return true;
        return false;
    }

    std::vector<std::string> m_parts;
    std::string m_root;
};

}  // namespace

std::optional<std::string> FindPathNoCase(const std::string& hostPath) {
    if (hostPath.empty()) return std::nullopt;
    if (Exists(hostPath)) return hostPath;
    std::optional<std::string> found;
    Search(hostPath).Each([&](const std::string& p) {
        found = p;
        return true;
    });
    return found;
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

FolderNames ListFolderNoCase(const std::string& hostFolder) {
    FolderNames names;
    auto add = [&](const std::string& spelling) {
        auto listing = GetFolderListing(spelling);
        if (listing)
            names.m_listings.push_back(std::move(listing));
        else
            names.m_complete = false;  // a folder that cannot be listed may hold anything
        return false;
    };
    if (hostFolder.empty())
        add("");  // the current folder
    else
        Search(hostFolder).Each(add);
    return names;
}

bool FolderNames::MayHold(std::string_view name) const {
    if (!m_complete || name == "." || name == "..") return true;
    return std::any_of(m_listings.begin(), m_listings.end(),
                       [&](const auto& listing) { return listing->ContainsNoCase(name); });
}

namespace {
bool ExistsNoCaseAs(std::u16string_view path, mode_t kind) {
    auto p = FindPathNoCase(NativePath(path));
    if (!p) return false;
    struct stat st;
    return AsFileOperation([&] { return ::stat(p->c_str(), &st); }) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool FileExistsNoCase(std::u16string_view path) { return ExistsNoCaseAs(path, S_IFREG); }

bool DirectoryExistsNoCase(std::u16string_view path) { return ExistsNoCaseAs(path, S_IFDIR); }
