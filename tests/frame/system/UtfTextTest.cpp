/*
 * Checks how UtfText turns raw bytes into UTF-16 text and how the ByteReader helpers read from a
 * byte cursor. The table shows the rules Decode follows: it picks the encoding from a leading
 * signature and otherwise reads UTF-8, puts U+25A1 in place of each bad unit, and drops a unit cut
 * off at the end. Other tests show that missing data throws and empties the object. They also show
 * that every reader either moves the cursor on or throws and leaves the pointer and count as they
 * were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/frame/system/ByteReader.h"
#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/UtfText.h"

namespace {

// Every table case goes through here, so each one also checks that GetLength matches the size of
// ToString.
std::u16string Decode(const std::vector<uint8_t>& bytes) {
    UtfText t;
    t.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(t.GetLength(), t.ToString().size());
    return t.ToString();
}

TEST(UtfText, DecodingTable) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string want;
    } cases[] = {
        {"UTF-32 LE wins over UTF-16 LE", {0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}, u"A\U0001F600"},
        {"UTF-32 BE", {0, 0, 0xFE, 0xFF, 0, 0, 0x88, 0x68, 0, 0x11, 0, 0}, u"\u8868\u25A1"},
        {"UTF-32 surrogate value", {0xFF, 0xFE, 0, 0, 0x00, 0xD8, 0, 0}, u"\u25A1"},
        {"UTF-32 cut at the end", {0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 'B', 0}, u"A"},
        {"UTF-16 LE, odd byte dropped", {0xFF, 0xFE, 'h', 0, 'i', 0, 'x'}, u"hi"},
        {"UTF-16 BE swapped, surrogates kept", {0xFE, 0xFF, 0x88, 0x68, 0xD8, 0x3D}, u"\u8868\xD83D"},
        {"UTF-8 with signature", {0xEF, 0xBB, 0xBF, 'a', 0xE8, 0xA1, 0xA8}, u"a\u8868"},
        {"UTF-8 without signature", {'a', 0xC3, 0xA9}, u"a\u00e9"},
        {"stray continuation byte", {0x80, 'z'}, u"\u25A1z"},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, u"\u25A1"},
        {"four-byte sequence", {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {"lead byte F8 and above", {0xF8, 0xFF, 'q'}, u"\u25A1\u25A1q"},
        {"bad continuation starts the next sequence", {0xE8, 'A', 'B'}, u"\u25A1AB"},
        {"sequence cut at the end is dropped", {'x', 0xE8, 0xA1}, u"x"},
        {"over-long form is not rejected", {0xC0, 0xAF}, u"/"},
        {"a lone signature decodes to nothing", {0xFF, 0xFE}, u""},
    };
    // SCOPED_TRACE tags any failure with the case's description, since all cases share one loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.want);
    }
}

TEST(UtfText, NoDataIsAnErrorAndDecodeReplacesOldText) {
    UtfText t;
    uint8_t b = 'x';
    // A null pointer and a zero length are both refused with an exception, whatever length goes
    // with the null.
    EXPECT_THROW(t.Decode(nullptr, 4), CanNotDecodeUTFDataException);
    EXPECT_THROW(t.Decode(&b, 0), CanNotDecodeUTFDataException);
    t.Decode(&b, 1);
    EXPECT_EQ(t.ToString(), u"x");
    // A failed Decode still throws away the earlier text: the length goes from 1 back to 0.
    EXPECT_THROW(t.Decode(&b, 0), CanNotDecodeUTFDataException);
    EXPECT_EQ(t.GetLength(), 0u);
}

TEST(ByteReader, ReadersConsumeOrThrowWithoutConsuming) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    const uint8_t* p = data;
    uint32_t left = 5;
    // The first read takes 1,2 as 0x0102 and the second takes 3,4 as 0x0403, leaving one byte.
    EXPECT_EQ(ReadU16BE(p, left), 0x0102);
    EXPECT_EQ(ReadU16LE(p, left), 0x0403);
    // With one byte left, neither a 4-byte read nor a 2-byte read can finish. Both throw, and the
    // checks below show p still at data+4 and left still 1.
    EXPECT_THROW(ReadU32LE(p, left), UTFDataEmptyException);
    EXPECT_THROW(ReadU16LE(p, left), UTFDataEmptyException);
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(p, data + 4);
    const uint8_t cut[] = {0xE8, 0xA1};
    p = cut;
    left = 2;
    // A multi-byte character that lacks its final byte throws without using up the two bytes it
    // saw.
    EXPECT_THROW(DecodeUtf8Char(p, left), UTFDataEmptyException);
    EXPECT_EQ(left, 2u);
    p = data;
    left = 4;
    EXPECT_EQ(ReadU32BE(p, left), 0x01020304u);
}

}  // namespace
