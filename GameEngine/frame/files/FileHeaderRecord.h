#pragma once
// The 16-byte record that closes every pack file and may open a loose file:
// the signature "CRVFile0", a four-character tag and a 32-bit little-endian value.

#include <cstddef>
#include <cstdint>

#include "GameEngine/frame/files/FourCC.h"

struct FileHeaderRecord {
    static constexpr size_t kSize = 16;
    static constexpr char kSignature[9] = "CRVFile0";

    FourCC tag;
    uint32_t value = 0;

    // False (and *out untouched) when the bytes do not begin with the signature.
    static bool TryParse(const uint8_t* bytes, FileHeaderRecord* out);
    // Raises NotCorvaneFileHeaderException when the signature differs.
    static FileHeaderRecord Parse(const uint8_t* bytes);
    void Serialize(uint8_t* out) const;

    // The record closing every pack file: tag "PACK", value "FILE".
    static FileHeaderRecord PackTrailer() { return {kFourCCPack, kFourCCFile.code}; }
    bool IsPackTrailer() const { return tag == kFourCCPack && value == kFourCCFile.code; }
};
