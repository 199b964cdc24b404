#include "tools/packbuilder/PackListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "GameEngine/frame/files/DataPath.h"
#include "GameEngine/frame/files/FileReader.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/UsuallyFile.h"
#include "GameEngine/frame/system/Exception.h"
#include "platform/core/EscapedText.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace packbuilder {

namespace fs = std::filesystem;

namespace {

// True when there are no problems; otherwise false with one line per problem.
bool Joined(const std::vector<std::string>& problems, std::string* error) {
    if (problems.empty()) return true;
    error->clear();
    for (const auto& p : problems) *error += (error->empty() ? "" : "\n") + p;
    return false;
}

}  // namespace

bool ReadPackEntries(const std::string& packPath, const std::vector<uint8_t>& key,
                     std::vector<PACKFILE::PackFileIndex>* entries, std::string* error,
                     std::vector<std::string>* leftOut) {
    fs::path p(packPath);
    std::string folder = p.parent_path().string();
    if (!folder.empty()) folder += '/';
    // The pack layer looks for packs in its folders; point both at this one.
    PackGroup::SetPackDirectories(Utf8ToWide(folder), Utf8ToWide(folder));
    PackGroup::SetIndexKey(key.data(), key.size());
    PackGroup group;
    try {
        group.Open(Utf8ToWide(p.filename().string()));
    } catch (const PACKFILE::PackFileException&) {
        *error = packPath + ": not a pack, or its index is damaged or made with another key";
        return false;
    }
    *entries = group.GetEntries();
    if (leftOut) {
        for (const std::u16string& problem : group.GetIndexProblems())
            leftOut->push_back(packPath + ": " + EscapeControlCharacters(problem));
    }
    return true;
}

bool ReadPackEntry(const PACKFILE::PackFileIndex& entry, std::vector<uint8_t>* data, std::string* error,
                   std::string* rawNote) {
    const std::string name = EscapeControlCharacters(entry.GetStoredName());
    if (entry.GetPartPath().empty()) {
        *error = name + ": its part file is missing";
        return false;
    }
    auto* file = new UsuallyFile(std::make_unique<FileReader>(entry));
    file->AddRef();
    bool ok = file->Open();
    if (ok && rawNote && entry.GetCompression() == kFourCCDflt && !file->IsInflated()) {
        *rawNote = name + ": stored as DFLT, but " +
                   (entry.GetUnpackedSize() == 0
                        ? std::string("its unpacked size is 0")
                        : "its data does not inflate to " + std::to_string(entry.GetUnpackedSize()) + " bytes") +
                   "; written as stored (" + std::to_string(file->GetSize()) + " bytes), as the program reads it";
    }
    if (ok) {
        data->resize(size_t(file->GetSize()));
        ok = file->Read(data->data(), uint32_t(data->size())) == data->size();
    }
    file->Release();
    if (!ok) *error = name + ": cannot be read (damaged entry or part file)";
    return ok;
}

bool ListPack(const std::string& packPath, const std::vector<uint8_t>& key, std::ostream& out, std::string* error) {
    std::vector<PACKFILE::PackFileIndex> entries;
    std::vector<std::string> leftOut;
    if (!ReadPackEntries(packPath, key, &entries, error, &leftOut)) return false;
    out << "name\tpart\toffset\tstored\tstorage\tunpacked\tprefix\tattribute\n";
    for (const auto& e : entries) {
        out << EscapeControlCharacters(e.GetStoredName()) << '\t'
            << WideToUtf8(Format(u"%X", unsigned(e.GetPart()))) << '\t'
            << e.GetOffset() << '\t' << e.GetStoredSize() << '\t'
            << (e.GetCompression() == kFourCCDflt ? "DFLT" : "raw") << '\t' << e.GetUnpackedSize() << '\t'
            << e.GetPrefixLength() << '\t' << e.GetAttribute() << '\n';
    }
    out << entries.size() << " entries\n";
    return Joined(leftOut, error);
}

namespace {

// Where an entry is written below the extraction folder: its name split at '/'
// and '\' (the file system and the program's lookups both read a backslash as
// '/'), with its empty and "." parts dropped, as the file system would resolve
// it. False, with the reason, for a name that cannot be written as it is.
bool OutputPath(std::u16string_view name, std::string* out, std::string* why) {
    if (HasControlCharacter(name)) {
        *why = "the name holds a control character";
        return false;
    }
    if (!IsAllowedDataPath(name)) {
        *why = "the name is rooted or contains \"..\"";
        return false;
    }
    // The last part names the file: a name that ends in a separator or "."
    // names a folder.
    const size_t separator = name.find_last_of(u"/\\");
    const std::u16string_view file = separator == std::u16string_view::npos ? name : name.substr(separator + 1);
    if (file.empty() || file == u".") {
        *why = "the name names no file";
        return false;
    }
    out->clear();
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos) end = name.size();
        const std::u16string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == u".") continue;
        for (size_t i = 0; i < part.size(); ++i) {
            const bool high = part[i] >= 0xD800 && part[i] <= 0xDBFF;
            const bool low = part[i] >= 0xDC00 && part[i] <= 0xDFFF;
            if (low || (high && !(i + 1 < part.size() && part[i + 1] >= 0xDC00 && part[i + 1] <= 0xDFFF))) {
                *why = "the name holds half of a UTF-16 pair, which no file name can keep";
                return false;
            }
            if (high) ++i;
        }
        if (!out->empty()) out->push_back('/');
        out->append(WideToUtf8(part));
    }
    return true;
}

// The name the program looks an entry up by when asked for its name: opening
// a game file reads a backslash as '/' (NormaliseDataPath), and the pack
// lookup upper-cases every small letter (UpperCaseLookupName), while the
// index keeps the backslash and upper-cases only a-z. Entries whose names give
// one lookup name are one name to the program.
std::u16string LookupName(std::u16string_view name) { return PACKFILE::UpperCaseLookupName(NormaliseDataPath(name)); }

// Why the program never opens an entry by its name, or null.
const char* NeverLookedUp(const std::u16string& folded) {
    if (folded.find(u'\\') != std::u16string::npos)
        return "the program reads a backslash in a name as '/', so it never finds a name stored with one";
    if (PACKFILE::UpperCaseLookupName(folded) != folded)
        return "the name holds a small letter outside a-z, and the program looks every letter up in upper case";
    return nullptr;
}

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Why `part` of the folder open as `dir` could not be opened without
// following a link; `shown` is its path below the destination folder.
std::string OpenProblem(int dir, const std::string& part, const std::string& shown, int error, bool folder) {
    struct stat st {};
    if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return "refused, " + shown + " in the destination folder is a symbolic link, which is not followed";
        if (folder && !S_ISDIR(st.st_mode)) return "refused, " + shown + " in the destination folder is not a folder";
    }
    return "cannot write " + shown + ": " + std::strerror(error);
}

// Writes bytes to path (parts separated by '/', none empty, "." or "..")
// below the folder open as root, never through a link: every folder on the
// way is made where missing and opened from the one before without following
// a symbolic link, and so is the file, which must then be a regular file with
// no other name (a hard link would carry the bytes to a file elsewhere). What
// another program does to the folders meanwhile cannot lead the writes out.
// False with the reason ("refused, ..." for what the tool does not write
// through).
bool WriteBelow(int root, const std::string& path, const std::vector<uint8_t>& data, std::string* why) {
    Descriptor dir(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (dir.Get() < 0) {
        *why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string part = path.substr(start, slash - start);
        if (::mkdirat(dir.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
            *why = "cannot make the folder " + path.substr(0, slash) + ": " + std::strerror(errno);
            return false;
        }
        Descriptor next(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0) {
            *why = OpenProblem(dir.Get(), part, path.substr(0, slash), errno, true);
            return false;
        }
        dir.Reset(next.Release());
    }
    const std::string file = path.substr(start);
    // Not emptied before it is known to be a file of its own; a FIFO does not
    // hold the tool up.
    Descriptor out(::openat(dir.Get(), file.c_str(),
                            O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (out.Get() < 0) {
        *why = OpenProblem(dir.Get(), file, path, errno, false);
        return false;
    }
    struct stat st {};
    if (::fstat(out.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "refused, " + path + " in the destination folder is not a regular file";
        return false;
    }
    if (st.st_nlink > 1) {
        *why = "refused, " + path + " in the destination folder is a hard link, whose bytes are another file's too";
        return false;
    }
    int error = ::ftruncate(out.Get(), 0) == 0 ? 0 : errno;
    for (size_t done = 0; error == 0 && done < data.size();) {
        const ssize_t n = ::write(out.Get(), data.data() + done, data.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? EIO : errno;
    }
    if (::close(out.Release()) != 0 && error == 0) error = errno;
    if (error != 0) *why = "cannot write " + path + ": " + std::strerror(error);
    return error == 0;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

bool ExtractPack(const std::string& packPath, const std::string& folder, const std::vector<uint8_t>& key,
                 std::string* error, std::vector<std::string>* notes) {
    std::vector<PACKFILE::PackFileIndex> entries;
    std::vector<std::string> problems;
    if (!ReadPackEntries(packPath, key, &entries, error, &problems)) return false;
    auto note = [&](std::string line) {
        if (notes) notes->push_back(std::move(line));
    };
    // The whole index is checked before anything is written. An entry is
    // named by its name, and by its place in the index when another one is
    // the same name to the program.
    std::vector<std::u16string> lookup(entries.size());
    std::map<std::u16string, size_t> sameName;
    for (size_t i = 0; i < entries.size(); ++i) ++sameName[lookup[i] = LookupName(entries[i].GetName())];
    auto named = [&](size_t i) {
        std::string text = EscapeControlCharacters(entries[i].GetStoredName());
        if (sameName[lookup[i]] > 1) text += " (entry " + std::to_string(i + 1) + ")";
        return text;
    };

    // Of the entries of one name the program opens the first that is stored
    // under the name it looks up and whose part file is there; the others are
    // never opened. When it opens none of them, the first whose part file is
    // there stands for the name (and is written with a warning).
    std::map<std::u16string, size_t> opened;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].GetPartPath().empty() && entries[i].GetName() == lookup[i]) opened.emplace(lookup[i], i);
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].GetPartPath().empty()) opened.emplace(lookup[i], i);

    std::vector<std::string> targets(entries.size());
    std::vector<bool> write(entries.size(), false);
    std::map<std::string, std::vector<size_t>> byTarget;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.GetPartPath().empty()) {
            problems.push_back(named(i) + ": its part file is missing");
            continue;
        }
        if (const size_t first = opened[lookup[i]]; first != i) {
            note(named(i) + ": skipped, the program never opens it: " +
                 (entries[first].GetName() == lookup[i] ? "it opens " + named(first) + " under this name"
                                                        : named(first) + " is written under this name"));
            continue;
        }
        std::string why;
        if (!OutputPath(e.GetStoredName(), &targets[i], &why)) {
            problems.push_back(named(i) + ": refused, " + why);
            continue;
        }
        write[i] = true;
        byTarget[targets[i]].push_back(i);
    }
    // Entries that would be written to one file, or to a file and into a
    // folder of the same path, are all refused: whichever came last would
    // replace the others.
    auto refuse = [&](const std::vector<size_t>& clash, const std::string& what) {
        std::vector<std::string> names;
        for (size_t i : clash) {
            names.push_back(named(i));
            write[i] = false;
        }
        problems.push_back(Listed(names) + ": refused, " + what + "; " +
                           (clash.size() == 2 ? "neither is" : "none of them is") + " extracted");
    };
    for (const auto& [target, at] : byTarget) {
        if (at.size() > 1)
            refuse(at, (at.size() == 2 ? "both" : "all") + std::string(" would be written to ") + target);
        for (size_t slash = target.find('/'); slash != std::string::npos; slash = target.find('/', slash + 1)) {
            auto file = byTarget.find(target.substr(0, slash));
            if (file == byTarget.end()) continue;
            std::vector<size_t> clash = file->second;
            clash.insert(clash.end(), at.begin(), at.end());
            refuse(clash, file->first + " would be a file and a folder at once");
        }
    }

    // Every file is written below the destination folder's descriptor, never
    // through a link found there (WriteBelow).
    std::error_code ec;
    fs::create_directories(folder, ec);
    Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) {
        problems.push_back("cannot open the folder " + folder + ": " + std::strerror(errno));
        return Joined(problems, error);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!write[i]) continue;
        std::vector<uint8_t> data;
        std::string why, rawNote;
        if (!ReadPackEntry(entries[i], &data, &why, &rawNote)) {
            problems.push_back(why);
            continue;
        }
        if (!rawNote.empty()) note(rawNote);
        if (!WriteBelow(root.Get(), targets[i], data, &why))
            problems.push_back(named(i) + ": " + why);
        else if (const char* never = NeverLookedUp(entries[i].GetName()))
            note(named(i) + ": written, but " + never);
    }
    return Joined(problems, error);
}

}  // namespace packbuilder
