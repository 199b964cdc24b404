#include "GameEngine/frame/files/PackFileSet.h"

#include "GameEngine/frame/system/Exception.h"
#include "common/PlotweaveExports.h"

PackFileSet::PackFileSet(const std::u16string& fileName) {
    // The base file, its parts and every patch with its parts are found from
    // one listing of each pack folder.
    const PackGroup::FolderContents folders = PackGroup::FolderContents::List();
    m_base.Open(fileName, folders);
    int patches = GetPatchMax();
    for (int n = 0; n < patches; ++n) {
        char16_t name[1024] = {};
        SetPackName(name, 1024, fileName.c_str(), n);
        auto group = std::make_unique<PackGroup>();
        // A missing or unreadable patch is skipped; most are missing, which
        // costs no exception.
        try {
            if (!group->TryOpen(name, folders)) continue;
        } catch (const PACKFILE::PackFileException&) {
            continue;
        }
        m_patches.push_back(std::move(group));
    }
}

bool PackFileSet::TryFind(std::u16string_view name, int filter, PACKFILE::PackFileIndex* out) const {
    PACKFILE::PackFileIndex r;
    for (auto it = m_patches.rbegin(); it != m_patches.rend(); ++it) {
        if (!(*it)->TryFind(name, &r)) continue;
        if (filter != -1 && r.GetAttribute() != uint32_t(filter)) continue;
        *out = std::move(r);
        return true;
    }
    if (!m_base.TryFind(name, &r)) return false;
    if (filter != -1 && r.GetAttribute() != uint32_t(filter)) return false;
    *out = std::move(r);
    return true;
}

PACKFILE::PackFileIndex PackFileSet::Find(std::u16string_view name, int filter) const {
    PACKFILE::PackFileIndex r;
    if (!TryFind(name, filter, &r)) throw PACKFILE::FileNotFoundException();
    return r;
}
