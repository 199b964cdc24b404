// The pack builder round-trips folders through packs: build (raw and DFLT
// entries, prefixes, parts), list and extract with the program's own reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GameEngine/frame/files/FourCC.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/FolderPack.h"
#include "tools/packbuilder/PackListing.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;
using packbuilder::Storage;

namespace {

const std::vector<uint8_t> kKey(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

std::vector<uint8_t> Text(size_t n) {
    std::vector<uint8_t> v;
    const std::string line = "[PrintText]=\"The lights of the harbour\"\r\n";
    while (v.size() < n) v.insert(v.end(), line.begin(), line.end());
    v.resize(n);
    return v;
}

std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class PackBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ml_packbuilder_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // A folder of mixed entries: text that compresses, noise that does not,
        // an empty file, a file shorter than the prefix, nested folders.
        files["Ini/FILMEngine.ini"] = Text(5000);
        files["Script/01/a001.tcs"] = Text(40000);
        files["Voice/v001.ogg"] = Noise(70000, 1);
        files["Voice/v002.ogg"] = Noise(3, 2);
        files["Event/empty.png"] = {};
        files["Movie/op.wmv"] = Noise(300000, 3);
        for (const auto& [name, data] : files) {
            fs::path p = fs::path(root) / "in" / name;
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                     std::streamsize(data.size()));
        }
    }
    void TearDown() override { fs::remove_all(root); }

    // Extracts the pack and compares every byte with the source folder.
    void ExpectRoundTrip(const std::string& pack) {
        std::string error;
        std::string out = root + "/out_" + fs::path(pack).filename().string();
        ASSERT_TRUE(packbuilder::ExtractPack(pack, out, kKey, &error)) << error;
        for (const auto& [name, data] : files) EXPECT_EQ(ReadFile(fs::path(out) / name), data) << name;
    }

    std::string root;
    std::map<std::string, std::vector<uint8_t>> files;
};

TEST_F(PackBuilderTest, MixedEntriesWithPrefixesAndPartsRoundTrip) {
    for (uint8_t prefix : {uint8_t(0), uint8_t(7)}) {
        packbuilder::BuildOptions o;
        o.defaultStorage = Storage::Auto;
        o.storageRules = {{"*.ogg", Storage::Raw}, {"Script/*", Storage::Deflate}, {"movie/*", Storage::Deflate}};
        o.prefixLength = prefix;
        o.partRules = {{"Voice/*", 1}, {"Movie/*", 10}};
        std::string pack = root + "/Data" + std::to_string(prefix) + ".GPK";
        std::string error;
        ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, o, kKey, &error)) << error;
        EXPECT_TRUE(fs::exists(pack + "1"));
        EXPECT_TRUE(fs::exists(pack + "A"));
        EXPECT_FALSE(fs::exists(pack + "2"));

        std::vector<PACKFILE::PackFileIndex> entries;
        ASSERT_TRUE(packbuilder::ReadPackEntries(pack, kKey, &entries, &error)) << error;
        ASSERT_EQ(entries.size(), files.size());
        std::map<std::string, const PACKFILE::PackFileIndex*> byName;
        for (const auto& e : entries) byName[std::string(e.GetStoredName().begin(), e.GetStoredName().end())] = &e;
        EXPECT_EQ(byName["Voice/v001.ogg"]->GetPart(), 1);
        EXPECT_EQ(byName["Movie/op.wmv"]->GetPart(), 10);
        EXPECT_EQ(byName["Ini/FILMEngine.ini"]->GetPart(), 0);
        EXPECT_EQ(byName["Voice/v001.ogg"]->GetCompression(), kFourCCNone);
        EXPECT_EQ(byName["Script/01/a001.tcs"]->GetCompression(), kFourCCDflt);
        EXPECT_EQ(byName["Ini/FILMEngine.ini"]->GetCompression(), kFourCCDflt);  // auto: it compresses
        EXPECT_EQ(byName["Movie/op.wmv"]->GetCompression(), kFourCCDflt);        // forced, though it grows
        EXPECT_EQ(byName["Voice/v001.ogg"]->GetPrefixLength(), prefix);
        EXPECT_EQ(byName["Voice/v002.ogg"]->GetPrefixLength(), std::min<uint32_t>(prefix, 3));

        std::ostringstream listing;
        ASSERT_TRUE(packbuilder::ListPack(pack, kKey, listing, &error)) << error;
        for (const auto& [name, data] : files) EXPECT_NE(listing.str().find(name + "\t"), std::string::npos) << name;
        ExpectRoundTrip(pack);
    }
}

TEST_F(PackBuilderTest, PartSizeSpreadsEntriesOverParts) {
    packbuilder::BuildOptions o;
    o.defaultStorage = Storage::Raw;
    o.partSize = 100000;
    std::string pack = root + "/Spread.GPK";
    std::string error;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, o, kKey, &error)) << error;
    EXPECT_TRUE(fs::exists(pack + "1"));
    EXPECT_TRUE(fs::exists(pack + "2"));
    ExpectRoundTrip(pack);
}

TEST_F(PackBuilderTest, PacksOfAnotherKeyOrNotPacksAreRefusedAndBadNamesNotExtracted) {
    packbuilder::BuildOptions o;
    std::string pack = root + "/Keyed.GPK";
    std::string error;
    std::vector<uint8_t> other(16, 0x5A);
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, o, other, &error)) << error;
    std::ostringstream listing;
    EXPECT_FALSE(packbuilder::ListPack(pack, kKey, listing, &error));
    EXPECT_FALSE(packbuilder::ListPack(root + "/in/Voice/v001.ogg", kKey, listing, &error));

    // A pack whose entry would climb out of the extraction folder.
    packbuilder::PackWriter w(kKey);
    packbuilder::PackInput in;
    in.name = u"../escape.txt";
    in.data = {'x'};
    w.Add(in);
    ASSERT_TRUE(w.Write(root + "/Evil.GPK", &error)) << error;
    EXPECT_FALSE(packbuilder::ExtractPack(root + "/Evil.GPK", root + "/evil_out", kKey, &error));
    EXPECT_FALSE(fs::exists(root + "/escape.txt"));
}

// Names the program could never open are refused with the reason, and no pack
// is written.
TEST_F(PackBuilderTest, BuildRefusesNamesTheProgramCannotOpen) {
    const struct {
        std::vector<std::string> names;
        const char* says;
    } cases[] = {
        {{"Ini/caf\xC3\xA9.ini"}, "small letter outside a-z"},     // é
        {{"Ini/\xD0\xB4\xD0\xB0.ini"}, "small letter outside a-z"},  // Cyrillic
        {{"Ini/Config.ini", "Ini/CONFIG.ini"}, "differ only in letter case"},
        {{"Voice/a.ogg", "voice/A.OGG"}, "differ only in letter case"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row);
        const std::string folder = root + "/names" + std::to_string(row++);
        for (const auto& name : c.names) {
            fs::create_directories((fs::path(folder) / name).parent_path());
            std::ofstream(fs::path(folder) / name) << "x";
        }
        const std::string pack = folder + ".GPK";
        std::string error;
        EXPECT_FALSE(packbuilder::BuildPackFromFolder(folder, pack, {}, kKey, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.names.back()), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(pack));
    }
    // Upper-case letters outside a-z are stored as they are and found.
    const std::string ok = root + "/upper";
    fs::create_directories(ok);
    std::ofstream(fs::path(ok) / "CAF\xC3\x89.ini") << "x";
    std::string error;
    EXPECT_TRUE(packbuilder::BuildPackFromFolder(ok, ok + ".GPK", {}, kKey, &error)) << error;
}

// The program streams pictures, music and movies and cannot stream a
// compressed entry: --auto keeps them raw however well they compress, and an
// explicit request to compress one is followed with a warning.
TEST_F(PackBuilderTest, AutoKeepsStreamedKindsRaw) {
    const std::string folder = root + "/streamed";
    const std::vector<std::string> streamed = {"Event/a.png", "Event/b.BMP", "Bgm/c.ogg", "Movie/d.wmv"};
    for (const auto& name : streamed) {
        fs::create_directories((fs::path(folder) / name).parent_path());
        auto text = Text(20000);
        std::ofstream(fs::path(folder) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
    }
    std::ofstream(fs::path(folder) / "settings.ini") << std::string(5000, 's');
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(folder, root + "/Auto.GPK", {}, kKey, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    std::vector<PACKFILE::PackFileIndex> entries;
    ASSERT_TRUE(packbuilder::ReadPackEntries(root + "/Auto.GPK", kKey, &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& e : entries) {
        const bool isStreamed = e.GetStoredName() != u"settings.ini";
        EXPECT_EQ(e.GetCompression(), isStreamed ? kFourCCNone : kFourCCDflt);
    }

    packbuilder::BuildOptions o;
    o.storageRules = {{"Bgm/*", Storage::Deflate}};
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(folder, root + "/Asked.GPK", o, kKey, &error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Bgm/c.ogg"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("cannot open it compressed"), std::string::npos) << warnings[0];
}

// Of names that differ only in letter case the program opens the first whose
// part file is there; extract writes that one and skips the rest.
TEST_F(PackBuilderTest, ExtractWritesTheEntryTheProgramOpens) {
    packbuilder::PackWriter w(kKey);
    const std::pair<const char16_t*, const char*> inputs[] = {{u"d", "first"}, {u"D", "second"}, {u"d", "third"}};
    for (const auto& [name, text] : inputs) {
        packbuilder::PackInput in;
        in.name = name;
        in.data.assign(text, text + std::strlen(text));
        w.Add(in);
    }
    std::string error;
    ASSERT_TRUE(w.Write(root + "/Dup.GPK", &error)) << error;
    std::vector<std::string> notes;
    ASSERT_TRUE(packbuilder::ExtractPack(root + "/Dup.GPK", root + "/dup_out", kKey, &error, &notes)) << error;
    const auto first = ReadFile(fs::path(root) / "dup_out" / "d");
    EXPECT_EQ(std::string(first.begin(), first.end()), "first");
    EXPECT_FALSE(fs::exists(fs::path(root) / "dup_out" / "D"));
    EXPECT_EQ(notes.size(), 2u);
}

// A missing part file costs only its entries: the rest is extracted and every
// entry that could not be is reported.
TEST_F(PackBuilderTest, ExtractGoesOnPastAMissingPartFile) {
    packbuilder::BuildOptions o;
    o.partRules = {{"Voice/*", 1}};
    const std::string pack = root + "/Parts.GPK";
    std::string error;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, o, kKey, &error)) << error;
    fs::remove(pack + "1");
    EXPECT_FALSE(packbuilder::ExtractPack(pack, root + "/parts_out", kKey, &error));
    EXPECT_NE(error.find("Voice/v001.ogg: its part file is missing"), std::string::npos) << error;
    EXPECT_NE(error.find("Voice/v002.ogg: its part file is missing"), std::string::npos) << error;
    for (const auto& [name, data] : files) {
        if (name.rfind("Voice/", 0) == 0) {
            EXPECT_FALSE(fs::exists(fs::path(root) / "parts_out" / name)) << name;
        } else {
            EXPECT_EQ(ReadFile(fs::path(root) / "parts_out" / name), data) << name;
        }
    }
}

int RunTool(const std::string& args) {
    int rc = std::system((std::string(PACKBUILDER_EXE) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(PackBuilderTest, CommandLineBuildsPatchesListsAndExtracts) {
    std::string in = root + "/in";
    EXPECT_EQ(RunTool("build " + in + " " + root + "/Cli.GPK --deflate --raw-files '*.ogg' --prefix 7 --part 'Voice/*=1' "
                  "--part 'Movie/*=A'"),
              0);
    EXPECT_TRUE(fs::exists(root + "/Cli.GPKA"));
    EXPECT_EQ(RunTool("patch " + in + " " + root + "/Cli.GPK 3"), 0);
    EXPECT_TRUE(fs::exists(root + "/Cli.GPK.003"));
    EXPECT_EQ(RunTool("list " + root + "/Cli.GPK"), 0);
    EXPECT_EQ(RunTool("extract " + root + "/Cli.GPK " + root + "/cli_out"), 0);
    for (const auto& [name, data] : files) EXPECT_EQ(ReadFile(fs::path(root) / "cli_out" / name), data) << name;
    // Bad requests fail with a message, not a pack.
    EXPECT_EQ(RunTool("build " + in + " " + root + "/Bad.GPK --prefix 256"), 1);
    EXPECT_EQ(RunTool("build " + in + " " + root + "/Bad.GPK --part 'x=G'"), 1);
    EXPECT_EQ(RunTool("patch " + in + " " + root + "/Cli.GPK 10"), 1);
    EXPECT_EQ(RunTool("list " + root + "/missing.GPK"), 1);
    EXPECT_EQ(RunTool("frobnicate"), 2);
    EXPECT_FALSE(fs::exists(root + "/Bad.GPK"));
}

}  // namespace
