/*
 * Builds pack files from inputs queued with Add. Write checks each input in Add order, picks raw
 * or zlib storage, and splits the stored bytes into a prefix kept in the index and a body appended
 * to its part's buffer. It records the entry's offset and sizes in an index entry. The encoded
 * index is then scrambled with the key by BaseFileBytes and placed after part 0's data, followed
 * by a size record and the trailer. Any bad input stops Write before a file is written.
 */
#include "tools/packbuilder/PackWriter.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/system/Compression.h"
#include "platform/core/Text.h"

namespace packbuilder {

namespace {

// Serializes the fixed-size record and appends exactly its kSize bytes.
void AppendRecord(std::vector<uint8_t>& out, const FileHeaderRecord& r) {
    uint8_t bytes[FileHeaderRecord::kSize];
    r.Serialize(bytes);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    f.close();
    // Checking the stream after close also catches a failed open or a failed final flush, not only
    // a failed write.
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Compares only the last four code units, ignoring ASCII case. "a.PNG" matches, and names shorter
// than four units never do.
bool IsStreamedKind(std::u16string_view name) {
    if (name.size() < 4) return false;
    const std::u16string_view ext = name.substr(name.size() - 4);
    for (std::u16string_view kind : {u".png", u".bmp", u".ogg", u".wmv"})
        if (EqualsNoCaseAscii(ext, kind)) return true;
    return false;
}

std::vector<uint8_t> BaseFileBytes(std::vector<uint8_t> data, const std::vector<uint8_t>& unpackedIndex,
                                   const std::vector<uint8_t>& key) {
    std::vector<uint8_t> blob = PACKFILE::PackIndexBlob(unpackedIndex, key.data(), key.size());
    if (blob.empty()) return {};
    data.insert(data.end(), blob.begin(), blob.end());
    // The record holding the blob's length comes right after the blob, and the trailer record
    // closes the file.
    AppendRecord(data, {kFourCCPidx, uint32_t(blob.size())});
    AppendRecord(data, FileHeaderRecord::PackTrailer());
    return data;
}

PackWriter::PackWriter(std::vector<uint8_t> key) : m_key(std::move(key)) {}

void PackWriter::Add(PackInput input) { m_inputs.push_back(std::move(input)); }

bool PackWriter::Write(const std::string& basePath, std::string* error) const {
    // One buffer per part number 0..kMaxPart. Part 0's buffer becomes the data at the front of the
    // base file.
    std::array<std::vector<uint8_t>, PACKFILE::kMaxPart + 1> parts;
    std::vector<PACKFILE::IndexEntry> index;
    for (const auto& in : m_inputs) {
        if (in.part > PACKFILE::kMaxPart) {
            *error = "part number above 15: " + WideToUtf8(in.name);
            return false;
        }
        if (in.name.empty() || in.name.size() > PACKFILE::kMaxNameUnits) {
            *error = "entry name empty or too long: " + WideToUtf8(in.name);
            return false;
        }
        if (in.data.size() > UINT32_MAX) {
            *error = "entry larger than 4 GiB: " + WideToUtf8(in.name);
            return false;
        }
        std::vector<uint8_t> stored;
        bool deflated = false;
        // An empty file is always stored raw: the reader takes a compressed entry
        // of unpacked size 0 as raw, and would deliver the zlib stream itself.
        const bool mayDeflate =
            in.storage == Storage::Deflate || (in.storage == Storage::Auto && !IsStreamedKind(in.name));
        if (mayDeflate && !in.data.empty()) {
            auto packed = DeflateAll(in.data.data(), in.data.size(), -1);
            if (!packed) {
                *error = "cannot compress " + WideToUtf8(in.name);
                return false;
            }
            // Under Deflate the compressed bytes are kept even when larger. Under Auto they are
            // kept only when strictly smaller, so 100 bytes packing to 100 stay raw.
            deflated = in.storage == Storage::Deflate || packed->size() < in.data.size();
            if (deflated) stored = std::move(*packed);
        }
        if (!deflated) stored = in.data;
        // A prefixLength of 16 on a 10-byte stored entry puts all 10 bytes in the index and
        // nothing in the part.
        size_t p = std::min<size_t>(in.prefixLength, stored.size());
        auto& out = parts[in.part];
        // The second test keeps the next entry's offset and the part's length within uint32_t.
        if (stored.size() > UINT32_MAX || out.size() + stored.size() > UINT32_MAX) {
            *error = "entry or part larger than 4 GiB: " + WideToUtf8(in.name);
            return false;
        }
        PACKFILE::IndexEntry e;
        e.name = in.name;
        e.attribute = in.attribute;
        e.part = in.part;
        // The offset counts only body bytes already in this part. Prefix bytes kept in index
        // entries take no room there.
        e.offset = uint32_t(out.size());
        e.storedSize = uint32_t(stored.size());
        e.compression = deflated ? kFourCCDflt : kFourCCNone;
        // The original length is recorded whether the entry is stored raw or compressed.
        e.unpackedSize = uint32_t(in.data.size());
        e.prefix.assign(stored.begin(), stored.begin() + std::ptrdiff_t(p));
        out.insert(out.end(), stored.begin() + std::ptrdiff_t(p), stored.end());
        index.push_back(std::move(e));
    }

    const std::vector<uint8_t> base = BaseFileBytes(std::move(parts[0]), PACKFILE::EncodeIndexEntries(index), m_key);
    if (base.empty()) {
        *error = "cannot compress the index";
        return false;
    }
    // The base file is written before any part file, so a failure on a part leaves the base file
    // already written.
    if (!WriteFile(basePath, base, error)) return false;

    static const char kHex[] = "0123456789ABCDEF";
    for (int n = 1; n <= PACKFILE::kMaxPart; ++n) {
        // A part gets a file whenever some input names it. This holds even when its body is empty,
        // leaving only the trailer.
        bool used = std::any_of(m_inputs.begin(), m_inputs.end(), [n](const PackInput& in) { return in.part == n; });
        if (!used) continue;
        std::vector<uint8_t> part = std::move(parts[size_t(n)]);
        AppendRecord(part, FileHeaderRecord::PackTrailer());
        // The part number is appended as one upper-case hex digit, so part 10 is written to
        // basePath + "A".
        if (!WriteFile(basePath + kHex[n], part, error)) return false;
    }
    return true;
}

}  // namespace packbuilder
