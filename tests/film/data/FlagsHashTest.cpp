/*
 * Exercises the flag store. Reading a name creates an integer flag. Names iterate and save in
 * code-unit order. Saved images round-trip through a memory stream and stop at their own end.
 * Loads that fail keep the flags read so far, and clones and copies get their own value objects.
 * The helpers wrap the Get and Release pairing and the save and load of images, so each test
 * states only the values and bytes it checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

IFaceHolder<FlagsHash> NewStore() {
    IFaceHolder<FlagsHash> h;
    h.Attach(FlagsHash::Create());
    return h;
}

// Get hands back a referenced flag and creates it when the name is new, so each use pairs with
// Release.
void Set(FlagsHash* h, const char16_t* name, int32_t v) {
    FlagBase* f = h->Get(name);
    f->SetInt(v);
    f->Release();
}

int32_t Read(FlagsHash* h, const char16_t* name) {
    FlagBase* f = h->Get(name);
    int32_t v = f->GetInt();
    f->Release();
    return v;
}

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only compile in
// functions returning void.
std::vector<uint8_t> Image(FlagsHash* h) {
    IFaceHolder<MemoryStream> s(new MemoryStream());
    EXPECT_TRUE(h->Save(s.Get()));
    return s->Bytes();
}

// The bytes are taken by value so they can be moved into the memory stream.
bool LoadImage(FlagsHash* h, std::vector<uint8_t> bytes) {
    IFaceHolder<MemoryStream> s(new MemoryStream(std::move(bytes)));
    return h->Load(s.Get());
}

const std::vector<uint8_t> kMagic = {0x46, 0x6C, 0x67, 0x48};

// Appends b to a copy of a; the tests use it to put bytes after the magic or after a valid image.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FlagsHash, ReadingCreatesTheFlagAndTheImageHoldsIt) {
    auto h = NewStore();
    // An unknown name reads 0 and the flag stays, as the count of 1 and the one-record image show.
    EXPECT_EQ(Read(h.Get(), u"a"), 0);
    EXPECT_EQ(h->Count(), 1u);
    // Byte 4 is the count 1, byte 5 the name length 1 and byte 6 the name 'a'; the bytes after it
    // belong to that flag's record.
    EXPECT_EQ(Image(h.Get()), (std::vector<uint8_t>{0x46, 0x6C, 0x67, 0x48, 0x01, 0x01, 0x61, 0x00, 0x40, 0x03, 0x00}));
}

TEST(FlagsHash, NamesAreOrderedByCodeUnit) {
    auto h = NewStore();
    Set(h.Get(), u"a", 1);
    Set(h.Get(), u"B", 2);
    Set(h.Get(), u"ab", 3);
    std::vector<std::u16string> names;
    h->ForEach([&](const std::u16string& n, const FlagBase&) { names.push_back(n); });
    // Ordering compares UTF-16 code units, so 'B' (0x42) sorts before 'a' (0x61), and a name sorts
    // before longer names it begins.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"a", u"ab"}));
    auto img = Image(h.Get());
    ASSERT_GT(img.size(), 7u);
    EXPECT_EQ(img[6], 'B');  // magic, count, name length, then "B" first
}

TEST(FlagsHash, ImagesRoundTripAndMayBeFollowedByOtherData) {
    auto h = NewStore();
    Set(h.Get(), u"ROUTE", 12);
    FlagBase* s = h->Get(u"caption");
    s->SetString(u"第一章");
    s->Release();
    FlagBase* b = h->Get(u"FLAG_LOGO");
    b->SetBool(1);
    b->Release();

    // Two trailing bytes follow the image so the test can check that Load stops at the image's own
    // end.
    std::vector<uint8_t> bytes = Cat(Image(h.Get()), {0xAA, 0xBB});
    IFaceHolder<MemoryStream> stream(new MemoryStream(bytes));
    auto back = NewStore();
    // A flag set before the load must vanish: the count of 3 shows Load replaces the contents
    // rather than merging.
    Set(back.Get(), u"stale", 1);
    ASSERT_TRUE(back->Load(stream.Get()));
    EXPECT_EQ(stream->Position(), bytes.size() - 2);
    EXPECT_EQ(back->Count(), 3u);
    EXPECT_EQ(Read(back.Get(), u"ROUTE"), 12);
    FlagBase* c = back->Get(u"caption");
    EXPECT_EQ(c->GetString(), u"第一章");
    c->Release();
    FlagBase* l = back->Get(u"FLAG_LOGO");
    EXPECT_EQ(l->GetType(), FlagType::Bool);
    l->Release();
}

TEST(FlagsHash, LoadFailuresKeepWhatWasRead) {
    auto h = NewStore();
    Set(h.Get(), u"x", 5);
    // Count 0 and negative counts give an empty store.
    EXPECT_TRUE(LoadImage(h.Get(), Cat(kMagic, {0x00})));
    EXPECT_EQ(h->Count(), 0u);
    Set(h.Get(), u"x", 5);
    EXPECT_TRUE(LoadImage(h.Get(), Cat(kMagic, {0x40})));
    EXPECT_EQ(h->Count(), 0u);

    // A second record of type 5 fails and leaves the first flag only.
    auto good = Cat(kMagic, {0x02, 0x01, 'a', 0x00, 0x40, 0x03, 0x05});
    // The store was emptied and 'a' added before the bad record, so the result is neither the old
    // store nor an empty one.
    EXPECT_FALSE(LoadImage(h.Get(), Cat(good, {0x01, 'b', 0x00, 0x40, 0x05, 0x00})));
    EXPECT_EQ(h->Count(), 1u);
    EXPECT_EQ(Read(h.Get(), u"a"), 5);

    // Neither a short magic nor a wrong fourth byte loads, and the count of 0 afterwards shows the
    // 'a' from the previous load is gone.
    EXPECT_FALSE(LoadImage(h.Get(), {0x46, 0x6C, 0x67}));
    EXPECT_FALSE(LoadImage(h.Get(), Cat({0x46, 0x6C, 0x67, 0x49}, {0x00})));
    EXPECT_EQ(h->Count(), 0u);

    // A huge count over a short image fails without allocating for it.
    EXPECT_FALSE(LoadImage(h.Get(), Cat(kMagic, {0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 'a', 0x00, 0x40, 0x03, 0x01})));
    // The one well-formed record after the huge count still loads before the image runs out, hence
    // a count of 1.
    EXPECT_EQ(h->Count(), 1u);

    // Every cut of a valid image fails.
    auto full = NewStore();
    Set(full.Get(), u"one", 1);
    Set(full.Get(), u"two", 300);
    auto img = Image(full.Get());
    // n runs from 0 to one short of the full size, so every strict prefix, the empty one included,
    // is tried on a fresh store.
    for (size_t n = 0; n < img.size(); ++n) {
        auto t = NewStore();
        EXPECT_FALSE(LoadImage(t.Get(), std::vector<uint8_t>(img.begin(), img.begin() + n))) << n;
    }
}

TEST(FlagsHash, DuplicateNamesKeepTheLaterValue) {
    auto h = NewStore();
    // Both records are named 'a'; the second overwrites the first, leaving one flag holding 2.
    auto img = Cat(kMagic, {0x02, 0x01, 'a', 0x00, 0x40, 0x03, 0x01, 0x01, 'a', 0x00, 0x40, 0x03, 0x02});
    ASSERT_TRUE(LoadImage(h.Get(), img));
    EXPECT_EQ(h->Count(), 1u);
    EXPECT_EQ(Read(h.Get(), u"a"), 2);
}

TEST(FlagsHash, OverlongNamesAreLeftOutSoTheImageStillLoads) {
    auto h = NewStore();
    Set(h.Get(), u"keep", 1);
    Set(h.Get(), std::u16string(1024, u'n').c_str(), 2);
    auto back = NewStore();
    ASSERT_TRUE(LoadImage(back.Get(), Image(h.Get())));
    EXPECT_EQ(back->Count(), 1u);
    EXPECT_EQ(Read(back.Get(), u"keep"), 1);
}

TEST(FlagsHash, CloneAndCopyFromMakeNewValues) {
    auto h = NewStore();
    Set(h.Get(), u"shared", 1);
    Set(h.Get(), u"onlySource", 2);
    IFaceHolder<FlagsHash> clone;
    clone.Attach(h->Clone());
    // Equal images show the clone holds the same names, types and values in the same order.
    EXPECT_EQ(Image(clone.Get()), Image(h.Get()));
    Set(h.Get(), u"shared", 10);
    EXPECT_EQ(Read(clone.Get(), u"shared"), 1);  // separate value objects

    auto dst = NewStore();
    FlagBase* s = dst->Get(u"shared");
    s->SetString(u"old");
    s->Release();
    Set(dst.Get(), u"onlyDest", 3);
    EXPECT_FALSE(dst->CopyFrom(nullptr));
    // Same-named flags take the source's type and value, and flags only in the destination stay,
    // so dst ends with onlyDest, shared and onlySource.
    ASSERT_TRUE(dst->CopyFrom(clone.Get()));
    EXPECT_EQ(dst->Count(), 3u);
    EXPECT_EQ(Read(dst.Get(), u"onlyDest"), 3);
    FlagBase* now = dst->Get(u"shared");
    EXPECT_EQ(now->GetType(), FlagType::Int);
    EXPECT_EQ(now->GetInt(), 1);
    now->Release();
    // Changing the clone afterwards leaves dst at 1, so the copy made new value objects.
    Set(clone.Get(), u"shared", 99);
    EXPECT_EQ(Read(dst.Get(), u"shared"), 1);
}

TEST(FlagsHash, InsertReplacesTheHeldObject) {
    auto h = NewStore();
    FlagBase* first = h->Get(u"k");  // caller's reference keeps it alive
    FlagBase* second = FlagBase::Create();
    second->SetInt(4);
    EXPECT_TRUE(h->Insert(u"k", second));
    EXPECT_FALSE(h->Insert(u"k", nullptr));
    // The store let go of first, which keeps only the caller's reference; second has the caller's
    // and the store's, and the refused null insert changed neither.
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(second->RefCount(), 2);
    EXPECT_EQ(Read(h.Get(), u"k"), 4);
    first->Release();
    second->Release();
}

TEST(FlagsHash, ConcurrentGetSetCloneAndCopy) {
    auto h = NewStore();
    auto other = NewStore();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // Three writers each cover the 20 names fa to ft through (i + t) % 20, setting strings on
    // every third step and integers otherwise.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                const std::u16string name = {u'f', char16_t(u'a' + (i + t) % 20)};
                FlagBase* f = h->Get(name.c_str());
                if (i % 3 == 0) f->SetString(u"s");
                else f->SetInt(i);
                (void)f->GetString();
                f->Release();
            }
        });
    }
    // Clones h, copies the clone into other and saves it, over and over until the writers finish.
    threads.emplace_back([&] {
        while (!stop) {
            FlagsHash* c = h->Clone();
            other->CopyFrom(c);
            (void)Image(c);
            c->Release();
        }
    });
    threads.emplace_back([&] {
        while (!stop) h->CopyFrom(other.Get());  // copies both ways at once cannot deadlock
    });
    // The writers are joined before stop is set, so both copying threads run through all of the
    // writes.
    for (int t = 0; t < 3; ++t) threads[t].join();
    stop = true;
    for (size_t t = 3; t < threads.size(); ++t) threads[t].join();
    // other only ever receives names cloned from h, and CopyFrom keeps the destination's names, so
    // exactly the 20 written names remain.
    EXPECT_EQ(h->Count(), 20u);
}

}  // namespace
