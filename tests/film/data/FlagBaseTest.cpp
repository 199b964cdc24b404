/*
 * Tests FlagBase values held through IFaceHolder, starting with how an int, bool, string or float
 * reads back as an int, a bool and a string. Further cases cover the default value, how setters
 * and Assign treat the attribute, and the byte records that Save and Load exchange. They also
 * check how Load fails on bad input and how over-long strings are cut on save. Floats are made
 * only by loading a hand-built record from FloatRecord, and each helper works on a fresh
 * MemoryStream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/FlagBase.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

// Owns one new FlagBase for the scope of a test. operator-> reaches it directly, while v.Get()
// gives the raw pointer the helpers take.
struct Value {
    IFaceHolder<FlagBase> v;
    Value() { v.Attach(FlagBase::Create()); }
    FlagBase* operator->() { return v.Get(); }
};

// Loads a value record from bytes.
bool LoadRecord(FlagBase* v, std::vector<uint8_t> bytes) {
    IFaceHolder<MemoryStream> s(new MemoryStream(std::move(bytes)));
    return v->Load(s.Get());
}

std::vector<uint8_t> SaveRecord(FlagBase* v) {
    IFaceHolder<MemoryStream> s(new MemoryStream());
    EXPECT_TRUE(v->Save(s.Get()));
    return s->Bytes();
}

// The first varint is the attribute, as SettersResetTheAttributeAndAssignCopiesIt reads back. The
// second varint, 4, selects the float type, and RecordsRoundTripByType expects a loaded float to
// save back to these exact bytes.
std::vector<uint8_t> FloatRecord(float f) {
    IFaceHolder<MemoryStream> s(new MemoryStream());
    BinaryArchive a(s.Get());
    a.WriteVarInt(7);
    a.WriteVarInt(4);
    a.WriteFloat(f);
    return s->Bytes();
}

TEST(FlagBase, CoercionTable) {
    // Each row sets one kind and lists the expected GetInt, GetBool and GetString results; a null
    // asString skips the text check.
    enum Kind { Int, Bool, Str, Float };
    struct Row {
        Kind kind;
        int32_t i;
        const char16_t* s;
        float f;
        int32_t asInt;
        int32_t asBool;
        const char16_t* asString;
    };
    // True reads as -1. Halves round to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text
    // that is not a number, including "true" and the overflowing "99999999999", reads as int 0. As
    // a bool, "true" in any case and any nonzero-looking text read as true, while "sound", "FALSE"
    // and "" read as false.
    const Row rows[] = {
        {Int, 0, nullptr, 0, 0, 0, u"0"},
        {Int, 42, nullptr, 0, 42, -1, u"42"},
        {Int, -7, nullptr, 0, -7, -1, u"-7"},
        {Bool, 5, nullptr, 0, -1, -1, u"True"},
        {Bool, 0, nullptr, 0, 0, 0, u"False"},
        {Str, 0, u"12", 0, 12, -1, u"12"},
        {Str, 0, u"  -12 ", 0, -12, -1, u"  -12 "},
        {Str, 0, u"+3", 0, 3, -1, u"+3"},
        {Str, 0, u"2.5", 0, 2, -1, u"2.5"},
        {Str, 0, u"3.5", 0, 4, -1, u"3.5"},
        {Str, 0, u"0", 0, 0, 0, u"0"},
        {Str, 0, u"true", 0, 0, -1, u"true"},
        {Str, 0, u"FALSE", 0, 0, 0, u"FALSE"},
        {Str, 0, u"TrUe", 0, 0, -1, u"TrUe"},
        {Str, 0, u"sound", 0, 0, 0, u"sound"},
        {Str, 0, u"", 0, 0, 0, u""},
        {Str, 0, u"99999999999", 0, 0, -1, u"99999999999"},
        {Float, 0, nullptr, 2.5f, 2, -1, nullptr},
        {Float, 0, nullptr, 3.5f, 4, -1, nullptr},
        {Float, 0, nullptr, -2.5f, -2, -1, nullptr},
        {Float, 0, nullptr, 0.0f, 0, 0, u"0"},
        {Float, 0, nullptr, 0.1f, 0, -1, u"0.1"},
        {Float, 0, nullptr, 1e20f, 0, -1, nullptr},
    };
    for (const Row& r : rows) {
        Value v;
        switch (r.kind) {
        case Int: v->SetInt(r.i); break;
        case Bool: v->SetBool(r.i); break;
        case Str: v->SetString(r.s); break;
        // The load is asserted because a float can only be made by loading.
        case Float: ASSERT_TRUE(LoadRecord(v.v.Get(), FloatRecord(r.f))); break;
        }
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        const FlagType before = v->GetType();
        EXPECT_EQ(v->GetInt(), r.asInt);
        EXPECT_EQ(v->GetBool(), r.asBool);
        if (r.asString) {
            EXPECT_EQ(v->GetString(), r.asString);
        }
        // Float text reads back through GetInt as the rounded value.
        if (r.kind == Float) {
            Value t;
            // Passes the float's text through a string value, so the string form must parse back
            // to the same rounded integer.
            t->SetString(v->GetString());
            EXPECT_EQ(t->GetInt(), r.asInt);
        }
        EXPECT_EQ(v->GetType(), before);  // reading never changes the type
    }
}

TEST(FlagBase, NewValueIsIntegerZero) {
    Value v;
    EXPECT_EQ(v->GetType(), FlagType::Int);
    EXPECT_EQ(v->GetAttribute(), -1);
    EXPECT_EQ(SaveRecord(v.v.Get()), (std::vector<uint8_t>{0x40, 0x03, 0x00}));
}

TEST(FlagBase, SettersResetTheAttributeAndAssignCopiesIt) {
    Value src;
    ASSERT_TRUE(LoadRecord(src.v.Get(), {0x07, 0x08, 0x02, 0x68, 0x00, 0x68, 0x00}));  // attr 7, "hi"
    EXPECT_EQ(src->GetAttribute(), 7);
    EXPECT_EQ(src->GetString(), u"hi");

    Value dst;
    dst->Assign(*src.v.Get());
    EXPECT_EQ(dst->GetAttribute(), 7);
    EXPECT_EQ(dst->GetString(), u"hi");
    src->SetInt(1);  // a deep copy: the source changing leaves the copy alone
    EXPECT_EQ(dst->GetString(), u"hi");

    // Each setter runs on a fresh copy that carries attribute 7, and each must reset it to -1, the
    // attribute of a new value.
    for (int setter = 0; setter < 3; ++setter) {
        Value v;
        v->Assign(*dst.v.Get());
        if (setter == 0) v->SetInt(3);
        if (setter == 1) v->SetBool(1);
        if (setter == 2) v->SetString(u"x");
        EXPECT_EQ(v->GetAttribute(), -1);
    }
}

TEST(FlagBase, RecordsRoundTripByType) {
    Value b;
    b->SetBool(1);
    EXPECT_EQ(SaveRecord(b.v.Get()), (std::vector<uint8_t>{0x40, 0x0B, 0x40}));
    Value back;
    ASSERT_TRUE(LoadRecord(back.v.Get(), SaveRecord(b.v.Get())));
    EXPECT_EQ(back->GetType(), FlagType::Bool);
    EXPECT_EQ(back->GetBool(), -1);

    // Any nonzero stored boolean reads as true.
    ASSERT_TRUE(LoadRecord(back.v.Get(), {0x40, 0x0B, 0x05}));
    // GetInt of a true bool is -1, the same as GetBool, so the stored 5 is not kept.
    EXPECT_EQ(back->GetInt(), -1);

    Value f;
    ASSERT_TRUE(LoadRecord(f.v.Get(), FloatRecord(0.75f)));
    EXPECT_EQ(SaveRecord(f.v.Get()), FloatRecord(0.75f));
    EXPECT_EQ(f->GetFloat(), 0.75f);

    Value s;
    // The explicit length keeps the embedded NUL, so the record must carry the full length rather
    // than stop at a terminator.
    std::u16string withNul(u"a\0b", 3);
    s->SetString(withNul);
    ASSERT_TRUE(LoadRecord(back.v.Get(), SaveRecord(s.v.Get())));
    EXPECT_EQ(back->GetString(), withNul);
}

TEST(FlagBase, BadRecordsFailAndKeepTheAttributeRead) {
    Value v;
    v->SetInt(9);
    // Load keeps the attribute it read before refusing the type, so attribute 5 stays while the
    // int 9 is untouched.
    EXPECT_FALSE(LoadRecord(v.v.Get(), {0x05, 0x05, 0x00}));  // type 5
    EXPECT_EQ(v->GetAttribute(), 5);
    EXPECT_EQ(v->GetInt(), 9);
    EXPECT_FALSE(LoadRecord(v.v.Get(), {0x01, 0x03}));  // value missing
    // An empty record fails as well, since there is nothing to read.
    EXPECT_FALSE(LoadRecord(v.v.Get(), {}));
}

TEST(FlagBase, LongStringsAreCutSoTheyLoadBack) {
    Value v;
    // 1023 units is the longest string that survives a save and load unchanged.
    v->SetString(std::u16string(1023, u'x'));
    Value back;
    ASSERT_TRUE(LoadRecord(back.v.Get(), SaveRecord(v.v.Get())));
    EXPECT_EQ(back->GetString().size(), 1023u);

    // Longer text is cut to 1023 units on save rather than making the save fail.
    v->SetString(std::u16string(5000, u'y'));
    ASSERT_TRUE(LoadRecord(back.v.Get(), SaveRecord(v.v.Get())));
    EXPECT_EQ(back->GetString(), std::u16string(1023, u'y'));

    // A surrogate pair at the cut is dropped whole.
    std::u16string pair = std::u16string(1022, u'z') + u"\xD83D\xDE00" + u"tail";
    // The pair takes the 1023rd and 1024th units, so a cut at 1023 would keep its high half alone;
    // instead the saved string stops at 1022.
    v->SetString(pair);
    ASSERT_TRUE(LoadRecord(back.v.Get(), SaveRecord(v.v.Get())));
    EXPECT_EQ(back->GetString(), std::u16string(1022, u'z'));

    // The reader still refuses a record of 1024 units written by anybody else.
    IFaceHolder<MemoryStream> s(new MemoryStream());
    {
        BinaryArchive a(s.Get());
        // The record is written straight through BinaryArchive, bypassing Save's cut; type 8 is
        // the string type used in the earlier "hi" record.
        a.WriteVarInt(-1);
        a.WriteVarInt(8);
        a.WriteString(std::u16string(1024, u'q'));
    }
    s->Rewind();
    // The 1023-unit limit is therefore enforced on load as well, not only by Save.
    EXPECT_FALSE(back->Load(s.Get()));
}

}  // namespace
