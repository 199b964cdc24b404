/*
 * Reads and writes the pack index: it folds names, computes the 16-bit name hash, applies the XOR
 * scrambling, encodes entries to the unpacked byte form and decodes them one at a time, and wraps
 * the unpacked bytes in the stored blob. The writer calls EncodeIndexEntries and then
 * PackIndexBlob. The reader calls UnpackIndexBlob, then calls DecodeIndexEntry in a loop from pos
 * 0 until it returns End or Cut. Every integer is little-endian.
 */
#include "GameEngine/frame/files/PackIndexFormat.h"

#include "GameEngine/frame/files/ByteOrder.h"
#include "GameEngine/frame/system/Compression.h"
#include "GameEngine/frame/system/Exception.h"
#include "platform/core/Text.h"

namespace PACKFILE {

namespace {

// Upper case of one UTF-16 unit for the scripts the character tables cover:
// ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the full-width Latin
// letters. Independent of the process locale.
char16_t UpperUnit(char16_t c) {
    // ASCII small letters sit 0x20 above their capitals: 'a' (0x61) becomes 'A' (0x41).
    if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
    if (c < 0x80) return c;
    // Latin-1 small letters 0xE0..0xFE map to 0xC0..0xDE; 0xF7 is the division sign, which has no
    // case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
    // The capital of 0xFF lies outside Latin-1, at 0x178.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs: upper case at the even (or, in two runs, odd) code point.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These code points are returned as they are, outside the pair rule below.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // For example, 0x101 (odd, outside both runs) is small and becomes 0x100; 0x13A (even,
        // inside the first odd-capital run) is small and becomes 0x139.
        bool isLower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
        return isLower ? char16_t(c - 1) : c;
    }
    // Greek small letters lie 0x20 above their capitals (0x3B1 becomes 0x391); final sigma 0x3C2
    // is left as it is.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    // Cyrillic 0x450..0x45F map to 0x400..0x40F, 0x50 lower.
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
    return c;
}

[[noreturn]] void Damaged() { throw PackFileException(); }

// Attribute, part, offset, stored size, compression, unpacked size and prefix
// length: the fixed fields between an entry's name and its prefix.
constexpr size_t kEntryFieldBytes = 4 + 2 + 4 + 4 + 4 + 4 + 1;

}  // namespace

std::u16string FoldStoredName(std::u16string_view name) { return ToUpperAscii(name); }

std::u16string UpperCaseLookupName(std::u16string_view name) {
    std::u16string s(name);
    for (auto& c : s) c = UpperUnit(c);
    return s;
}

// Both the sum and the product wrap to 16 bits. For example, "AB" sums to 0x41 + 0x42 = 0x83; 0x83
// * 16 = 0x830, and adding the length 2 gives 0x832.
uint16_t HashFileName(std::u16string_view name) {
    uint16_t sum = 0;
    for (char16_t c : name) sum = uint16_t(sum + c);
    return uint16_t(sum * 16 + name.size());
}

void ScrambleIndex(uint8_t* data, size_t size, const uint8_t* key, size_t keyLength) {
    if (!key || keyLength == 0) return;
    // Applying the XOR twice with the same key restores the data, so the same call scrambles in
    // PackIndexBlob and unscrambles in UnpackIndexBlob.
    for (size_t i = 0; i < size; ++i) data[i] ^= key[i % keyLength];
}

std::vector<uint8_t> EncodeIndexEntries(const std::vector<IndexEntry>& entries) {
    std::vector<uint8_t> out;
    for (const auto& e : entries) {
        // The name length counts UTF-16 units, not bytes.
        AppendU16LE(out, uint16_t(e.name.size()));
        for (char16_t c : e.name) AppendU16LE(out, c);
        AppendU32LE(out, e.attribute);
        AppendU16LE(out, e.part);
        AppendU32LE(out, e.offset);
        AppendU32LE(out, e.storedSize);
        AppendU32LE(out, e.compression.code);
        AppendU32LE(out, e.unpackedSize);
        // The prefix length is held in a single byte.
        out.push_back(uint8_t(e.prefix.size()));
        out.insert(out.end(), e.prefix.begin(), e.prefix.end());
    }
    // A zero name length is the end marker that DecodeIndexEntry stops at.
    AppendU16LE(out, 0);
    return out;
}

EntryRead DecodeIndexEntry(const uint8_t* data, size_t size, size_t& pos, IndexEntry* out,
                           const char16_t** reason) {
    // Checking pos <= size first keeps size - pos from wrapping when pos is already past the end.
    auto fits = [&](size_t n) { return pos <= size && size - pos >= n; };
    auto refuse = [&](const char16_t* why) {
        if (reason) *reason = why;
        return EntryRead::Refused;
    };
    // Data that runs out exactly at an entry boundary counts as the end even without an end
    // marker.
    if (pos >= size) return EntryRead::End;
    if (!fits(2)) return EntryRead::Cut;
    uint16_t n = LoadU16LE(data + pos);
    if (n == 0) {
        pos += 2;
        return EntryRead::End;
    }
    // The whole name and the fixed fields are checked before anything is read, so a huge name
    // length gives Cut instead of a read past the data. The prefix length is not known yet, so it
    // is checked separately below.
    if (!fits(2 + size_t(n) * 2 + kEntryFieldBytes)) return EntryRead::Cut;
    pos += 2;
    out->name.resize(n);
    for (uint16_t i = 0; i < n; ++i) out->name[i] = char16_t(LoadU16LE(data + pos + 2 * i));
    pos += size_t(n) * 2;
    out->attribute = LoadU32LE(data + pos);
    out->part = LoadU16LE(data + pos + 4);
    out->offset = LoadU32LE(data + pos + 6);
    out->storedSize = LoadU32LE(data + pos + 10);
    out->compression = FourCC(LoadU32LE(data + pos + 14));
    out->unpackedSize = LoadU32LE(data + pos + 18);
    // The prefix length is the last fixed field, 4+2+4+4+4+4 = 22 bytes after the name.
    uint8_t p = data[pos + 22];
    // pos still points at the start of the fixed fields here, so this check covers the fields plus
    // the prefix.
    if (!fits(kEntryFieldBytes + size_t(p))) return EntryRead::Cut;
    pos += kEntryFieldBytes;
    out->prefix.assign(data + pos, data + pos + p);
    pos += p;

    // Fields that no pack tool writes.
    if (out->part > kMaxPart) return refuse(u"part number above 15");
    if (p > out->storedSize) return refuse(u"prefix longer than the stored size");
    // For example, a storedSize of 100 allows an unpackedSize up to 100 * 1032 + 64 = 103264; the
    // product is taken in 64 bits, so it cannot overflow.
    if (out->compression == kFourCCDflt &&
        uint64_t(out->unpackedSize) > uint64_t(out->storedSize) * kMaxInflateRatio + 64)
        return refuse(u"unpacked size out of reach of its stored size");
    return EntryRead::Entry;
}

std::vector<uint8_t> PackIndexBlob(const std::vector<uint8_t>& unpacked, const uint8_t* key, size_t keyLength) {
    auto packed = DeflateAll(unpacked.data(), unpacked.size(), -1);
    // When deflating fails, the result is an empty blob.
    if (!packed) return {};
    // The first four bytes are kept for U, ahead of the zlib stream.
    std::vector<uint8_t> blob(4);
    StoreU32LE(blob.data(), static_cast<uint32_t>(unpacked.size()));
    blob.insert(blob.end(), packed->begin(), packed->end());
    // The key covers the whole blob from byte 0, U included.
    ScrambleIndex(blob.data(), blob.size(), key, keyLength);
    return blob;
}

std::vector<uint8_t> UnpackIndexBlob(std::vector<uint8_t> blob, const uint8_t* key, size_t keyLength) {
    // A blob shorter than four bytes cannot hold U.
    if (blob.size() < 4) Damaged();
    ScrambleIndex(blob.data(), blob.size(), key, keyLength);
    uint64_t u = LoadU32LE(blob.data());
    // U is checked against the ratio before anything is inflated. For example, a 10-byte blob has
    // 6 stream bytes, which allows U up to 6 * 1032 + 64 = 6256.
    if (u > uint64_t(blob.size() - 4) * kMaxInflateRatio + 64) Damaged();
    auto out = InflateAll(blob.data() + 4, blob.size() - 4, size_t(u));
    // A failed inflate or an output of the wrong length counts as damage.
    if (!out || out->size() != u) Damaged();
    return std::move(*out);
}

}  // namespace PACKFILE
