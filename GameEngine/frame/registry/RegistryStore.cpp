/*
 * Keeps registry keys as folders under a per-user configuration root: one folder per root, then
 * one escaped, lowercased folder per level of the key path. Each key's values sit in one ".values"
 * file. That file holds the 4-byte magic, a version, and then records of type, length-prefixed
 * name and length-prefixed data, all as little-endian 32-bit numbers. A read loads and parses the
 * whole file. A write loads it, replaces or appends the value, and rewrites the file atomically. A
 * file that cannot be read or parsed is moved aside and reported; if it cannot be moved aside,
 * writes to that key are refused.
 */
#include "GameEngine/frame/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"

namespace {

constexpr char kMagic[4] = {'M', 'L', 'R', 'G'};
constexpr uint32_t kVersion = 1;
constexpr const char* kValuesFile = "/.values";
// Values files beyond this size are treated as broken.
constexpr size_t kMaxValuesFile = 16u << 20;

// Guards only the override string. The environment is read outside it.
std::mutex g_rootLock;

std::string& RootOverride() {
    static std::string root;
    return root;
}

// Any other value gives an empty name, which RegistryKeyFolder turns into an empty folder.
std::string RootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return "classes_root";
        case RegistryRoot::CurrentUser: return "current_user";
        case RegistryRoot::LocalMachine: return "local_machine";
        case RegistryRoot::Users: return "users";
    }
    return {};
}

// Lowercasing comes first, so names that differ only in ASCII case share a folder. Every UTF-8
// byte outside a-z, 0-9, space, '_' and '-' becomes %XX in uppercase hex, so no segment keeps a
// '/' or a '.'. Example: "My.Key" becomes "my%2Ekey".
std::string EscapeSegment(std::u16string_view segment) {
    std::string utf8 = WideToUtf8(ToLowerAscii(segment));
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Appends the folders of a backslash-separated key path (empty segments are
// skipped, so an empty path names the folder itself).
std::string AppendPath(std::string folder, std::u16string_view path) {
    size_t start = 0;
    // The <= bound lets the final segment run to the end of the path. After it, start becomes size
    // + 1 and the loop ends. Example: u"A\\\\B\\" appends "/a/b".
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        std::u16string_view seg = path.substr(start, end - start);
        if (!seg.empty()) {
            folder += '/';
            folder += EscapeSegment(seg);
        }
        start = end + 1;
    }
    return folder;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The view is advanced only when four bytes are present, and then by exactly four.
bool GetU32(std::string_view& in, uint32_t* v) {
    if (in.size() < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(4);
    return true;
}

// The stored length is checked against the bytes that remain, so a length that is too large fails
// the parse instead of reading past the end.
bool GetBytes(std::string_view& in, std::string* out) {
    uint32_t n;
    if (!GetU32(in, &n) || n > in.size()) return false;
    out->assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

// Only ASCII letters fold, so the bytes of other code-page characters must match exactly.
bool NameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symlink to a folder is not taken as a key.
    return AsFileOperation([&] { return lstat(path.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

// The values file's bytes: empty when there is none yet, nothing when it cannot
// be read whole (a folder in its place, a read error, or more than the limit).
std::optional<std::string> ReadValuesFile(const std::string& folder) {
    std::string path = folder + kValuesFile;
    // O_NOFOLLOW makes a symlink in the file's place fail with an error other than ENOENT; that
    // gives nothing, and LoadValues then treats the file as damaged.
    int fd = AsFileOperation([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); });
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::optional<std::string> bytes = std::string();
    char chunk[4096];
    for (;;) {
        ssize_t n = AsFileOperation([&] { return read(fd, chunk, sizeof chunk); });
        // An interrupted read is retried and is not taken as a read error.
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        // The limit is checked before appending, so at most 16 MiB is ever buffered.
        if (n < 0 || bytes->size() + static_cast<size_t>(n) > kMaxValuesFile) {
            bytes.reset();
            break;
        }
        bytes->append(chunk, static_cast<size_t>(n));
    }
    AsFileOperation([&] { return close(fd); });
    return bytes;
}

// The values of a key. A values file that cannot be read or parsed is moved
// aside under a kept name of its own (".values.damaged", ".values.damaged-2",
// ...; named once, for the player and in the error log) and the key then has
// no values, so the callers' defaults stand; false when it cannot even be
// moved aside, so that nothing writes over it.
bool LoadValues(const std::string& folder, std::vector<RegistryValue>* values) {
    values->clear();
    auto bytes = ReadValuesFile(folder);
    // A missing file and a zero-length file both mean no values, and neither is reported as
    // damaged.
    if (bytes && bytes->empty()) return true;
    if (bytes) {
        if (auto parsed = ParseRegistryValues(*bytes)) {
            *values = std::move(*parsed);
            return true;
        }
    }
    const std::string path = folder + kValuesFile;
    const std::u16string widePath = Utf8ToWide(path);
    std::string suffix;
    int error = 0;
    // On success, suffix receives the ending of the kept name; on failure, error receives the
    // reason used in the second report.
    if (KeepAsDamaged(path, &suffix, &error)) {
        ReportFileProblemf(widePath,
                           u"The registry file %s is damaged; it was kept as %s and the default values are used.",
                           u"\u30ec\u30b8\u30b9\u30c8\u30ea\u30d5\u30a1\u30a4\u30eb%s\u304c\u58ca\u308c\u3066"
                           u"\u3044\u307e\u3059\u3002%s\u3068\u3057\u3066\u4fdd\u5b58\u3057\u3001\u65e2\u5b9a"
                           u"\u5024\u3092\u4f7f\u3044\u307e\u3059\u3002",
                           widePath, Utf8ToWide(path + suffix));
        return true;
    }
    ReportFileProblemf(widePath,
                       u"The registry file %s is damaged and cannot be set aside (%s); the default values are used and "
                       u"it is not written.",
                       u"\u30ec\u30b8\u30b9\u30c8\u30ea\u30d5\u30a1\u30a4\u30eb%s\u304c\u58ca\u308c\u3066"
                       u"\u3044\u3066\u9000\u907f\u3067\u304d\u307e\u305b\u3093\uff08%s\uff09\u3002\u65e2\u5b9a"
                       u"\u5024\u3092\u4f7f\u3044\u3001\u66f8\u304d\u8fbc\u307f\u307e\u305b\u3093\u3002",
                       widePath, KeptCopyFailure(error, ProblemsInEnglish()));
    // The only false result, and RegistryWriteValue then refuses to rewrite the file.
    return false;
}

}  // namespace

// The override wins. Otherwise XDG_CONFIG_HOME is used, then HOME/.config, each only when it is an
// absolute path. With neither, the result is empty and every key folder is empty too.
std::string RegistryStoreRoot() {
    {
        std::lock_guard<std::mutex> lock(g_rootLock);
        if (!RootOverride().empty()) return RootOverride();
    }
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/meridalune/registry";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/meridalune/registry";
    return {};
}

void SetRegistryStoreRoot(std::string root) {
    std::lock_guard<std::mutex> lock(g_rootLock);
    RootOverride() = std::move(root);
}

// Example: CurrentUser with u"Software\\Co" gives <root>/current_user/software/co.
std::string RegistryKeyFolder(RegistryRoot root, std::u16string_view path) {
    std::string base = RegistryStoreRoot();
    std::string rootName = RootName(root);
    if (base.empty() || rootName.empty()) return {};
    return AppendPath(base + "/" + rootName, path);
}

std::string RegistrySubKeyFolder(const std::string& folder, std::u16string_view subKey) {
    if (folder.empty()) return {};
    return AppendPath(folder, subKey);
}

bool RegistryKeyExists(const std::string& folder) { return !folder.empty() && IsDirectory(folder); }

bool RegistryCreateKey(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    // Makes each prefix that ends before a '/' after the first character, with mode 0700. EEXIST
    // is tolerated, so existing parents pass.
    for (size_t pos = folder.find('/', 1); pos != std::string::npos; pos = folder.find('/', pos + 1)) {
        std::string part = folder.substr(0, pos);
        if (AsFileOperation([&] { return mkdir(part.c_str(), 0700); }) != 0 && errno != EEXIST) return false;
    }
    if (AsFileOperation([&] { return mkdir(folder.c_str(), 0700); }) != 0 && errno != EEXIST) return false;
    // EEXIST can also come from a file with that name, so the final check confirms that the path
    // is a folder.
    return IsDirectory(folder);
}

bool RegistryDeleteKey(const std::string& folder) {
    if (!RegistryKeyExists(folder)) return false;
    {
        // The reader's scope closes it before the unlink and rmdir below.
        FolderReader reader(folder);
        if (!reader.IsOpen()) return false;
        while (const char* name = reader.Next())
            if (std::string_view(name) != kValuesFile + 1) return false;  // a sub-key (or anything else) keeps the key
    }
    const std::string values = folder + kValuesFile;
    // The unlink result is ignored because a key may have no values file; rmdir alone decides
    // success.
    AsFileOperation([&] { return unlink(values.c_str()); });
    return AsFileOperation([&] { return rmdir(folder.c_str()); }) == 0;
}

int RegistryRemoveStaleFiles(const std::string& folder) {
    if (!RegistryKeyExists(folder)) return 0;
    // Removes leftover temporaries of an interrupted atomic rewrite of the values file and returns
    // how many were removed.
    return RemoveStaleTemporaryFiles(folder, {kValuesFile + 1});
}

std::optional<std::vector<RegistryValue>> ParseRegistryValues(std::string_view bytes) {
    // Eight bytes cover the magic and the version. A header alone parses as an empty list.
    if (bytes.size() < 8 || bytes.substr(0, 4) != std::string_view(kMagic, 4)) return std::nullopt;
    bytes.remove_prefix(4);
    uint32_t version;
    if (!GetU32(bytes, &version) || version != kVersion) return std::nullopt;
    std::vector<RegistryValue> values;
    while (!bytes.empty()) {
        RegistryValue v;
        // Any record cut short fails the whole parse. Duplicate names are kept, and reads return
        // the first one.
        if (!GetU32(bytes, &v.type) || !GetBytes(bytes, &v.name) || !GetBytes(bytes, &v.data)) return std::nullopt;
        values.push_back(std::move(v));
    }
    return values;
}

std::string SerializeRegistryValues(const std::vector<RegistryValue>& values) {
    // Writes the same layout that ParseRegistryValues reads back, so a round trip keeps every
    // record in order.
    std::string out(kMagic, 4);
    PutU32(out, kVersion);
    for (const auto& v : values) {
        PutU32(out, v.type);
        PutU32(out, static_cast<uint32_t>(v.name.size()));
        out += v.name;
        PutU32(out, static_cast<uint32_t>(v.data.size()));
        out += v.data;
    }
    return out;
}

std::optional<RegistryValue> RegistryReadValue(const std::string& folder, std::string_view name) {
    if (!RegistryKeyExists(folder)) return std::nullopt;
    std::vector<RegistryValue> values;
    // The result is ignored: when the file is damaged, the list stays empty and the lookup below
    // finds nothing, so the getters return their defaults.
    LoadValues(folder, &values);
    for (auto& v : values)
        if (NameEquals(v.name, name)) return std::move(v);
    return std::nullopt;
}

bool RegistryWriteValue(const std::string& folder, const RegistryValue& value) {
    if (!RegistryKeyExists(folder)) return false;
    std::vector<RegistryValue> values;
    // Refuses to write when a damaged file could not be moved aside, so that file is not
    // overwritten.
    if (!LoadValues(folder, &values)) return false;
    bool replaced = false;
    for (auto& v : values) {
        if (NameEquals(v.name, value.name)) {
            // Only type and data change, so the stored name keeps its original spelling even when
            // value.name differs in case.
            v.type = value.type;
            v.data = value.data;
            replaced = true;
            break;
        }
    }
    if (!replaced) values.push_back(value);
    std::string out = SerializeRegistryValues(values);
    // The whole file is rewritten on every change, through WriteFileAtomically.
    return WriteFileAtomically(folder + kValuesFile, out.data(), out.size());
}
