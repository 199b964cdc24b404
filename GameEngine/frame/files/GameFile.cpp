/*
 * Turns data paths into open files or readers. PrepareDataPath refuses disallowed names and
 * normalises the rest. The lookups then try the pack named by the path's first segment and a loose
 * file under the local folder, in the order g_useLocalFirst picks. WrapAndOpen wraps a reader in a
 * UsuallyFile that holds one reference, or returns null.
 */
#include "GameEngine/frame/files/GameFile.h"

#include <atomic>

#include "GameEngine/frame/files/DataPath.h"
#include "GameEngine/frame/files/DiskPath.h"
#include "platform/core/Diagnostics.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/UsuallyFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"

namespace {
// The lookup order, read on every open and set when the system is configured; it is atomic, so no
// lock is needed.
std::atomic<bool> g_useLocalFirst{false};

IFile* WrapAndOpen(std::unique_ptr<FileReader> reader) {
    if (!reader) return nullptr;
    auto* file = new UsuallyFile(std::move(reader));
    // This reference is the one handed to the caller; when Open fails, Release drops it and null
    // is returned.
    file->AddRef();
    if (!file->Open()) {
        file->Release();
        return nullptr;
    }
    return file;
}
}  // namespace

void ConfigureFileSystem(const FileSystemSettings& s) {
    SetPackExtension(s.extension);
    PackGroup::SetPackDirectories(s.localDirectory, s.secondDirectory);
    SetUseLocalFileFirst(s.useLocalFileFirst);
}

void SetUseLocalFileFirst(bool on) { g_useLocalFirst = on; }
bool GetUseLocalFileFirst() { return g_useLocalFirst; }

bool PrepareDataPath(const char16_t* path, std::u16string* out) {
    if (!path) return false;
    if (!IsAllowedDataPath(path)) {
        ReportRefusedName(path);
        return false;
    }
    *out = NormaliseDataPath(path);
    return true;
}

std::unique_ptr<FileReader> MakeLooseReader(const std::u16string& path) {
    char16_t local[1024];
    // A path that does not fit the 1024-character buffer, or that names no existing file, gives
    // null.
    if (!MakeLocalPath(path.c_str(), local, 1024) || !FileExistsNoCase(local)) return nullptr;
    return std::make_unique<FileReader>(nullptr, local);
}

std::unique_ptr<FileReader> FindFileInPacks(std::u16string_view path, int filter) {
    // The first segment names the pack. Example: "System/Title.png" looks up "Title.png" in the
    // pack "System". A path with no slash is never looked up in a pack.
    size_t slash = path.find(u'/');
    if (slash == std::u16string_view::npos) return nullptr;
    const PackFileSet* set = FindPackSet(path.substr(0, slash));
    if (!set) return nullptr;
    std::u16string_view rest = path.substr(slash + 1);
    DebugPrintf(u"検索するファイル：%s\n", rest);
    PACKFILE::PackFileIndex entry;
    if (!set->TryFind(rest, filter, &entry)) return nullptr;
    // The reader's name is the full path as asked, not the stored entry name.
    return std::make_unique<FileReader>(entry, path);
}

IFile* OpenGameFile(const char16_t* path) { return OpenGameFileEx(path, -1); }

IFile* OpenGameFileEx(const char16_t* path, int filter) {
    std::u16string p;
    if (!PrepareDataPath(path, &p)) return nullptr;
    if (g_useLocalFirst)
        if (IFile* f = WrapAndOpen(MakeLooseReader(p))) return f;
    if (IFile* f = WrapAndOpen(FindFileInPacks(p, filter))) return f;
    // With local first on, the loose file has already been tried, so it is not tried again.
    return g_useLocalFirst ? nullptr : WrapAndOpen(MakeLooseReader(p));
}

std::unique_ptr<FileReader> OpenFileReader(const char16_t* path) {
    std::u16string p;
    if (!PrepareDataPath(path, &p)) return nullptr;
    // The packs always come first here, whatever the local-first setting.
    if (auto r = FindFileInPacks(p, -1)) return r;
    return MakeLooseReader(p);
}
