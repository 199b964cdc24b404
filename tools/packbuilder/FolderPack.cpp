/*
 * Turns a folder's regular files into pack inputs and writes them as one pack. CollectFolder lists
 * the files recursively by relative path and sorts them. For each file it checks that the program
 * can find the name, reads the bytes, then applies the storage rules and the part rules or
 * size-based filling. BuildPackFromFolder hands those inputs, in that order, to a PackWriter.
 */
#include "tools/packbuilder/FolderPack.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "GameEngine/frame/files/PackIndexFormat.h"
#include "platform/core/Text.h"

namespace packbuilder {

namespace fs = std::filesystem;

// Without FNM_PATHNAME, '*' also matches '/'.
bool MatchPattern(const std::string& pattern, const std::string& name) {
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool CollectFolder(const std::string& folder, const BuildOptions& options, std::vector<PackInput>* out,
                   std::string* error, std::vector<std::string>* warnings) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        *error = "not a folder: " + folder;
        return false;
    }
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    if (ec) {
        *error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
    // Sorting makes part filling repeatable and makes a case clash name the earlier path first.
    std::sort(names.begin(), names.end());

    // Names as the program stores them in the index, and the first name of each.
    std::map<std::u16string, std::string> folded;
    // The part that files placed by no rule are currently filling, and its bytes so far.
    int fillPart = 0;
    uint64_t fillBytes = 0;
    for (const auto& name : names) {
        const std::u16string wide = Utf8ToWide(name);
        const std::u16string stored = PACKFILE::FoldStoredName(wide);
        // The stored form folds only a-z, while lookups upper-case every letter, so a name with
        // other small letters can never match.
        if (PACKFILE::UpperCaseLookupName(wide) != stored) {
            *error = name + ": the name holds a small letter outside a-z, which the program never finds "
                            "(it looks every letter up in upper case); rename it";
            return false;
        }
        if (auto [it, fresh] = folded.emplace(stored, name); !fresh) {
            *error = it->second + " and " + name + " differ only in letter case; the program would only ever open " +
                     it->second;
            return false;
        }
        std::ifstream f(fs::path(folder) / name, std::ios::binary);
        PackInput in;
        in.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (!f.good() && !f.eof()) {
            *error = "cannot read " + name;
            return false;
        }
        in.name = wide;
        in.attribute = options.attribute;
        in.prefixLength = options.prefixLength;
        in.storage = options.defaultStorage;
        for (const auto& [pattern, storage] : options.storageRules)
            if (MatchPattern(pattern, name)) in.storage = storage;
        if (in.storage == Storage::Deflate && IsStreamedKind(wide) && !in.data.empty() && warnings)
            warnings->push_back(name + ": compressed as asked, but the program streams this kind of file and "
                                       "cannot open it compressed");
        int part = -1;
        for (const auto& [pattern, n] : options.partRules)
            if (MatchPattern(pattern, name)) part = n;
        if (part < 0 && options.partSize > 0) {
            // A new part starts only when the current one already holds bytes, so an oversize file
            // gets a part of its own; e.g. with size 100, files of 60, 50, 200 and 10 go to parts
            // 0, 1, 2 and 3.
            if (fillBytes > 0 && fillBytes + in.data.size() > options.partSize) {
                ++fillPart;
                fillBytes = 0;
            }
            // Parts run from 0 to 15.
            if (fillPart > 15) {
                *error = "the files do not fit in 16 parts of the given size";
                return false;
            }
            fillBytes += in.data.size();
            part = fillPart;
        }
        if (part > 15) {
            *error = "part number above 15 for " + name;
            return false;
        }
        // A part of -1 (no rule matched and no part size) becomes part 0.
        in.part = uint16_t(std::max(part, 0));
        out->push_back(std::move(in));
    }
    return true;
}

bool BuildPackFromFolder(const std::string& folder, const std::string& packPath, const BuildOptions& options,
                         const std::vector<uint8_t>& key, std::string* error, std::vector<std::string>* warnings) {
    std::vector<PackInput> inputs;
    if (!CollectFolder(folder, options, &inputs, error, warnings)) return false;
    PackWriter writer(key);
    for (auto& in : inputs) writer.Add(std::move(in));
    return writer.Write(packPath, error);
}

}  // namespace packbuilder
