/*
 * Tests BackLog's binary image and the records it holds: script changes, route points, picks
 * (select records) and message lines. Each test drives a BackLog against a FakeBackLogHost, which
 * records the calls made on it by name and holds game flags, the loaded script and switches that
 * make loads fail or turn on back select. Images are written to and read from memory streams, so
 * their exact bytes can be compared and cut. Message boxes go to a recording sink and debug lines
 * are dropped; the fixture restores both sinks after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/BackLogImageCheck.h"
#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "platform/core/Diagnostics.h"
#include "tests/film/backlog/FakeBackLogHost.h"
#include "tests/support/RecordingBoxes.h"

using namespace FILM;
using FILM::test::FakeBackLogHost;

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::RecordingBoxes;

// Builds a flag hash with the given integer values. Each flag that Get hands out is released once
// its value is set, the same pattern FlagInt uses for reading.
IFaceHolder<FlagsHash> MakeFlags(std::initializer_list<std::pair<std::u16string, int>> values) {
    IFaceHolder<FlagsHash> flags;
    flags.Attach(FlagsHash::Create());
    for (const auto& [name, value] : values) {
        FlagBase* f = flags->Get(name);
        f->SetInt(value);
        f->Release();
    }
    return flags;
}

int FlagInt(FlagsHash* flags, std::u16string_view name) {
    FlagBase* f = flags->Get(name);
    int v = f->GetInt();
    f->Release();
    return v;
}

// The check a save screen's load makes before the game is left.
bool Whole(const Bytes& bytes) {
    // Checks the bytes in a memory stream without any BackLog or host involved.
    IFaceHolder<MemoryStream> in(new MemoryStream(bytes));
    return IsWholeBackLogImage(in.Get());
}

// A failed write is reported as a test failure, but the bytes written up to that point are still
// returned.
Bytes Written(const BackLog& log) {
    IFaceHolder<MemoryStream> out(new MemoryStream());
    EXPECT_TRUE(log.Write(out.Get()));
    return out->Bytes();
}

// Each test gets a fresh log bound to its own host. Tests that read an image use a second log and
// host, so the image they read is written by the first.
class BackLogTest : public ::testing::Test {
protected:
    // Boxes are recorded so tests can check their texts, and debug lines are discarded. The
    // previous sinks are kept so TearDown can put them back.
    void SetUp() override {
        log.SetHost(&host);
        previousBoxes = SetMessageBoxSink(&boxes);
        previousDebug = SetDebugSink([](std::u16string_view) {});
    }
    void TearDown() override {
        SetMessageBoxSink(previousBoxes);
        SetDebugSink(previousDebug);
    }
    // Read rebuilds the game from the image. ReplayBytes below goes through Replay, which a later
    // test shows keeps picks, drops route points and starts a replay.
    bool ReadBytes(BackLog& into, const Bytes& bytes) {
        IFaceHolder<MemoryStream> in(new MemoryStream(bytes));
        return into.Read(in.Get());
    }
    bool ReplayBytes(BackLog& into, const Bytes& bytes) {
        IFaceHolder<MemoryStream> in(new MemoryStream(bytes));
        return into.Replay(in.Get());
    }
    // A back log with a playing script, three route points and two picks.
    void Fill() {
        // The script change's snapshot holds ROUTE 3 and SCENE 7, which the read test expects to
        // find in the game afterwards.
        auto flags = MakeFlags({{u"ROUTE", 3}, {u"SCENE", 7}});
        log.AddScriptChange(u"s03_007", 1.0f, flags.Get());
        log.AddRoutePoint(u"s01_001", u"SP101", MakeFlags({{u"ROUTE", 1}}).Get());
        log.AddRoutePoint(u"s02_005", u"SP205", MakeFlags({{u"ROUTE", 2}, {u"SCENE", 5}}).Get());
        log.AddRoutePoint(u"s03_002", u"SP302", MakeFlags({{u"ROUTE", 3}, {u"SCENE", 2}}).Get());
        // Two picks: 1 for s02_004 and -1 for s01_009. A pick of -1 reads back the same as a name
        // never picked.
        log.SetSelectRecord(u"s02_004", 1);
        log.SetSelectRecord(u"s01_009", -1);
    }

    RecordingBoxes boxes;
    IMessageBoxSink* previousBoxes = nullptr;
    DebugSink previousDebug;
    BackLog log;
    // The host gets only the log's address, so declaring log first is enough for construction.
    FakeBackLogHost host{&log};
};

// An empty log writes only the magic and the end byte, and reading that back leaves every list
// empty.
TEST_F(BackLogTest, EmptyBackLogIsFiveBytesAndReadsBackEmpty) {
    EXPECT_EQ(Written(log), (Bytes{0x53, 0x4C, 0x6F, 0x67, 0x00}));
    EXPECT_TRUE(ReadBytes(log, Written(log)));
    EXPECT_EQ(log.GetScriptChangeCount(), 0u);
    EXPECT_TRUE(log.GetRoutePointNames().empty());
    EXPECT_EQ(log.GetSelectRecordCount(), 0u);
}

// The pick is set first and the script change last, yet the image holds the script change, then
// the route point, then the pick. Records are grouped by kind, not by the order of the calls.
TEST_F(BackLogTest, ImageBytesFollowTheRecordOrder) {
    IFaceHolder<FlagsHash> none;
    none.Attach(FlagsHash::Create());
    log.SetSelectRecord(u"S", -1);
    log.AddRoutePoint(u"P", u"SP001", none.Get());
    log.AddScriptChange(u"AB", 1.0f, none.Get());
    const Bytes expected = {
        0x53, 0x4C, 0x6F, 0x67,                                                  // "SLog"
        0x01, 0x02, 0x41, 0x00, 0x43, 0x00, 0x00, 0x00, 0x80, 0x3F,              // script change "AB", 1.0
        0x46, 0x6C, 0x67, 0x48, 0x00,                                            //   empty flag image
        0x03, 0x01, 0x50, 0x00,                                                  // route point "P"
        0x05, 0x53, 0x00, 0x51, 0x00, 0x32, 0x00, 0x33, 0x00, 0x35, 0x00, 0x00,  //   "SP001", sequence 0
        0x46, 0x6C, 0x67, 0x48, 0x00,                                            //   empty flag image
        0x04, 0x01, 0x53, 0x00, 0x40,                                            // pick -1 for "S"
        0x00};                                                                   // end
    EXPECT_EQ(Written(log), expected);
}

// Leftover is set before the read to show that the read clears the game flags before copying the
// snapshot in.
TEST_F(BackLogTest, ReadRebuildsTheGameAndWritesTheSameBytes) {
    Fill();
    const Bytes image = Written(log);

    BackLog other;
    FakeBackLogHost otherHost(&other);
    other.SetHost(&otherHost);
    otherHost.SetGameInt(u"Leftover", 9);
    ASSERT_TRUE(ReadBytes(other, image));
    // Game flags were cleared, then the script's snapshot copied in.
    EXPECT_EQ(otherHost.game->Count(), 2u);  // ROUTE and SCENE
    EXPECT_EQ(otherHost.GetGameInt(u"SCENE"), 7);
    EXPECT_EQ(otherHost.loadedName, u"s03_007");
    EXPECT_EQ(other.GetSelectRecord(u"s02_004"), 1);
    EXPECT_EQ(other.GetSelectRecord(u"s01_009"), -1);
    // A name with no pick reads -1.
    EXPECT_EQ(other.GetSelectRecord(u"nowhere"), -1);
    // The script change was followed by other records, so it was logged during the read.
    EXPECT_EQ(otherHost.CountCalls(u"LogMainScriptChange"), 1u);
    EXPECT_EQ(Written(other), image);
}

// When the script change is the image's last record, it is not logged and not kept in the log. The
// host is asked to restore script A instead.
TEST_F(BackLogTest, AScriptChangeThatEndsTheImageIsLoggedOnlyWhenItPlays) {
    log.AddScriptChange(u"A", 1.0f, MakeFlags({{u"X", 1}}).Get());
    BackLog other;
    FakeBackLogHost otherHost(&other);
    other.SetHost(&otherHost);
    ASSERT_TRUE(ReadBytes(other, Written(log)));
    EXPECT_EQ(otherHost.CountCalls(u"LogMainScriptChange"), 0u);
    EXPECT_EQ(other.GetScriptChangeCount(), 0u);
    EXPECT_EQ(otherHost.CountCalls(u"RestoreScript:A"), 1u);
}

// Every proper prefix of a valid image, starting with the empty one at n 0, must be refused by
// Read, Replay and the whole-image check alike.
TEST_F(BackLogTest, EveryCutImageFailsCleanly) {
    Fill();
    const Bytes image = Written(log);
    EXPECT_TRUE(Whole(image));
    for (size_t n = 0; n < image.size(); ++n) {
        BackLog other;
        FakeBackLogHost otherHost(&other);
        other.SetHost(&otherHost);
        // The offset is cast to the iterator's signed type before being added.
        const Bytes cut(image.begin(), image.begin() + static_cast<long>(n));
        EXPECT_FALSE(ReadBytes(other, cut)) << n;
        EXPECT_FALSE(ReplayBytes(other, cut)) << n;
        EXPECT_FALSE(Whole(cut)) << n;
    }
}

// Each image must fail both a read and the whole-image check; the label of each case goes into the
// failure message.
TEST_F(BackLogTest, RefusedImages) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"wrong magic", {0x53, 0x4C, 0x6F, 0x68, 0x00}},
        {"message record", {0x53, 0x4C, 0x6F, 0x67, 0x02, 0x00}},
        {"unknown type", {0x53, 0x4C, 0x6F, 0x67, 0x05, 0x00}},
        {"negative type", {0x53, 0x4C, 0x6F, 0x67, 0x40, 0x00}},
        // A route-point name of 64 units is one too many.
        {"long point name", [] {
             // A route-point record whose name has 64 two-byte units, varying with i, followed by
             // fixed closing bytes.
             Bytes b = {0x53, 0x4C, 0x6F, 0x67, 0x03, 0x01, 0x50, 0x00, 0x80, 0x40};
             for (int i = 0; i < 64; ++i) {
                 b.push_back(static_cast<uint8_t>(0x41 ^ i));
                 b.push_back(0x00);
             }
             b.insert(b.end(), {0x00, 0x46, 0x6C, 0x67, 0x48, 0x00, 0x00});
             return b;
         }()},
    };
    for (const Case& c : cases) {
        BackLog other;
        FakeBackLogHost otherHost(&other);
        other.SetHost(&otherHost);
        EXPECT_FALSE(ReadBytes(other, c.bytes)) << c.what;
        EXPECT_FALSE(Whole(c.bytes)) << c.what;
    }
}

// The image carries version 1.5, and the host's route library by default does not match it. Each
// language pass clears the recorded boxes first, so exactly one box is expected per pass.
TEST_F(BackLogTest, ScriptVersionMismatchAsksTheUserAndFails) {
    log.AddScriptChange(u"A", 1.5f, MakeFlags({}).Get());
    const Bytes image = Written(log);
    for (bool english : {true, false}) {
        BackLog other;
        FakeBackLogHost otherHost(&other);
        other.SetHost(&otherHost);
        otherHost.english = english;
        boxes.texts.clear();
        boxes.captions.clear();
        EXPECT_FALSE(ReadBytes(other, image));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], english ? u"Script version does not match."
                                          : u"\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u30d0\u30fc\u30b8\u30e7\u30f3"
                                            u"\u304c\u4e00\u81f4\u3057\u3066\u3044\u307e\u305b\u3093");
        EXPECT_EQ(boxes.captions[0], english ? u"Script Engine" : u"\u30b9\u30af\u30ea\u30d7\u30c8\u30a8\u30f3\u30b8\u30f3");
        // The window is minimised around the box and no script was loaded.
        const std::vector<std::u16string> expected = {u"ClearGameFlags", u"Minimize", u"Restore"};
        EXPECT_EQ(otherHost.calls, expected);
    }

    // The same image loads against a route library of that version.
    BackLog other;
    FakeBackLogHost otherHost(&other);
    other.SetHost(&otherHost);
    // The same image loads once the host's route version is also 1.5.
    otherHost.routeVersion = 1.5f;
    EXPECT_TRUE(ReadBytes(other, image));
}

TEST_F(BackLogTest, AFailedScriptLoadFailsTheRead) {
    Fill();
    BackLog other;
    FakeBackLogHost otherHost(&other);
    other.SetHost(&otherHost);
    // With the host refusing loads, the read fails even though the image itself is whole.
    otherHost.failLoads = true;
    EXPECT_FALSE(ReadBytes(other, Written(log)));
}

TEST_F(BackLogTest, ReadNumbersRoutePointsAnewInNameOrder) {
    // The file holds the points in name order with the sequences 7, 3 and 5.
    Bytes image = {0x53, 0x4C, 0x6F, 0x67};
    // Writes one route-point record by hand: kind 3, path, name, the given sequence and then an
    // empty flag image.
    auto add = [&](std::u16string_view name, int32_t sequence) {
        IFaceHolder<MemoryStream> s(new MemoryStream());
        BinaryArchive a(s.Get());
        a.WriteVarInt(3);
        a.WriteString(u"path");
        a.WriteString(name);
        a.WriteVarInt(sequence);
        MakeFlags({})->Save(s.Get());
        image.insert(image.end(), s->Bytes().begin(), s->Bytes().end());
    };
    add(u"SP101", 7);
    add(u"SP205", 3);
    add(u"SP302", 5);
    // The closing zero byte ends the image.
    image.push_back(0x00);
    // The stored sequences 7, 3 and 5 are ignored. Points are numbered 0, 1 and 2 in name order.
    ASSERT_TRUE(ReadBytes(log, image));
    EXPECT_EQ(log.GetRoutePoint(u"SP101")->GetSequence(), 0);
    EXPECT_EQ(log.GetRoutePoint(u"SP205")->GetSequence(), 1);
    EXPECT_EQ(log.GetRoutePoint(u"SP302")->GetSequence(), 2);
}

TEST_F(BackLogTest, OnlyTheLatestScriptChangeStays) {
    log.AddScriptChange(u"A", 1.0f, MakeFlags({{u"N", 1}}).Get());
    // A second script change replaces the first, so the count stays 1 and the latest version
    // becomes 2.0.
    log.AddScriptChange(u"B", 2.0f, MakeFlags({{u"N", 2}}).Get());
    ASSERT_EQ(log.GetScriptChangeCount(), 1u);
    EXPECT_EQ(log.GetScriptChange()->GetName(), u"B");
    EXPECT_EQ(log.GetLatestVersion(), 2.0f);
    // The image holds one script-change record, for B.
    BackLog onlyB;
    onlyB.AddScriptChange(u"B", 2.0f, MakeFlags({{u"N", 2}}).Get());
    // Compared with a log that only ever held B, the images are byte for byte the same.
    EXPECT_EQ(Written(log), Written(onlyB));
}

TEST_F(BackLogTest, AnUndefinedRecordIsWrittenToTheErrorLog) {
    const std::string path = ::testing::TempDir() + "backlog_errors.txt";
    // The file is removed first, so the line read below can only come from this read. The log is
    // turned off again after the read.
    std::remove(path.c_str());
    SetErrorLogName(Utf8ToWide(path));
    SetErrorLogEnabled(true);
    EXPECT_FALSE(ReadBytes(log, {0x53, 0x4C, 0x6F, 0x67, 0x02, 0x00}));
    SetErrorLogEnabled(false);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Undefined backlog entry.");
    std::remove(path.c_str());
}

TEST_F(BackLogTest, FlagCopiesAreWholeAndIndependent) {
    auto flags = MakeFlags({{u"ROUTE", 1}, {u"SCENE", 4}});
    log.AddRoutePoint(u"p", u"SP101", flags.Get());
    log.AddScriptChange(u"A", 1.0f, flags.Get());
    FlagBase* f = flags->Get(u"SCENE");
    // Changing SCENE after both records were added must not reach either stored copy.
    f->SetInt(99);
    f->Release();
    // The getters return const hashes, and const is cast away here only for FlagInt's reads.
    auto* point = const_cast<FlagsHash*>(log.GetRoutePoint(u"SP101")->GetFlags());
    auto* script = const_cast<FlagsHash*>(log.GetScriptChange()->GetFlags());
    EXPECT_EQ(FlagInt(point, u"SCENE"), 4);
    EXPECT_EQ(FlagInt(script, u"SCENE"), 4);
    EXPECT_EQ(FlagInt(point, u"ROUTE"), 1);
}

TEST_F(BackLogTest, ARoutePointNameKeepsItsFirstEntry) {
    log.AddRoutePoint(u"first", u"SP101", MakeFlags({{u"N", 1}}).Get());
    // A second point with the same name is ignored: its path and flags are not kept and the count
    // stays 1.
    log.AddRoutePoint(u"second", u"SP101", MakeFlags({{u"N", 2}}).Get());
    const BLog_RoutePoint* point = log.GetRoutePoint(u"SP101");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetPath(), u"first");
    EXPECT_EQ(FlagInt(const_cast<FlagsHash*>(point->GetFlags()), u"N"), 1);
    EXPECT_EQ(log.GetRoutePointNames().size(), 1u);
}

TEST_F(BackLogTest, JumpRestoresThePointAndDropsItAndLaterOnes) {
    log.AddScriptChange(u"cur", 1.25f, MakeFlags({}).Get());
    log.AddRoutePoint(u"s203", u"SP203", MakeFlags({{u"ROUTE", 2}}).Get());
    log.AddRoutePoint(u"s205", u"SP205", MakeFlags({{u"ROUTE", 2}, {u"SCENE", 5}}).Get());
    log.AddRoutePoint(u"s301", u"SP301", MakeFlags({{u"ROUTE", 3}}).Get());
    host.SetGameInt(u"Other", 8);
    host.SetGameInt(u"SCENE", 1);

    // An unknown name fails and leaves all three points.
    EXPECT_FALSE(log.JumpToRoutePoint(u"SP999"));
    EXPECT_EQ(log.GetRoutePointNames().size(), 3u);

    // Jumping to SP205 removes SP205 and the later SP301, and keeps SP203.
    ASSERT_TRUE(log.JumpToRoutePoint(u"SP205"));
    EXPECT_EQ(log.GetRoutePointNames(), std::vector<std::u16string>{u"SP203"});
    // Restoring replaces the flags it holds and leaves the others untouched.
    EXPECT_EQ(host.GetGameInt(u"SCENE"), 5);
    EXPECT_EQ(host.GetGameInt(u"ROUTE"), 2);
    EXPECT_EQ(host.GetGameInt(u"Other"), 8);
    // The host loads the point's path with the version of the current script change, 1.25.
    EXPECT_EQ(host.loadedName, u"s205");
    EXPECT_EQ(host.loadedVersion, 1.25f);
}

TEST_F(BackLogTest, JumpToAnEntryWithoutPathFails) {
    // The point is stored with an empty path. The jump to it fails and does not remove it.
    log.AddRoutePoint(u"", u"SP100", MakeFlags({}).Get());
    EXPECT_FALSE(log.JumpToRoutePoint(u"SP100"));
    EXPECT_NE(log.GetRoutePoint(u"SP100"), nullptr);
}

TEST_F(BackLogTest, BackSelectDropsTheLinesSinceTheScriptFirstBegan) {
    IFaceHolder<TextResource> table;
    table.Attach(TextResource::Create());
    for (int i = 0; i < 5; ++i) log.AddMessage(table.Get(), i);
    log.AddScriptChange(u"A", 1.0f, nullptr);  // start position 5
    for (int i = 5; i < 12; ++i) log.AddMessage(table.Get(), i);
    log.AddScriptChange(u"B", 1.0f, nullptr);
    ASSERT_EQ(log.GetCount(), 12);

    log.AddScriptChange(u"A", 1.0f, nullptr);  // without back select nothing is dropped
    EXPECT_EQ(log.GetCount(), 12);
    host.backSelect = true;
    // With back select on, A starting again cuts the log back to its first recorded start, 12
    // lines down to 5.
    log.AddScriptChange(u"A", 1.0f, nullptr);
    EXPECT_EQ(log.GetCount(), 5);
    EXPECT_EQ(log.GetRecordedPosition(), 5);

    // A restart of the script trims the lines logged since it began.
    log.AddMessage(table.Get(), 12);
    // After one more line, Trim goes back to 5, the recorded start of the script.
    log.Trim();
    EXPECT_EQ(log.GetCount(), 5);
}

TEST_F(BackLogTest, ClearKeepsPointsAndPicksWhileARouteMapStartIsPending) {
    Fill();
    // While the host reports a route-map load pending, Clear drops only the script change. Once it
    // reports none, points and picks go too.
    host.routeLoad = 1;
    log.Clear();
    EXPECT_EQ(log.GetScriptChangeCount(), 0u);
    EXPECT_EQ(log.GetRoutePointNames().size(), 3u);
    EXPECT_EQ(log.GetSelectRecordCount(), 2u);
    host.routeLoad = 0;
    log.Clear();
    EXPECT_TRUE(log.GetRoutePointNames().empty());
    EXPECT_EQ(log.GetSelectRecordCount(), 0u);
}

TEST_F(BackLogTest, TheViewReadsNamesAndTexts) {
    IFaceHolder<TextResource> table;
    table.Attach(TextResource::Create());
    table->Add(u"Speaker", u"Hello there");
    log.AddMessage(table.Get(), table->GetLastId());

    EXPECT_EQ(log.GetCount(), 1);
    // Kind 2 is a message line. Indexes outside the log, on either side, give 0.
    EXPECT_EQ(log.GetKind(0), 2);
    EXPECT_EQ(log.GetKind(1), 0);
    EXPECT_EQ(log.GetKind(-1), 0);

    char16_t name[16] = u"untouched";
    char16_t text[16] = u"untouched";
    // An index outside the log returns 0 and leaves both buffers untouched.
    EXPECT_EQ(log.GetText(1, name, 16, text, 16), 0);
    EXPECT_EQ(std::u16string(name), u"untouched");

    EXPECT_EQ(log.GetText(0, name, 16, text, 16), 1);
    EXPECT_EQ(std::u16string(name), u"Speaker");
    EXPECT_EQ(std::u16string(text), u"Hello there");

    // A name that does not fit leaves its buffer empty; the call still succeeds.
    char16_t small[4] = u"abc";
    // "Speaker" needs 8 units with its terminator and the buffer has 4, so the name buffer is
    // emptied while the call still returns 1.
    EXPECT_EQ(log.GetText(0, small, 4, text, 16), 1);
    EXPECT_EQ(small[0], u'\0');

    // One buffer missing: both emptied, nothing copied.
    EXPECT_EQ(log.GetText(0, name, 16, nullptr, 0), 1);
    EXPECT_EQ(name[0], u'\0');
    // Buffers without room are never written.
    EXPECT_EQ(log.GetText(0, nullptr, 0, small, 0), 1);
    EXPECT_EQ(small[0], u'\0');
}

TEST_F(BackLogTest, ClearMessagesForgetsStartPositions) {
    IFaceHolder<TextResource> table;
    table.Attach(TextResource::Create());
    log.AddScriptChange(u"A", 1.0f, nullptr);
    log.AddMessage(table.Get(), 0);
    // ClearMessages also resets the recorded position to 0 and forgets A's start.
    log.ClearMessages();
    EXPECT_EQ(log.GetCount(), 0);
    EXPECT_EQ(log.GetRecordedPosition(), 0);
    // A was forgotten, so this start of A is recorded afresh at position 1.
    log.AddMessage(table.Get(), 1);
    log.AddScriptChange(u"A", 1.0f, nullptr);
    log.AddMessage(table.Get(), 2);
    host.backSelect = true;
    log.AddScriptChange(u"A", 1.0f, nullptr);
    EXPECT_EQ(log.GetCount(), 1);
}

TEST_F(BackLogTest, ReplayKeepsPicksStartsTheReplayAndTakesEndClear) {
    log.AddScriptChange(u"s05_010", 1.0f, MakeFlags({{u"EndClear", 1}, {u"SCENE", 10}}).Get());
    log.AddRoutePoint(u"s05_001", u"SP501", MakeFlags({}).Get());
    log.SetSelectRecord(u"s05_003", 0);
    const Bytes image = Written(log);

    BackLog other;
    FakeBackLogHost otherHost(&other);
    other.SetHost(&otherHost);
    // Replay does not check the version, so a route version of 9.0 still replays.
    otherHost.routeVersion = 9.0f;  // no version check in replay
    ASSERT_TRUE(ReplayBytes(other, image));
    // Replay asks the host for one replay to the script and logs no script change.
    EXPECT_EQ(otherHost.CountCalls(u"ReplayToScript:s05_010"), 1u);
    EXPECT_EQ(otherHost.CountCalls(u"LogMainScriptChange"), 0u);
    // EndClear is taken into the game from the snapshot, while SCENE is left at 0 because the
    // snapshot is not restored.
    EXPECT_NE(otherHost.GetGameInt(u"EndClear"), 0);
    EXPECT_EQ(otherHost.GetGameInt(u"SCENE"), 0);  // the snapshot itself is not restored
    EXPECT_TRUE(other.GetRoutePointNames().empty());
    EXPECT_EQ(other.GetSelectRecord(u"s05_003"), 0);

    otherHost.failLoads = true;
    // A failing load also fails the replay.
    EXPECT_FALSE(ReplayBytes(other, image));
}

TEST_F(BackLogTest, WriteStopsAtTheFirstFailedWrite) {
    Fill();
    const size_t full = Written(log).size();
    // Limits of 0, 3, 10 and one byte short of the whole image each cut the write, and every one
    // must fail.
    for (size_t limit : {size_t{0}, size_t{3}, size_t{10}, full - 1}) {
        IFaceHolder<MemoryStream> out(new MemoryStream());
        out->SetWriteLimit(limit);
        EXPECT_FALSE(log.Write(out.Get())) << limit;
    }
}

TEST_F(BackLogTest, NamesTooLongToReadBackAreNotSaved) {
    // A 64-unit name, one more than a read accepts, makes the write fail.
    log.AddRoutePoint(u"p", std::u16string(64, u'x'), MakeFlags({}).Get());
    IFaceHolder<MemoryStream> out(new MemoryStream());
    EXPECT_FALSE(log.Write(out.Get()));
}

TEST_F(BackLogTest, ShowTitleSetsTheWindowSubtitle) {
    // ShowTitle passes its text to the host as the window's subtitle.
    log.ShowTitle(u"1.02");
    EXPECT_EQ(host.subtitle, u"1.02");
}

}  // namespace
