#pragma once
// One pack as the program sees it: the base group and the patch groups that
// override it (the highest patch number first).

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/frame/files/PackGroup.h"

class PackFileSet {
public:
    // Opens the base group (raising PACKFILE::PackFileException when it cannot be
    // opened) and every patch group that exists ("<file name>.000" to ".009").
    explicit PackFileSet(const std::u16string& fileName);

    // Searches the patches from the last opened to the first, then the base
    // group. A filter other than -1 passes over entries of another attribute.
    // Raises PACKFILE::FileNotFoundException when no group has the name.
    PACKFILE::PackFileIndex Find(std::u16string_view name, int attributeFilter = -1) const;
    bool TryFind(std::u16string_view name, int attributeFilter, PACKFILE::PackFileIndex* out) const;

    const PackGroup& GetBase() const { return m_base; }
    const std::vector<std::unique_ptr<PackGroup>>& GetPatches() const { return m_patches; }

private:
    PackGroup m_base;
    std::vector<std::unique_ptr<PackGroup>> m_patches;
};
