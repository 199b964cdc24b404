/*
 * Keeps the process-wide table of opened packs, with the extension that is appended to pack base
 * names. OpenPackFiles gives the built-in key to PackGroup before anything is opened, then passes
 * each named pack to OpenPatchFile. OpenPatchFile adds a PackFileSet only when its construction
 * succeeds. Lookups walk the table in opening order and ignore ASCII case.
 */
#include "GameEngine/frame/files/PackTable.h"

#include <memory>
#include <utility>
#include <vector>

#include "GameEngine/frame/files/DiskPath.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"
#include "GameEngine/frame/system/Exception.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"

namespace {

struct PackTableState {
    std::u16string extension;
    std::vector<std::pair<std::u16string, std::unique_ptr<PackFileSet>>> packs;
};

// A function-local static, built on first use.
PackTableState& Table() {
    static PackTableState s;
    return s;
}

}  // namespace

const uint8_t* LoadCipherCode(size_t* length) {
    if (length) *length = sizeof resources::kCipherCode;
    return resources::kCipherCode;
}

void SetPackExtension(const std::u16string& extension) { Table().extension = extension; }
const std::u16string& GetPackExtension() { return Table().extension; }

void OpenPackFiles() {
    size_t keyLength = 0;
    const uint8_t* key = LoadCipherCode(&keyLength);
    PackGroup::SetIndexKey(key, keyLength);
    int count = GetPackMax();
    for (int i = 0; i < count; ++i) {
        // The route library reuses one text for the extension-pack names: copy it.
        const char16_t* name = GetPackFile(i);
        // Null and empty names are skipped.
        if (name && *name) OpenPatchFile(std::u16string(name));
    }
}

bool OpenPatchFile(const std::u16string& baseName) {
    std::u16string fileName = baseName + Table().extension;
    DebugPrintf(u"OpenPatchFile[ %s ]\n", fileName);
    std::unique_ptr<PackFileSet> set;
    try {
        // The constructor raising PackFileException is how a missing or unreadable pack shows up
        // here.
        set = std::make_unique<PackFileSet>(fileName);
    } catch (const PACKFILE::PackFileException&) {
        // A game need not ship every pack (movies, commentary and extras are
        // optional): a missing one is only noted. One that is there but cannot
        // be read is named.
        bool present = false;
        // A file of that name in either folder means the pack exists but failed to open; only the
        // first folder where it is found is reported.
        for (const std::u16string& folder : {PackGroup::GetLocalDirectory(), PackGroup::GetSecondDirectory()}) {
            if (folder.empty() || !FileExistsNoCase(folder + fileName)) continue;
            present = true;
            const std::u16string path = folder + fileName;
            ReportFileProblemf(path, u"the pack %s is damaged and cannot be opened; it is left out",
                               u"パックファイル「%s」が壊れていて開けないため、除外します。", NativePath(path));
            break;
        }
        DebugPrintf(present ? u"...error.\n" : u"...not present.\n");
        return false;
    }
    // The table is keyed by the base name without the extension, so FindPackSet matches base
    // names.
    Table().packs.emplace_back(baseName, std::move(set));
    DebugPrintf(u"...opened.\n");
    return true;
}

void ClosePacks() { Table().packs.clear(); }

const PackFileSet* FindPackSet(std::u16string_view name) {
    for (const auto& [packName, set] : Table().packs)
        if (EqualsNoCaseAscii(packName, name)) return set.get();
    return nullptr;
}
