/*
 * Normalises names taken from game data and refuses rooted ones or any with a ".." segment,
 * splitting on either separator.
 */
#include "GameEngine/frame/files/DataPath.h"

#include "GameEngine/frame/system/Paths.h"

std::u16string NormaliseDataPath(std::u16string_view path) {
    std::u16string s(path);
    for (auto& c : s)
        if (c == u'\\') c = u'/';
    return s;
}

bool IsAllowedDataPath(std::u16string_view path) {
    if (path.empty() || IsRootedPath(path)) return false;
    size_t start = 0;
    // The final segment is also checked, so "a\.." splits into "a" and ".." and is refused.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos) end = path.size();
        if (path.substr(start, end - start) == u"..") return false;
        start = end + 1;
    }
    return true;
}
