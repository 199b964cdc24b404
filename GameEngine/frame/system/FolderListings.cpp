/*
 * GetFolderListing stats the folder and returns the kept listing when that entry is trusted and
 * its device, inode and change time still match. Otherwise it reads the folder through
 * FolderReader, builds a FolderListing indexed by ASCII-folded name, and stores it under a
 * normalised key. Every disk call goes through AsFileOperation. ForgetFolderOf and
 * ForgetFolderListings drop entries so that the next lookup lists the folder again, and a relaxed
 * counter tallies each listing read.
 */
#include "GameEngine/frame/system/FolderListings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/core/WorkProgress.h"

namespace {

// One stored listing with the identity and change time it is checked against; an entry whose
// trusted flag is false is stored but never served, so the next lookup lists again.
struct Kept {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};  // the folder's change time when it was listed
    bool trusted = false;
    std::shared_ptr<const FolderListing> listing;
};

struct Listings {
    std::mutex lock;
    std::unordered_map<std::string, Kept> byFolder;
    // Counts folders actually read, not lookups; relaxed because it is only read as a total.
    std::atomic<uint64_t> made{0};
};

// Never destroyed: a file the error log makes in an exit handler is told here.
Listings& State() {
    static Listings* s = new Listings;
    return *s;
}

// One spelling per folder: no trailing separators (but the root), "." for "".
std::string Key(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // Example: "a//" becomes "a", "/" stays "/", and "" becomes ".", so each spelling shares one
    // entry.
    return folder.empty() ? std::string(".") : std::string(folder);
}

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
// Strict: a change time equal to the read time is not before it, so such a listing is not trusted.
bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

const std::vector<std::string>& NoNames() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

FolderReader::FolderReader(const std::string& folder)
    : m_dir(AsFileOperation([&] { return ::opendir(folder.empty() ? "." : folder.c_str()); })) {}

FolderReader::~FolderReader() {
    if (m_dir) AsFileOperation([&] { return ::closedir(m_dir); });
}

bool FolderReader::State(struct stat* st) const {
    return m_dir && AsFileOperation([&] { return ::fstat(::dirfd(m_dir), st); }) == 0;
}

const char* FolderReader::Next() {
    if (!m_dir) return nullptr;
    // Each readdir is its own file operation; the name points into the DIR's buffer, which the
    // next readdir or the close reuses.
    while (const dirent* e = AsFileOperation([&] { return ::readdir(m_dir); })) {
        const std::string_view n(e->d_name);
        if (n != "." && n != "..") return e->d_name;
    }
    return nullptr;
}

FolderListing::FolderListing(std::vector<std::string> names) {
    // Names are grouped by folded form, so "Read.me" and "README.ME" share the key "read.me"; each
    // group is then sorted into byte order.
    for (auto& n : names) m_byFolded[Fold(n)].push_back(std::move(n));
    for (auto& [folded, spellings] : m_byFolded) std::sort(spellings.begin(), spellings.end());
}

std::string FolderListing::Fold(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

const std::vector<std::string>& FolderListing::Spellings(std::string_view name) const {
    auto it = m_byFolded.find(Fold(name));
    // A miss returns the one static empty vector, so the reference stays valid whatever happens to
    // this listing.
    return it == m_byFolded.end() ? NoNames() : it->second;
}

std::shared_ptr<const FolderListing> GetFolderListing(const std::string& folder) {
    Listings& s = State();
    const std::string key = Key(folder);
    struct stat st {};
    // A missing path or a non-folder gets null and leaves any kept entry as it was.
    if (AsFileOperation([&] { return ::stat(key.c_str(), &st); }) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    {
        // The lock is released before listing, so two threads that miss at once may both read the
        // folder; the later store wins.
        std::lock_guard<std::mutex> lock(s.lock);
        auto it = s.byFolder.find(key);
        if (it != s.byFolder.end()) {
            const Kept& k = it->second;
            if (k.trusted && k.device == st.st_dev && k.inode == st.st_ino && Same(k.changed, st.st_mtim))
                return k.listing;
        }
    }

    // A change the listing could miss carries a change time from now on; one
    // before now shows in the change time read below.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Kept kept;
    struct stat at {};
    bool known = false;
    std::vector<std::string> names;
    {
        FolderReader reader(key);
        if (!reader.IsOpen()) return nullptr;
        // The state comes from the open handle, so identity and change time describe the folder
        // actually read, even if the path was replaced meanwhile.
        known = reader.State(&at);
        while (const char* name = reader.Next()) names.emplace_back(name);
    }
    s.made.fetch_add(1, std::memory_order_relaxed);
    kept.listing = std::make_shared<const FolderListing>(std::move(names));
    // When fstat fails, the entry keeps a zero identity and trusted stays false, so it is stored
    // but never served.
    if (known) {
        kept.device = at.st_dev;
        kept.inode = at.st_ino;
        kept.changed = at.st_mtim;
        // Example: a folder stamped 10.5 s, listed with now at 10.7 s, is trusted; one stamped
        // 10.7 s (same coarse tick) or ahead of the clock is listed again at each use.
        kept.trusted = Before(at.st_mtim, now);
    }
    std::lock_guard<std::mutex> lock(s.lock);
    s.byFolder[key] = kept;
    return kept.listing;
}

void ForgetFolderOf(const std::string& path) {
    const std::string self = Key(path);
    const size_t slash = self.find_last_of('/');
    // Example: "d/e/f" gives parent "d/e", "f" gives ".", and "/f" gives "/", since Key keeps the
    // root.
    const std::string parent = slash == std::string::npos ? std::string(".") : Key(self.substr(0, slash + 1));
    // Other spellings of the same folders (through links or letter case) go too.
    struct stat st {};
    // The stat is made before the lock is taken, so no disk call happens under it.
    const bool known = AsFileOperation([&] { return ::stat(parent.c_str(), &st); }) == 0;
    Listings& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.byFolder.erase(self);
    s.byFolder.erase(parent);
    if (!known) return;
    for (auto it = s.byFolder.begin(); it != s.byFolder.end();) {
        // Entries are matched against the parent folder's device and inode only.
        if (it->second.device == st.st_dev && it->second.inode == st.st_ino)
            it = s.byFolder.erase(it);
        else
            ++it;
    }
}

// The made counter is left as it is.
void ForgetFolderListings() {
    Listings& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.byFolder.clear();
}

uint64_t FolderListingsMade() { return State().made.load(std::memory_order_relaxed); }
