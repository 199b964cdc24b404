#pragma once
// The whole lines of a text a test read (headers only): what comes after the
// last line feed is no line yet.

#include <string>
#include <vector>

namespace textlines {

// Each line without its line feed, or with it (`withLineFeed`).
inline std::vector<std::string> Split(const std::string& text, bool withLineFeed = false) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at + (withLineFeed ? 1 : 0)));
    return lines;
}

}  // namespace textlines
