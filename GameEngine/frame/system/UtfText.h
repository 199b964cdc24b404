#pragma once
// Decoding of Unicode text files into UTF-16. The byte-order signature chooses
// the form (UTF-32 LE/BE, UTF-16 LE/BE, UTF-8 with or without its signature);
// anything that cannot be represented becomes U+25A1 (white square). No
// terminator is added to the units.

#include <cstdint>
#include <string>
#include <vector>

constexpr char16_t kUtfReplacementChar = 0x25A1;

class UtfText {
public:
    UtfText() = default;

    // Decodes the bytes, replacing what was held. Raises
    // CanNotDecodeUTFDataException for null data or 0 bytes.
    void Decode(const uint8_t* data, uint32_t size);

    uint32_t GetLength() const { return static_cast<uint32_t>(m_units.size()); }
    const char16_t* GetData() const { return m_units.data(); }
    // The decoded units as a string (empty when nothing was decoded).
    std::u16string ToString() const { return std::u16string(m_units.begin(), m_units.end()); }
    void ToBSTR(std::u16string* out) const { *out = ToString(); }

    static constexpr uint32_t kAllText = UINT32_MAX;
    // Where the first unit stands that the bytes did not give as text of their
    // form: a replacement for a bad sequence or a value beyond Unicode, or the
    // end when the bytes end inside a character. kAllText when there is none.
    // (Surrogates that UTF-16 bytes leave unpaired are units as they stand.)
    uint32_t FirstUndecodedUnit() const { return m_firstUndecoded; }

private:
    void PushCodePoint(uint32_t c);
    void MarkUndecoded();

    std::vector<char16_t> m_units;
    uint32_t m_firstUndecoded = kAllText;
};
