/*
 * TryParse compares the 8-byte signature and then loads the tag and value as little-endian words;
 * Parse turns a mismatch into an exception; Serialize writes the same layout back.
 */
#include "GameEngine/frame/files/FileHeaderRecord.h"

#include <cstring>

#include "GameEngine/frame/files/ByteOrder.h"
#include "GameEngine/frame/system/Exception.h"

bool FileHeaderRecord::TryParse(const uint8_t* bytes, FileHeaderRecord* out) {
    // bytes must hold at least kSize bytes; only the signature is checked.
    if (std::memcmp(bytes, kSignature, 8) != 0) return false;
    out->tag = FourCC(LoadU32LE(bytes + 8));
    out->value = LoadU32LE(bytes + 12);
    return true;
}

FileHeaderRecord FileHeaderRecord::Parse(const uint8_t* bytes) {
    FileHeaderRecord r;
    if (!TryParse(bytes, &r)) throw NotCorvaneFileHeaderException();
    return r;
}

void FileHeaderRecord::Serialize(uint8_t* out) const {
    std::memcpy(out, kSignature, 8);
    StoreU32LE(out + 8, tag.code);
    StoreU32LE(out + 12, value);
}
