/*
 * Covers the script coder's argument splitters, which read up to a terminator and return the units
 * consumed, or -1 when there is none. It also covers the coder's string-value maker, the flag
 * stack's reference handling, and the text resource's ids and bounded copies. Each case table
 * pairs an input with the expected consumed count and argument list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameEngine/film/data/FlagBase.h"
#include "GameEngine/film/data/FlagStack.h"
#include "GameEngine/film/data/ScriptCoder.h"
#include "GameEngine/film/data/TextResource.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

using Args = std::vector<std::u16string>;

// consumed is the splitter's return value: units read through the terminator, or -1, in which case
// args stays empty.
struct SplitCase {
    std::u16string text;
    int consumed;
    Args args;
};

TEST(ScriptCoder, SplitArgsQuotedForm) {
    const SplitCase cases[] = {
        {u"10, 20\"", 7, {u"10", u"20"}},
        {u"\"", 1, {u""}},
        {u"a,bc\"", 5, {u"a", u"c"}},
        {u"a,b\"", 4, {u"a", u""}},
        {u"00:01:10, 3, sound, 00:03:00\" tail", 29, {u"00:01:10", u"3", u"sound", u"00:03:00"}},
        {u"x # y, z\"", 9, {u"x # y", u"z"}},
        // A comma right before the closing quote skips the quote; the list runs on.
        {u"a,\"b\"", 5, {u"a", u"b"}},
        // Unterminated lists are refused without reading past the text.
        {u"abc", -1, {}},
        {u"a, b", -1, {}},
        {u"a,", -1, {}},
        {u"", -1, {}},
    };
    IFaceHolder<ScriptCoder> coder;
    coder.Attach(ScriptCoder::Create());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // Only args is compared after the split; the command name given here is not checked.
        ScriptCommand wide{u"[X]", {}};
        EXPECT_EQ(coder->SplitArgs(c.text.data(), c.text.size(), wide), c.consumed);
        EXPECT_EQ(wide.args, c.args);
    }
}

TEST(ScriptCoder, EightBitFormWidensFromTheCodePage) {
    IFaceHolder<ScriptCoder> coder;
    coder.Attach(ScriptCoder::Create());
    // "名前" in CP932, then an ASCII argument.
    const char text[] = "\x96\xBC\x91\x4F, abc\"";
    ScriptCommand rec;
    // The return counts bytes of the 8-bit input: 4 bytes for the two CP932 characters plus 6 for
    // ", abc\"" gives 10.
    EXPECT_EQ(coder->SplitArgs(text, std::strlen(text), rec), static_cast<int>(std::strlen(text)));
    EXPECT_EQ(rec.args, (Args{u"名前", u"abc"}));
}

TEST(ScriptCoder, SplitTabList) {
    const SplitCase cases[] = {
        {u"a\tb;", 4, {u"a", u"b"}},
        {u";", 1, {u""}},
        {u"00:00:10\tName\tHello, \"you\"\t00:00:40;", 36, {u"00:00:10", u"Name", u"Hello, \"you\"", u"00:00:40"}},
        {u"a\t\tb;", 5, {u"a", u"", u"b"}},
        {u"a\tb", -1, {}},
    };
    IFaceHolder<ScriptCoder> coder;
    coder.Attach(ScriptCoder::Create());
    for (const auto& c : cases) {
        ScriptCommand rec;
        EXPECT_EQ(coder->SplitTabList(c.text.data(), c.text.size(), rec), c.consumed);
        EXPECT_EQ(rec.args, c.args);
    }
}

TEST(ScriptCoder, CreateValueMakesStringsForTheStrTypeWord) {
    IFaceHolder<ScriptCoder> coder;
    coder.Attach(ScriptCoder::Create());
    // The type word matches in any case; the value holds the text "12" as a string yet reads back
    // 12 as an integer, with attribute -1 and one reference for the caller.
    for (const char16_t* word : {u"STR", u"str", u"Str"}) {
        FlagBase* v = coder->CreateValue(word, u"12");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetType(), FlagType::String);
        EXPECT_EQ(v->GetInt(), 12);
        EXPECT_EQ(v->GetAttribute(), -1);
        EXPECT_EQ(v->RefCount(), 1);
        v->Release();
    }
    // Any other type word, or a null one, gives no value.
    EXPECT_EQ(coder->CreateValue(u"INT", u"1"), nullptr);
    EXPECT_EQ(coder->CreateValue(nullptr, u"1"), nullptr);
}

TEST(FlagStack, PushAndAt) {
    IFaceHolder<FlagStack> stack;
    stack.Attach(FlagStack::Create());
    EXPECT_FALSE(stack->Push(nullptr));
    FlagBase* out = nullptr;
    EXPECT_FALSE(stack->At(0, &out));
    FlagBase* v = FlagBase::Create();
    v->SetInt(3);
    EXPECT_TRUE(stack->Push(v));
    // Push takes its own reference, raising the count from 1 to 2, and At adds one more for the
    // caller.
    EXPECT_EQ(v->RefCount(), 2);
    EXPECT_EQ(stack->Count(), 1);
    ASSERT_TRUE(stack->At(0, &out));
    EXPECT_EQ(out, v);
    EXPECT_EQ(v->RefCount(), 3);
    out->Release();
    EXPECT_FALSE(stack->At(1, &out));  // index equal to the count
    // The cast gives the largest index, which is refused like any index at or past the count.
    EXPECT_FALSE(stack->At(static_cast<uint32_t>(-1), &out));
    stack.Reset();
    EXPECT_EQ(v->RefCount(), 1);  // the stack gave its reference back
    v->Release();
}

TEST(TextResource, IdsAndBufferCapacities) {
    IFaceHolder<TextResource> a, b;
    a.Attach(TextResource::Create());
    b.Attach(TextResource::Create());
    // An empty resource reports -1; ids count from 0 in each resource, so a's two entries end at 1
    // while b's single entry is 0.
    EXPECT_EQ(a->GetLastId(), -1);
    a->Add(u"N0", u"T0");
    a->Add(u"Name", u"Text!");
    b->Add(u"other", u"layer");
    EXPECT_EQ(a->GetLastId(), 1);
    EXPECT_EQ(b->GetLastId(), 0);

    char16_t name[8], text[8];
    ASSERT_TRUE(a->Get(1, name, 8, text, 6));  // "Text!" is 5 units: capacity 6 fits
    EXPECT_EQ(std::u16string(name), u"Name");
    EXPECT_EQ(std::u16string(text), u"Text!");
    std::memset(name, 0, sizeof name);
    // Capacity 5 cannot hold the 5 text units plus the terminator, so Get fails.
    EXPECT_FALSE(a->Get(1, name, 8, text, 5));
    EXPECT_EQ(std::u16string(name), u"Name");  // the name was already copied
    // A 4-unit name buffer cannot hold "Name" plus its terminator.
    EXPECT_FALSE(a->Get(1, name, 4, text, 8));
    // Ids 2 and -1 fall outside a's range of 0 to 1.
    EXPECT_FALSE(a->Get(2, name, 8, text, 8));
    EXPECT_FALSE(a->Get(-1, name, 8, text, 8));
    ASSERT_TRUE(b->Get(0, name, 8, text, 8));
    EXPECT_EQ(std::u16string(text), u"layer");
}

}  // namespace
