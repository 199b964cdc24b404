// Streamed files kept filled by the prefetch thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <filesystem>
#include <random>
#include <thread>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "tests/frame/files/GameFolder.h"

using packbuilder::Storage;

namespace {

class StreamFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GetStreamEngine().StartEngine()); }
    void TearDown() override { EXPECT_TRUE(GetStreamEngine().Stop()); }

    IFaceHolder<IStreamFile> Open(const char16_t* path, uint32_t ring = 0) {
        IFaceHolder<IStreamFile> s;
        s.Attach(OpenStreamFile(path, ring));
        return s;
    }

    GameFolder game;
};

TEST_F(StreamFileTest, RingSizesPrioritiesAndSeekLimits) {
    auto data = GameFolder::Noise(5000, 1);
    game.WritePack("Packs/Movie00.GPK", {Entry(u"m.wmv", data, Storage::Raw, 7),
                                         Entry(u"z.txt", GameFolder::Text(3000, 2), Storage::Deflate)});
    game.WriteFile("Loose/l.bin", data);
    ASSERT_TRUE(OpenPatchFile(u"Movie00"));

    auto s = Open(u"Movie00/m.wmv");
    ASSERT_TRUE(s);
    auto* base = static_cast<StreamFile*>(s.Get())->GetBase();
    EXPECT_EQ(base->GetRingSize(), 0x40000u);
    EXPECT_EQ(static_cast<StreamFile*>(Open(u"Movie00/m.wmv", 0x80000).Get())->GetBase()->GetRingSize(), 0x80000u);
    EXPECT_EQ(static_cast<StreamFile*>(Open(u"Loose/l.bin", 0x80000).Get())->GetBase()->GetRingSize(), 0x40000u);

    EXPECT_FALSE(s->SetPriority(16));
    EXPECT_FALSE(s->SetPriority(-1));
    EXPECT_EQ(base->GetWeight(), 8);
    EXPECT_TRUE(s->SetPriority(15));
    EXPECT_EQ(base->GetWeight(), 16);

    EXPECT_EQ(s->GetSize(), data.size());
    EXPECT_FALSE(s->Seek(data.size()));
    ASSERT_TRUE(s->Seek(data.size() - 1));
    uint8_t buf[8];
    EXPECT_EQ(s->Read(buf, 8), 1u);
    EXPECT_EQ(buf[0], data.back());
    EXPECT_EQ(s->Read(buf, 8), 0u);

    // Compressed entries cannot be streamed (which is named once), but open as
    // ordinary files.
    ForgetReportedFiles();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open(u"Movie00/z.txt"));
    EXPECT_FALSE(Open(u"Movie00/z.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "meridalune: The pack file " + game.Local() +
                                                          "Movie00.GPK, entry Movie00/z.txt: it is stored compressed and cannot "
                                                          "be streamed; it is left out.\n");
    ForgetReportedFiles();
    IFaceHolder<IFile> f;
    f.Attach(OpenGameFile(u"Movie00/z.txt"));
    EXPECT_TRUE(f);
}

TEST_F(StreamFileTest, ForwardSeekInsideTheBufferReadsNoFileAndATruncatedFileEndsTheRead) {
    auto data = GameFolder::Noise(1 << 20, 3);
    game.WriteFile("Movie/big.bin", data);
    auto s = Open(u"Movie/big.bin");
    ASSERT_TRUE(s);
    uint8_t first;
    ASSERT_EQ(s->Read(&first, 1), 1u);  // returns once the first refill (128 KiB) arrived
    EXPECT_GE(s->GetAvailable(), 0x1FFFFu);
    // From now on the file on disk holds nothing: only buffered bytes can arrive.
    std::filesystem::resize_file(game.Root() + "/Movie/big.bin", 0);

    ASSERT_TRUE(s->Seek(1000));
    std::vector<uint8_t> buf(1000);
    ASSERT_EQ(s->Read(buf.data(), 1000), 1000u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 1000));

    // Backwards: the ring refills from the (now empty) file, and the reader
    // gets a short count instead of waiting for ever.
    ASSERT_TRUE(s->Seek(10));
    EXPECT_EQ(s->Read(buf.data(), 1000), 0u);
    EXPECT_TRUE(static_cast<StreamFile*>(s.Get())->GetBase()->HasFailed());
}

TEST_F(StreamFileTest, AFileTruncatedWhileStreamingEndsWithTheBytesAlreadyCopied) {
    auto data = GameFolder::Noise(3 << 20, 4);
    game.WriteFile("Voice/v.ogg", data);
    auto s = Open(u"Voice/v.ogg", 0x10000);
    ASSERT_TRUE(s);
    std::filesystem::resize_file(game.Root() + "/Voice/v.ogg", 200000);
    std::vector<uint8_t> buf(data.size());
    uint32_t got = s->Read(buf.data(), uint32_t(buf.size()));
    EXPECT_LT(got, data.size());
    EXPECT_GE(got, 200000u);  // whatever arrived before the cut, and never less than the file holds
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, data.begin()));
}

TEST_F(StreamFileTest, ConcurrentStreamsWithRandomSeeksReadTheSourceExactly) {
    constexpr int kEntries = 6;
    std::vector<std::vector<uint8_t>> sources;
    std::vector<packbuilder::PackInput> inputs;
    for (int i = 0; i < kEntries; ++i) {
        sources.push_back(GameFolder::Noise(200000 + 7919 * i, 100 + i));
        inputs.push_back(Entry(u"e" + std::u16string(1, char16_t(u'0' + i)), sources.back(), Storage::Raw,
                               uint8_t(i % 2 ? 7 : 0), uint16_t(i % 3 == 2 ? 10 : i % 3)));
    }
    game.WritePack("Packs/Voice01.GPK", inputs);
    ASSERT_TRUE(OpenPatchFile(u"Voice01"));

    std::atomic<int> failures{0};
    auto worker = [&](int t) {
        std::mt19937 rng(static_cast<uint32_t>(t));
        int i = t % kEntries;
        const auto& src = sources[size_t(i)];
        std::u16string path = u"VOICE01/E" + std::u16string(1, char16_t(u'0' + i));
        for (int round = 0; round < 3; ++round) {
            IFaceHolder<IStreamFile> s;
            s.Attach(OpenStreamFile(path.c_str(), 4096u << (rng() % 4)));
            if (!s) {
                ++failures;
                return;
            }
            s->SetPriority(int(rng() % 16));
            uint64_t pos = 0;
            std::vector<uint8_t> buf(20000);
            for (int step = 0; step < 12; ++step) {
                if (rng() % 3 == 0) {
                    pos = rng() % src.size();
                    if (!s->Seek(pos)) ++failures;
                }
                uint32_t want = 1 + rng() % uint32_t(buf.size());
                uint32_t got = s->Read(buf.data(), want);
                uint32_t expect = uint32_t(std::min<uint64_t>(want, src.size() - pos));
                if (got != expect || !std::equal(buf.begin(), buf.begin() + got, src.begin() + std::ptrdiff_t(pos)))
                    ++failures;
                pos += got;
            }
            // A stream released while the prefetch thread is still filling it.
            IFaceHolder<IStreamFile> dropped;
            dropped.Attach(OpenStreamFile(path.c_str(), 0));
            dropped.Reset();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(worker, t);
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

// The refill driven by hand (no prefetch thread): a stream read to its end and
// sought back is re-armed and refilled from the new position, and bytes a
// refill committed for the old position never reach the reader.
TEST(StreamFileDrivenTest, ASeekBackReArmsTheEndAndDropsBytesLoadedForTheOldPosition) {
    GameFolder game;
    struct Case {
        uint32_t ring;
        size_t size;
    };
    const Case kCases[] = {{4096, 2}, {4096, 100}, {4096, 4095}, {4096, 5000}, {0x10000, 70000}, {0x40000, 3}};
    std::vector<std::vector<uint8_t>> sources;
    std::vector<packbuilder::PackInput> inputs;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        sources.push_back(GameFolder::Noise(kCases[i].size, uint32_t(300 + i)));
        inputs.push_back(Entry(u"p" + std::u16string(1, char16_t(u'0' + i)), sources.back()));
    }
    game.WritePack("Packs/Drive00.GPK", inputs);
    ASSERT_TRUE(OpenPatchFile(u"Drive00"));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << ", file " << c.size);
        const auto& src = sources[i];
        // A new object has no reference yet: the holder takes the first one.
        IFaceHolder<StreamFileBase> base(
            new StreamFileBase(FindFileInPacks(u"DRIVE00/P" + std::u16string(1, char16_t(u'0' + i))), c.ring));
        ASSERT_TRUE(base->Open());

        // Refills until the ring is full or the file is loaded; reads what it holds.
        auto fill = [&] {
            while (base->Refill(CStreamEngine::kRefillMost) && !base->IsAtEnd()) {
            }
        };
        std::vector<uint8_t> got;
        auto drain = [&](uint32_t most) {
            std::vector<uint8_t> buf(std::min(most, base->GetAvailable()));
            ASSERT_EQ(base->Read(buf.data(), uint32_t(buf.size())), buf.size());
            got.insert(got.end(), buf.begin(), buf.end());
        };

        fill();
        drain(2);
        ASSERT_TRUE(base->Seek(0));
        EXPECT_FALSE(base->IsAtEnd());
        EXPECT_EQ(base->GetAvailable(), 0u);
        got.clear();
        while (got.size() < src.size()) {
            fill();
            ASSERT_GT(base->GetAvailable(), 0u) << "nothing loaded after " << got.size() << " bytes";
            drain(UINT32_MAX);
        }
        EXPECT_TRUE(got == src);
        EXPECT_TRUE(base->IsAtEnd());

        // Read to its end, then back again: the same bytes once more.
        ASSERT_TRUE(base->Seek(0));
        EXPECT_FALSE(base->IsAtEnd());
        fill();
        got.clear();
        drain(2);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), src.begin()));
        EXPECT_EQ(base->Tell(), got.size());
    }
}

// Large requests on a drained ring go straight to the file (driven by hand, no
// prefetch thread): the bytes arrive once and in order whether the ring held
// none, some or the whole of the request's start, the ring stays empty behind
// such a read and refills are refused while the reader takes the file itself,
// a smaller read that then finds the ring drained loads from where the read
// ended, and a file cut short ends the stream with the bytes it had instead
// of a wait.
TEST(StreamFileDrivenTest, LargeReadsOnADrainedRingReadStraightFromTheFile) {
    GameFolder game;
    constexpr uint32_t kRing = 4096;
    const auto src = GameFolder::Noise(40000, 77);
    game.WritePack("Packs/Through00.GPK", {Entry(u"t.bin", src, Storage::Raw, 7)});
    ASSERT_TRUE(OpenPatchFile(u"Through00"));
    struct Case {
        const char* what;
        uint32_t buffered;  // bytes in the ring before the read (refilled by hand)
        uint32_t want;
    };
    const Case kCases[] = {
        {"empty ring, half a ring", 0, kRing / 2},
        {"empty ring, many rings", 0, 5 * kRing + 3},
        {"ring partly filled, then the file", 1000, 1000 + kRing},
        {"full ring, then the file", kRing - 1, 3 * kRing},
        {"the rest of the file", 0, 40000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        IFaceHolder<StreamFileBase> base(new StreamFileBase(FindFileInPacks(u"THROUGH00/T.BIN"), kRing));
        ASSERT_TRUE(base->Open());
        // Start somewhere inside the file, past the bytes kept in the index.
        ASSERT_TRUE(base->Seek(5));
        if (c.buffered) {
            ASSERT_TRUE(base->Refill(c.buffered));
            ASSERT_EQ(base->GetAvailable(), c.buffered);
        }
        std::vector<uint8_t> got(c.want);
        const uint32_t expect = uint32_t(std::min<size_t>(c.want, src.size() - 5));
        ASSERT_EQ(base->Read(got.data(), c.want), expect);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + expect, src.begin() + 5));
        EXPECT_EQ(base->Tell(), 5u + expect);
        EXPECT_EQ(base->GetAvailable(), 0u);
        EXPECT_EQ(base->IsAtEnd(), 5u + expect == src.size());
        EXPECT_FALSE(base->HasFailed());
        if (base->IsAtEnd()) continue;
        EXPECT_FALSE(base->Refill(CStreamEngine::kRefillMost)) << "a refill behind a read straight from the file";
        EXPECT_EQ(base->GetAvailable(), 0u);
        // A smaller read that then finds the ring drained loads the next
        // piece itself (no prefetch thread has the stream) and goes on from
        // where the large read ended.
        uint8_t small[16] = {};
        ASSERT_EQ(base->Read(small, sizeof small), sizeof small);
        EXPECT_TRUE(std::equal(small, small + sizeof small, src.begin() + 5 + expect));
        EXPECT_GT(base->GetAvailable(), 0u) << "the piece loaded for the small read";
    }

    // A file shorter than its entry says: the read gets what is there and the
    // stream ends, failed.
    game.WriteFile("Loose/cut.bin", src);
    IFaceHolder<StreamFileBase> cut(
        new StreamFileBase(std::make_unique<FileReader>(nullptr, Utf8ToWide(game.Root() + "/Loose/cut.bin").c_str()),
                           kRing));
    ASSERT_TRUE(cut->Open());
    std::filesystem::resize_file(game.Root() + "/Loose/cut.bin", 10000);
    std::vector<uint8_t> got(src.size());
    EXPECT_EQ(cut->Read(got.data(), uint32_t(got.size())), 10000u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10000, src.begin()));
    EXPECT_TRUE(cut->IsAtEnd());
    EXPECT_TRUE(cut->HasFailed());
    EXPECT_EQ(cut->Read(got.data(), 100), 0u);
}

// Watches a loop of blocking reads. When no step completes for a long while,
// the reader is waiting for a refill nobody asked for: the watchdog counts that
// as a lost wake-up and nudges the prefetch thread so the test ends instead of
// hanging.
class StallWatch {
public:
    StallWatch() : m_thread([this] { Watch(); }) {}
    ~StallWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void Step() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_steps;
        m_changed.notify_all();
    }
    int Stalls() const { return m_stalls.load(); }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            uint64_t seen = m_steps;
            if (!m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_done || m_steps != seen; })) {
                ++m_stalls;
                GetStreamEngine().Wake();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_steps = 0;
    bool m_done = false;
    std::atomic<int> m_stalls{0};
    std::thread m_thread;
};

// A picture's type is told from its first bytes, then the file is read whole
// from the start. For files shorter than the ring the first refill loads the
// whole file and ends the stream, so the seek back must re-arm it and the
// prefetch thread must come back for the new position.
TEST_F(StreamFileTest, PeekingTheFirstBytesThenSeekingBackReadsTheWholeFile) {
    const uint32_t kRings[] = {4096, 0x10000, 0x40000};
    const size_t kSizes[] = {1, 2, 3, 100, 4095, 4096, 5000, 70000, 300000};
    std::vector<std::vector<uint8_t>> sources;
    std::vector<packbuilder::PackInput> inputs;
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        sources.push_back(GameFolder::Noise(kSizes[i], uint32_t(200 + i)));
        inputs.push_back(Entry(u"p" + std::u16string(1, char16_t(u'a' + i)), sources.back()));
    }
    game.WritePack("Packs/Sheet00.GPK", inputs);
    ASSERT_TRUE(OpenPatchFile(u"Sheet00"));

    StallWatch watch;
    int wrong = 0;
    std::vector<uint8_t> buf(300000);
    for (uint32_t ring : kRings) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const auto& src = sources[i];
            const std::u16string path = u"SHEET00/P" + std::u16string(1, char16_t(u'A' + i));
            // Small files take many rounds (each one is a few microseconds), large
            // ones a few: about the same time for every case.
            const int rounds = src.size() <= 5000 ? 120 : src.size() <= 70000 ? 16 : 4;
            for (int round = 0; round < rounds; ++round) {
                IFaceHolder<IStreamFile> s;
                s.Attach(OpenStreamFile(path.c_str(), ring));
                ASSERT_TRUE(s);
                // Twice on the same stream: the second time it was read to its end.
                for (int pass = 0; pass < 2; ++pass) {
                    uint8_t head[2] = {};
                    const uint32_t headWant = uint32_t(std::min<size_t>(2, src.size()));
                    wrong += s->Read(head, 2) != headWant || !std::equal(head, head + headWant, src.begin());
                    watch.Step();
                    ASSERT_TRUE(s->Seek(0));
                    wrong += s->Read(buf.data(), uint32_t(buf.size())) != src.size() ||
                             !std::equal(src.begin(), src.end(), buf.begin());
                    watch.Step();
                    wrong += s->Read(buf.data(), 1) != 0;
                    ASSERT_TRUE(s->Seek(0));
                    ASSERT_EQ(watch.Stalls(), 0)
                        << "a reader waited for a refill the prefetch thread was never asked for (ring " << ring
                        << ", file " << src.size() << ", round " << round << ")";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A stream reaches the prefetch thread only with the first read that needs its
// ring: large reads go straight to the file and leave the thread out (a
// movie read whole pays what a plain read pays), and the first small read
// gets its bytes at once and hands the stream over for the bytes after.
TEST_F(StreamFileTest, AStreamReachesThePrefetchThreadWithItsFirstSmallRead) {
    auto data = GameFolder::Noise(3 << 20, 9);
    game.WritePack("Packs/Movie01.GPK", {Entry(u"w.wmv", data, Storage::Raw, 7)});
    ASSERT_TRUE(OpenPatchFile(u"Movie01"));
    struct Case {
        const char* what;
        std::vector<uint32_t> reads;  // sizes, in order
        bool handedOver;
    };
    const Case kCases[] = {
        {"only large reads", {0x20000, 0x40000, 0x100000}, false},
        {"a small read first", {4096, 0x40000}, true},
        {"large reads, then a small one", {0x40000, 100, 0x10000}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto s = Open(u"Movie01/w.wmv", 0x40000);
        ASSERT_TRUE(s);
        auto* base = static_cast<StreamFile*>(s.Get())->GetBase();
        EXPECT_FALSE(base->IsRegistered()) << "handed over before any read";
        std::vector<uint8_t> buf;
        uint64_t pos = 0;
        for (uint32_t n : c.reads) {
            buf.resize(n);
            ASSERT_EQ(s->Read(buf.data(), n), n);
            ASSERT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + std::ptrdiff_t(pos)));
            pos += n;
        }
        EXPECT_EQ(base->IsRegistered(), c.handedOver);
        // The rest of the file arrives either way.
        buf.resize(data.size());
        ASSERT_EQ(s->Read(buf.data(), uint32_t(data.size())), data.size() - pos);
        EXPECT_TRUE(std::equal(data.begin() + std::ptrdiff_t(pos), data.end(), buf.begin()));
    }
}

TEST_F(StreamFileTest, StreamsNeedTheRunningPrefetchThread) {
    game.WriteFile("Loose/l.bin", GameFolder::Bytes("data"));
    ASSERT_TRUE(GetStreamEngine().Stop());
    EXPECT_FALSE(Open(u"Loose/l.bin"));
    ASSERT_TRUE(GetStreamEngine().StartEngine());
    EXPECT_TRUE(Open(u"Loose/l.bin"));
}

}  // namespace
