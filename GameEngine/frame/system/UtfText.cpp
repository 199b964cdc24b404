/*
 * Turns a byte buffer into UTF-16 units. Decode resets the units and the undecoded mark, then
 * chooses a form from a leading signature, falling back to UTF-8. It then reads one unit or code
 * point at a time through the ByteReader functions until one of them throws UTFDataEmptyException.
 * Code points pass through PushCodePoint, which writes one unit, a surrogate pair or the
 * replacement. MarkUndecoded records where the first unfaithful unit sits.
 */
#include "GameEngine/frame/system/UtfText.h"

#include "GameEngine/frame/system/ByteReader.h"
#include "GameEngine/frame/system/Exception.h"

namespace {
// Data shorter than the signature never matches.
bool Starts(const uint8_t* d, uint32_t n, std::initializer_list<uint8_t> sig) {
    if (n < sig.size()) return false;
    uint32_t i = 0;
    for (uint8_t b : sig)
        if (d[i++] != b) return false;
    return true;
}
}  // namespace

void UtfText::PushCodePoint(uint32_t c) {
    if (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) {
        m_units.push_back(static_cast<char16_t>(c));
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
        // For example, U+1F600 gives 0x1F600 - 0x10000 = 0xF600; 0xF600 >> 10 = 0x3D plus 0xD800
        // is 0xD83D, and 0x1F600 & 0x3FF = 0x200 plus 0xDC00 is 0xDE00.
        m_units.push_back(static_cast<char16_t>(((c - 0x10000) >> 10) + 0xD800));
        m_units.push_back(static_cast<char16_t>((c & 0x3FF) + 0xDC00));
    } else {
        MarkUndecoded();
        m_units.push_back(kUtfReplacementChar);  // surrogates, values from 0x110000, bad UTF-8
    }
}

void UtfText::MarkUndecoded() {
    // Only the first position is kept until Decode resets it. The size is taken before the
    // replacement is pushed, so the mark points at the replacement itself.
    if (m_firstUndecoded == kAllText) m_firstUndecoded = static_cast<uint32_t>(m_units.size());
}

void UtfText::Decode(const uint8_t* data, uint32_t size) {
    m_units.clear();
    m_firstUndecoded = kAllText;
    if (!data || size == 0) throw CanNotDecodeUTFDataException();

    enum class Form { Utf32LE, Utf32BE, Utf16LE, Utf16BE, Utf8 } form = Form::Utf8;
    uint32_t skip = 0;
    // The UTF-32 LE signature is tested first because FF FE 00 00 also begins with the UTF-16 LE
    // signature FF FE.
    if (Starts(data, size, {0xFF, 0xFE, 0x00, 0x00})) form = Form::Utf32LE, skip = 4;
    else if (Starts(data, size, {0x00, 0x00, 0xFE, 0xFF})) form = Form::Utf32BE, skip = 4;
    else if (Starts(data, size, {0xFF, 0xFE})) form = Form::Utf16LE, skip = 2;
    else if (Starts(data, size, {0xFE, 0xFF})) form = Form::Utf16BE, skip = 2;
    else if (Starts(data, size, {0xEF, 0xBB, 0xBF})) form = Form::Utf8, skip = 3;

    const uint8_t* p = data + skip;
    uint32_t left = size - skip;
    // UTF-16 needs two bytes per unit, rounded up. For UTF-8 and UTF-32 the byte count is an upper
    // bound, since each unit needs at least two bytes.
    m_units.reserve(form == Form::Utf16LE || form == Form::Utf16BE ? (left + 1) / 2 : left);
    // Each reader raises UTFDataEmptyException at the end of the data, which ends
    // the loop; a sequence cut off at the end is dropped.
    try {
        for (;;) {
            switch (form) {
                case Form::Utf16LE: m_units.push_back(ReadU16LE(p, left)); break;
                case Form::Utf16BE: m_units.push_back(ReadU16BE(p, left)); break;
                case Form::Utf32LE: PushCodePoint(ReadU32LE(p, left)); break;
                case Form::Utf32BE: PushCodePoint(ReadU32BE(p, left)); break;
                case Form::Utf8: PushCodePoint(DecodeUtf8Char(p, left)); break;
            }
        }
    } catch (const UTFDataEmptyException&) {
        // A nonzero count here means bytes were left that made no whole character, such as one
        // trailing byte of UTF-16. The mark then falls at the end of the units.
        if (left) MarkUndecoded();  // a character cut off by the end
    }
}
