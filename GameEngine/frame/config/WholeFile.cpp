/*
 * Reads whole settings files either from the local disk (a rooted path) or through a game file
 * opener registered at run time, and writes local files atomically. ReadWholeFile clears its
 * output, picks ReadLocal or ReadGameFile by fromDisk, and clears the output again on failure, so
 * a caller gets either a whole file or nothing. The opener is a process-wide atomic pointer, and
 * every game-file read fails until SetGameFileOpener stores one. The settings readers take a path
 * from the engine settings, read it through the game file system and report any problem.
 */
#include "GameEngine/frame/config/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/TextCheck.h"
#include "platform/core/WorkProgress.h"

namespace {

// Null until SetGameFileOpener runs; atomic so a store and the loads in ReadGameFile can happen on
// different threads.
std::atomic<GameFileOpener> g_opener{nullptr};

// Appends to out, which the caller has already emptied; a path that is not rooted fails without
// opening anything.
bool ReadLocal(std::u16string_view path, std::vector<uint8_t>* out, size_t maxBytes, bool* tooLarge) {
    if (!IsRootedPath(path)) return false;
    std::u16string local = MakeLocalPath(path);
    if (local.empty()) return false;
    // Only a plain file: a pipe in its place is not waited on.
    const std::string native = NativePath(local);
    const int fd = AsFileOperation([&] { return open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) return false;
    struct stat st {};
    // The descriptor is closed before giving up, so a directory or device found at the path does
    // not leak it.
    if (AsFileOperation([&] { return fstat(fd, &st); }) != 0 || !S_ISREG(st.st_mode)) {
        AsFileOperation([&] { return close(fd); });
        return false;
    }
    // Read to the end rather than trusting the size, but never past the limit.
    uint8_t chunk[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = AsFileOperation([&] { return read(fd, chunk, sizeof chunk); });
        // An interrupted read is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // The check compares each chunk with the room left, so a file of exactly maxBytes passes:
        // with maxBytes 10000 and 8192 bytes already read, a second chunk of 8192 exceeds the 1808
        // left.
        if (static_cast<size_t>(n) > maxBytes - out->size()) {
            if (tooLarge)
                *tooLarge = true;
            else
                DebugPrintf(u"ReadWholeFile: %s is larger than %d bytes; not read", local, static_cast<int64_t>(maxBytes));
            // out holds part of the file here; ReadWholeFile discards it.
            ok = false;
            break;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    AsFileOperation([&] { return close(fd); });
    return ok;
}

bool ReadGameFile(std::u16string_view path, std::vector<uint8_t>* out, size_t maxBytes, bool* tooLarge) {
    GameFileOpener opener = g_opener.load();
    // An empty path is refused before the opener is called.
    if (!opener || path.empty()) return false;
    std::u16string p(path);
    IFile* file = opener(p.c_str());
    if (!file) return false;
    // Unlike ReadLocal, this trusts the reported size and refuses the file before reading
    // anything.
    uint64_t size = file->GetSize();
    bool ok = true;
    if (size > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        else
            DebugPrintf(u"ReadWholeFile: %s is larger than %d bytes; not read", p, static_cast<int64_t>(maxBytes));
        ok = false;
    } else {
        out->resize(static_cast<size_t>(size));
        size_t got = 0;
        while (got < out->size()) {
            uint32_t n = file->Read(out->data() + got, static_cast<uint32_t>(out->size() - got));
            // Read may deliver fewer bytes than asked, so it loops; zero ends the loop early.
            if (n == 0) break;
            got += n;
        }
        // A file that delivers fewer bytes than its size fails as a whole.
        ok = got == out->size();
    }
    // Balances the one reference the opener gave, on both the too-large and the read paths.
    file->Release();
    return ok;
}

}  // namespace

void SetGameFileOpener(GameFileOpener opener) { g_opener = opener; }

bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>* out, bool fromDisk, size_t maxBytes,
                   bool* tooLarge) {
    // Stale contents and a stale tooLarge from an earlier call never survive.
    out->clear();
    if (tooLarge) *tooLarge = false;
    bool ok = fromDisk ? ReadLocal(path, out, maxBytes, tooLarge) : ReadGameFile(path, out, maxBytes, tooLarge);
    if (!ok) out->clear();
    return ok;
}

bool WriteWholeFile(std::u16string_view path, const void* data, size_t size, int* error) {
    // Data may be null only with size 0; any other case, or a path that is not rooted, yields
    // EINVAL without writing.
    std::u16string local = IsRootedPath(path) && (data || !size) ? MakeLocalPath(path) : std::u16string();
    if (local.empty()) {
        if (error) *error = EINVAL;
        return false;
    }
    return WriteFileAtomically(NativePath(local), data, size, error);
}

std::u16string ReadSettingsFile(std::u16string_view path, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, false, maxBytes)) return {};
    // SettingsTextFromAnsi stops at the first zero byte, so text after one is dropped.
    return SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool ReadGameSettingsFile(std::u16string_view key, std::u16string_view what, size_t maxBytes,
                          std::vector<uint8_t>* out) {
    const std::u16string path = GetEngineSettings().GetString(key, u"");
    // A key that names no file and a file that cannot be read give the same report.
    if (path.empty() || !ReadWholeFile(path, out, false, maxBytes)) {
        ReportSettingsFileProblem(what, path, maxBytes);
        return false;
    }
    // Bytes that do not read as settings text are only reported; the result stays true.
    NameUnreadableSettingsText(what, path, std::string_view(reinterpret_cast<const char*>(out->data()), out->size()));
    return true;
}

bool ReadOptionalGameSettingsFile(std::u16string_view key, std::u16string_view what, size_t maxBytes,
                                  std::vector<uint8_t>* out) {
    const std::u16string path = GetEngineSettings().GetString(key, u"");
    bool tooLarge = false;
    if (path.empty()) return false;
    if (ReadWholeFile(path, out, false, maxBytes, &tooLarge)) return true;
    // Only the too-large case is reported; a missing or unreadable file stays silent.
    if (tooLarge)
        ReportFileProblemf(path, u"The %s settings file %s is larger than %d bytes; it is not read.",
                           u"%s設定ファイル「%s」が%dバイトを超えているため、読み込みません。",
                           SettingsFileKind(what, ProblemsInEnglish()), path, static_cast<int64_t>(maxBytes));
    return false;
}

bool NameUnreadableSettingsText(std::u16string_view what, std::u16string_view path, std::string_view bytes) {
    const SettingsTextCheck check = CheckSettingsText(bytes);
    if (check.fault == SettingsTextFault::None) return true;
    const bool english = ProblemsInEnglish();
    // The text is picked by ProblemsInEnglish from the two given, and the result is false so
    // callers can tell.
    ReportFileProblemf(path, u"The %s settings file %s cannot be read as settings text: %s.",
                       u"%s設定ファイル「%s」を設定テキストとして読めません（%s）。", SettingsFileKind(what, english),
                       path, DescribeSettingsTextFault(check, english));
    return false;
}
