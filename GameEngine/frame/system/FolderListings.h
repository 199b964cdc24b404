#pragma once
// Listings of folders, each read once and kept while its folder stays as it
// was, for finding names whatever their letter case (ASCII letters only, never
// through the process locale).
//
// A kept listing is checked at each use against the folder's identity and
// change time (one stat, no listing), so files that others add, rename or
// remove are seen at the next lookup. A listing is kept for later uses only
// when its folder's change time lies before the moment it was read (a folder
// changed within the current clock tick, or stamped ahead of the clock, is
// listed again at each use until it settles). The program's own changes drop
// the listing of the folder they touch at once (ForgetFolderOf), which also
// covers file systems whose change times are coarser than the clock; there a
// change by another program within the same time step may go unseen until the
// folder changes again.
//
// Thread-safe: listings are shared, read-only objects.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FolderListing {
public:
    explicit FolderListing(std::vector<std::string> names);

    // Every name of the folder equal to name when ASCII letter case is
    // ignored, in byte order (name itself among them when present).
    const std::vector<std::string>& Spellings(std::string_view name) const;
    bool ContainsNoCase(std::string_view name) const { return !Spellings(name).empty(); }

    static std::string Fold(std::string_view name);

private:
    std::unordered_map<std::string, std::vector<std::string>> m_byFolded;
};

// A folder read name by name. Each call to the disk (the folder's open, its
// state, each name, its close) is one file operation, so a listing on a slow
// disk shows progress as it goes.
class FolderReader {
public:
    // A path in the host's form; "" is the current folder.
    explicit FolderReader(const std::string& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when it is no folder or cannot be listed.
    bool IsOpen() const { return m_dir != nullptr; }
    // The state of the folder opened; false when it cannot be read.
    bool State(struct stat* st) const;
    // The next name ("." and ".." left out; valid until the next call), or
    // null at the end.
    const char* Next();

private:
    DIR* m_dir;
};

// The listing of a folder (a path in the host's form; "" is the current
// folder), or null when it is no folder or cannot be listed.
std::shared_ptr<const FolderListing> GetFolderListing(const std::string& folder);

// Drops the kept listing of the folder that holds path, and of the folder path
// itself: call after the program created, renamed or removed path.
void ForgetFolderOf(const std::string& path);
// Drops every kept listing.
void ForgetFolderListings();

// How many times a folder was listed since the program started.
uint64_t FolderListingsMade();
