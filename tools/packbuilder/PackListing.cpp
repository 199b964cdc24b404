#include "tools/packbuilder/PackListing.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "GameEngine/frame/files/DataPath.h"
#include "GameEngine/frame/files/FileReader.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/UsuallyFile.h"
#include "GameEngine/frame/system/Exception.h"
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
            leftOut->push_back(packPath + ": " + WideToUtf8(problem));
    }
    return true;
}

bool ReadPackEntry(const PACKFILE::PackFileIndex& entry, std::vector<uint8_t>* data, std::string* error,
                   std::string* rawNote) {
    std::string name = WideToUtf8(entry.GetStoredName());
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
        out << WideToUtf8(e.GetStoredName()) << '\t' << WideToUtf8(Format(u"%X", unsigned(e.GetPart()))) << '\t'
            << e.GetOffset() << '\t' << e.GetStoredSize() << '\t'
            << (e.GetCompression() == kFourCCDflt ? "DFLT" : "raw") << '\t' << e.GetUnpackedSize() << '\t'
            << e.GetPrefixLength() << '\t' << e.GetAttribute() << '\n';
    }
    out << entries.size() << " entries\n";
    return Joined(leftOut, error);
}

bool ExtractPack(const std::string& packPath, const std::string& folder, const std::vector<uint8_t>& key,
                 std::string* error, std::vector<std::string>* notes) {
    std::vector<PACKFILE::PackFileIndex> entries;
    std::vector<std::string> problems;
    if (!ReadPackEntries(packPath, key, &entries, error, &problems)) return false;
    // The folded names already written: a later entry of the same name is never
    // opened by the program.
    std::map<std::u16string, std::string> written;
    for (const auto& e : entries) {
        std::string name = WideToUtf8(e.GetStoredName());
        if (auto it = written.find(e.GetName()); it != written.end()) {
            if (notes) notes->push_back(name + ": skipped, the program opens " + it->second + " under this name");
            continue;
        }
        if (!IsAllowedDataPath(e.GetStoredName())) {
            problems.push_back(name + ": refused, the name is rooted or contains \"..\"");
            continue;
        }
        std::vector<uint8_t> data;
        std::string why, rawNote;
        if (!ReadPackEntry(e, &data, &why, &rawNote)) {
            problems.push_back(why);
            continue;
        }
        if (!rawNote.empty() && notes) notes->push_back(rawNote);
        fs::path target = fs::path(folder) / WideToUtf8(NormaliseDataPath(e.GetStoredName()));
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream f(target, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        f.close();
        if (!f) {
            problems.push_back("cannot write " + target.string());
            continue;
        }
        written.emplace(e.GetName(), name);
    }
    return Joined(problems, error);
}

}  // namespace packbuilder
