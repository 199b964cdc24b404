#pragma once
// Game data names files the Windows way: in any letter case and with
// backslashes. These helpers find such names on a case-sensitive disk. Letter
// case is folded for ASCII only, never through the process locale.
//
// A name that exists as spelled costs one stat. Otherwise the search starts in
// the deepest folder that exists as spelled, and each folder it looks into is
// listed once and kept while it stays unchanged (see FolderListings.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FolderListing;

// The existing entry on disk that matches the path when the ASCII letter case of
// every component is ignored (the exact spelling wins when it exists; among
// several case variants the smallest name in byte order wins; folders spelled
// in several ways are all searched). None: nullopt.
std::optional<std::string> FindPathNoCase(const std::string& hostPath);

// The path to create or open for writing: the folder part is matched without
// regard to case, and so is the file when it already exists in some case;
// otherwise the name as given inside the matched folder.
std::string ResolvePathForWrite(const std::string& hostPath);

// The names in a folder found whatever the letter case of the folder's path
// (every spelling of it that exists), each folder listed once: a quick answer
// to whether a lookup of folder + "/" + name can find anything. The empty
// folder is the current one.
class FolderNames {
public:
    // For a plain name (no separator): false only when no spelling of the
    // folder holds it in any case; true when one does, or could not be listed.
    bool MayHold(std::string_view name) const;

private:
    friend FolderNames ListFolderNoCase(const std::string& hostFolder);
    std::vector<std::shared_ptr<const FolderListing>> m_listings;
    bool m_complete = true;
};
FolderNames ListFolderNoCase(const std::string& hostFolder);

// True when a regular file exists at that path in any letter case.
bool FileExistsNoCase(std::u16string_view path);
// True when a folder exists at that path in any letter case.
bool DirectoryExistsNoCase(std::u16string_view path);
