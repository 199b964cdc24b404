/*
 * Builds and reads the caption block that trails a slot's back-log image. AppendTo encodes the two
 * strings into a memory stream and appends their byte length and the magic. ReadFrom works
 * backwards from the file's end: it checks the magic, bounds the length and requires the strings
 * to fill the block exactly, and only then replaces this caption.
 */
#include "GameEngine/film/savedata/SlotCaption.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "common/IFaceHolder.h"

namespace FILM {

namespace {
constexpr uint8_t kMagic[4] = {'S', 'C', 'a', 'p'};
// The tail after the strings: four bytes of length, then four bytes of magic.
constexpr uint32_t kTailBytes = 8;
// Two strings of kMaxUnits units each with their lengths.
constexpr uint32_t kMaxBlockBytes = 2 * (SlotCaption::kMaxUnits * 2 + BinaryArchive::kMaxVarIntBytes);
// The smallest back-log image: its magic and the end record.
constexpr uint32_t kMinImageBytes = 5;
}  // namespace

bool SlotCaption::AppendTo(std::vector<uint8_t>& image) const {
    // A refused text returns before anything is inserted, so the image is left unchanged.
    if (caption.size() >= kMaxUnits || comment.size() >= kMaxUnits) return false;
    IFaceHolder<MemoryStream> block(new MemoryStream());
    {
        BinaryArchive archive(block.Get());
        if (!archive.WriteString(caption) || !archive.WriteString(comment)) return false;
    }
    const std::vector<uint8_t>& bytes = block->Bytes();
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    image.insert(image.end(), bytes.begin(), bytes.end());
    // The length goes out least significant byte first, e.g. a 300-byte block gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(size >> (8 * i)));
    image.insert(image.end(), kMagic, kMagic + 4);
    return true;
}

bool SlotCaption::ReadFrom(WritableFile* file, bool* damaged) {
    bool ignored;
    bool& bad = damaged ? *damaged : ignored;
    // Marked damaged until a block is read whole; every early false below leaves it set, except
    // the bare-image case.
    bad = true;
    if (!file) return false;
    const uint64_t fileSize = file->GetSize();
    if (fileSize < kMinImageBytes) return false;
    uint8_t tail[kTailBytes] = {};
    const uint32_t tailBytes = uint32_t(std::min<uint64_t>(fileSize, kTailBytes));
    if (!file->Seek(fileSize - tailBytes) || file->Read(tail, tailBytes) != tailBytes) return false;
    if (fileSize < kMinImageBytes + kTailBytes || std::memcmp(tail + 4, kMagic, 4) != 0) {
        // A file too short for a block, or without the magic, counts as undamaged only when its
        // last byte is 0.
        bad = tail[tailBytes - 1] != 0;  // a bare image ends in its end record
        return false;
    }
    const uint32_t size = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
    // The block must leave room for at least the smallest image before it, so a stray length
    // cannot point before the start of the file.
    if (size > kMaxBlockBytes || size > fileSize - kTailBytes - kMinImageBytes) return false;
    std::vector<uint8_t> bytes(size);
    if (!file->Seek(fileSize - kTailBytes - size) || (size && file->Read(bytes.data(), size) != size)) return false;
    IFaceHolder<MemoryStream> block(new MemoryStream(std::move(bytes)));
    SlotCaption read;
    {
        BinaryArchive archive(block.Get());
        if (!archive.ReadString(read.caption, kMaxUnits) || !archive.ReadString(read.comment, kMaxUnits)) return false;
    }
    // The two strings must fill the block exactly.
    if (block->Position() != size) return false;
    *this = std::move(read);
    bad = false;
    return true;
}

}  // namespace FILM
