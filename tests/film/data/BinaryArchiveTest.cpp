/*
 * Tests BinaryArchive reading and writing over in-memory streams. The cases cover exact
 * variable-length integer bytes at each size boundary, random round trips, tolerance of over-long
 * encodings, and UTF-16 strings with a capacity limit. They also check that every truncated input
 * and every short write fails, and that raw values are little-endian. In most tests the writing
 * archive is scoped to end before the stream is rewound and a fresh archive reads it back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

// The bytes are taken by value and moved into the stream; the default gives an empty stream to
// write into.
IFaceHolder<MemoryStream> NewStream(std::vector<uint8_t> bytes = {}) {
    IFaceHolder<MemoryStream> s(new MemoryStream(std::move(bytes)));
    return s;
}

// Returns the bytes a single WriteVarInt leaves in a fresh stream. The EXPECT reports a failed
// write without stopping the caller.
std::vector<uint8_t> Encode(int32_t v) {
    auto s = NewStream();
    BinaryArchive a(s.Get());
    EXPECT_TRUE(a.WriteVarInt(v));
    return s->Bytes();
}

TEST(BinaryArchive, VarIntBytesMatchTheFormat) {
    struct Row {
        int32_t value;
        std::vector<uint8_t> bytes;
    };
    // The rows sit on both sides of each byte-count boundary for both signs and end at INT_MAX and
    // INT_MIN. This checks the encoder's choice of length at every step from one byte to five.
    const Row rows[] = {
        {0, {0x00}},
        {63, {0x3F}},
        {64, {0x80, 0x40}},
        {128, {0x81, 0x00}},
        {8191, {0xBF, 0x7F}},
        {8192, {0x80, 0xC0, 0x00}},
        {1048575, {0xBF, 0xFF, 0x7F}},
        {1048576, {0x80, 0xC0, 0x80, 0x00}},
        {134217727, {0xBF, 0xFF, 0xFF, 0x7F}},
        {134217728, {0x80, 0xC0, 0x80, 0x80, 0x00}},
        {INT_MAX, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x40}},
        {-64, {0x7F}},
        {-65, {0xC0, 0x40}},
        {-8192, {0xFF, 0x7F}},
        {-8193, {0xC0, 0xC0, 0x00}},
        {-1048576, {0xFF, 0xFF, 0x7F}},
        {-1048577, {0xC0, 0xC0, 0x80, 0x00}},
        {-134217728, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-134217729, {0xC0, 0xC0, 0x80, 0x80, 0x00}},
        {INT_MIN, {0xC7, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(Encode(r.value), r.bytes);
        auto s = NewStream(r.bytes);
        BinaryArchive a(s.Get());
        // The seed value is one that no row decodes to, so a read that succeeds without storing
        // anything shows up as a mismatch.
        int32_t back = 12345;
        ASSERT_TRUE(a.ReadVarInt(&back));
        EXPECT_EQ(back, r.value);
    }
}

TEST(BinaryArchive, RandomValuesRoundTripInSequence) {
    // A fixed seed makes any failure reproducible.
    std::mt19937 rng(7);
    std::vector<int32_t> values;
    for (int i = 0; i < 5000; ++i) {
        // Spread over every byte count: pick a bit width, then a value of that width.
        int bits = static_cast<int>(rng() % 32);
        // The mask keeps the low bits+1 bits; for example, bits 3 gives mask 0xF and values from 0
        // to 15. At bits 31 the shift 1u << 32 would be undefined, so the full mask is used
        // instead, which is also the only way to get negative values.
        int32_t v = static_cast<int32_t>(rng() & ((bits == 31 ? 0xFFFFFFFFu : (1u << (bits + 1)) - 1)));
        values.push_back(v);
    }
    auto s = NewStream();
    {
        BinaryArchive a(s.Get());
        for (int32_t v : values) ASSERT_TRUE(a.WriteVarInt(v));
    }
    // One stream holds all 5000 values back to back, so each read must consume exactly the bytes
    // its write produced.
    s->Rewind();
    BinaryArchive a(s.Get());
    for (int32_t v : values) {
        int32_t back;
        ASSERT_TRUE(a.ReadVarInt(&back));
        ASSERT_EQ(back, v);
    }
    uint8_t extra;
    // A failing ReadU8 shows that the stream is exhausted, so no trailing bytes were written.
    EXPECT_FALSE(a.ReadU8(&extra));
}

TEST(BinaryArchive, ReaderTakesSurplusContinuationBytes) {
    // Six continuation bytes shift the early bits out of 32 bits without harm.
    auto s = NewStream({0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
    BinaryArchive a(s.Get());
    int32_t v;
    ASSERT_TRUE(a.ReadVarInt(&v));
    EXPECT_EQ(static_cast<uint32_t>(v), 0xFFFFFF81u);
}

TEST(BinaryArchive, StringsAreXoredWithTheirIndex) {
    auto s = NewStream();
    {
        BinaryArchive a(s.Get());
        ASSERT_TRUE(a.WriteString(u"abc"));
        // A null pointer is written as an empty string rather than refused.
        ASSERT_TRUE(a.WriteString(static_cast<const char16_t*>(nullptr)));
    }
    EXPECT_EQ(s->Bytes(), (std::vector<uint8_t>{0x03, 0x61, 0x00, 0x63, 0x00, 0x61, 0x00, 0x00}));
    s->Rewind();
    BinaryArchive a(s.Get());
    char16_t buf[4] = {u'x', u'x', u'x', u'x'};
    ASSERT_TRUE(a.ReadString(buf, 4));  // 3 units fit a capacity of 4
    EXPECT_EQ(std::u16string(buf), u"abc");
    buf[0] = u'x';
    // Capacity 1 fits the empty string, whose terminator alone fills the buffer.
    ASSERT_TRUE(a.ReadString(buf, 1));
    EXPECT_EQ(buf[0], u'\0');
}

TEST(BinaryArchive, StringLengthMustBeBelowCapacity) {
    auto s = NewStream();
    {
        BinaryArchive a(s.Get());
        ASSERT_TRUE(a.WriteString(u"abcd"));
    }
    s->Rewind();
    char16_t buf[8];
    BinaryArchive a(s.Get());
    // Four units also need room for a terminator, so a capacity of 4 is one short.
    EXPECT_FALSE(a.ReadString(buf, 4));

    // A negative length fails for any capacity, as does a huge one.
    for (auto bytes : {std::vector<uint8_t>{0x40}, std::vector<uint8_t>{0x87, 0xFF, 0xFF, 0xFF, 0x7F}}) {
        auto t = NewStream(bytes);
        BinaryArchive b(t.Get());
        std::u16string out;
        // The std::u16string overload is given the largest possible capacity, so its failure must
        // come from the length itself.
        EXPECT_FALSE(b.ReadString(out, 0xFFFFFFFFu));
        EXPECT_FALSE(b.ReadString(buf, 8));
    }
}

TEST(BinaryArchive, EveryTruncatedPrefixFailsCleanly) {
    auto s = NewStream();
    {
        BinaryArchive a(s.Get());
        ASSERT_TRUE(a.WriteVarInt(INT_MIN));
        ASSERT_TRUE(a.WriteString(u"hello"));
        ASSERT_TRUE(a.WriteFloat(1.5f));
        ASSERT_TRUE(a.WriteU16(0xBEEF));
    }
    const std::vector<uint8_t> full = s->Bytes();
    // Reads the four values in write order and stops at the first failure.
    auto readAll = [](const std::vector<uint8_t>& bytes) {
        auto t = NewStream(bytes);
        BinaryArchive a(t.Get());
        int32_t v;
        char16_t buf[16];
        float f;
        uint16_t u;
        return a.ReadVarInt(&v) && a.ReadString(buf, 16) && a.ReadFloat(&f) && a.ReadU16(&u);
    };
    EXPECT_TRUE(readAll(full));
    // Every strict prefix, from empty to one byte short, must fail somewhere in the chain, whether
    // the cut falls in the varint, the string, the float or the final u16.
    for (size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(readAll(std::vector<uint8_t>(full.begin(), full.begin() + n)));
    }
}

TEST(BinaryArchive, ShortWritesFail) {
    auto s = NewStream();
    // Caps how many bytes the stream accepts; a write that needs more must fail.
    s->SetWriteLimit(2);
    BinaryArchive a(s.Get());
    EXPECT_FALSE(a.WriteVarInt(INT_MAX));  // 5 bytes in one write
    EXPECT_FALSE(a.WriteFloat(1.0f));
    auto t = NewStream();
    t->SetWriteLimit(3);
    BinaryArchive b(t.Get());
    EXPECT_FALSE(b.WriteString(u"abc"));
    EXPECT_EQ(t->Bytes().size(), 3u);  // what was written stays
}

TEST(BinaryArchive, RawValuesAreLittleEndian) {
    auto s = NewStream();
    {
        BinaryArchive a(s.Get());
        ASSERT_TRUE(a.WriteU16(0x1234));
        ASSERT_TRUE(a.WriteFloat(1.0f));
    }
    EXPECT_EQ(s->Bytes(), (std::vector<uint8_t>{0x34, 0x12, 0x00, 0x00, 0x80, 0x3F}));
}

}  // namespace
