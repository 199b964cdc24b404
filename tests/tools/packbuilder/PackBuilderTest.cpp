// The pack builder round-trips folders through packs: build (raw and DFLT
// entries, prefixes, parts), list and extract with the program's own reader.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "GameEngine/frame/files/FileHeaderRecord.h"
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

// Rewrites the index of a base file written by the pack writer: unpacks it,
// lets `edit` change the unpacked bytes, and stores it again behind the same
// data, as damage or another tool could have left it.
void EditIndex(const std::string& pack, const std::function<void(std::vector<uint8_t>&)>& edit) {
    std::vector<uint8_t> file = ReadFile(pack);
    constexpr size_t kRecord = FileHeaderRecord::kSize;
    ASSERT_GE(file.size(), 2 * kRecord);
    FileHeaderRecord rec;
    ASSERT_TRUE(FileHeaderRecord::TryParse(file.data() + file.size() - 2 * kRecord, &rec));
    ASSERT_EQ(rec.tag, kFourCCPidx);
    const size_t dataEnd = file.size() - 2 * kRecord - rec.value;
    std::vector<uint8_t> index = PACKFILE::UnpackIndexBlob(
        std::vector<uint8_t>(file.begin() + std::ptrdiff_t(dataEnd), file.end() - 2 * kRecord), kKey.data(),
        kKey.size());
    edit(index);
    file.resize(dataEnd);
    file = packbuilder::BaseFileBytes(std::move(file), index, kKey);
    std::ofstream(pack, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// Changes the stored fields of the named entries of an unpacked index.
std::function<void(std::vector<uint8_t>&)> EditEntries(
    std::map<std::u16string, std::function<void(PACKFILE::IndexEntry&)>> edits) {
    return [edits](std::vector<uint8_t>& index) {
        std::vector<PACKFILE::IndexEntry> entries;
        size_t pos = 0;
        PACKFILE::IndexEntry e;
        while (PACKFILE::DecodeIndexEntry(index.data(), index.size(), pos, &e) == PACKFILE::EntryRead::Entry) {
            if (auto it = edits.find(e.name); it != edits.end()) it->second(e);
            entries.push_back(e);
        }
        index = PACKFILE::EncodeIndexEntries(entries);
    };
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

// Runs the tool; its exit code, and what it wrote on stderr when asked for.
int RunTool(const std::string& args, std::string* errors = nullptr) {
    const std::string errorFile = (fs::temp_directory_path() / ("ml_packbuilder_stderr_" +
                                                                std::to_string(::getpid()))).string();
    int rc = std::system((std::string(PACKBUILDER_EXE) + " " + args + " >/dev/null 2>" + errorFile).c_str());
    if (errors) {
        const auto bytes = ReadFile(errorFile);
        errors->assign(bytes.begin(), bytes.end());
    }
    fs::remove(errorFile);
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

// What the program leaves out of an index it reads (entries it refuses, the
// entries after a cut) is named by list and extract, one line each, and both
// end with exit code 1; everything else is still listed and extracted.
TEST_F(PackBuilderTest, ListAndExtractNameWhatTheIndexLeftOut) {
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        std::vector<std::string> says;
        std::vector<std::string> lost;  // entries neither listed nor extracted
    } cases[] = {
        {"refused entries",
         EditEntries({{u"Voice/v002.ogg", [](auto& e) { e.part = 16; }},
                      {u"Ini/FILMEngine.ini", [](auto& e) { e.offset = 0x7FFFFFF0u; }}}),
         {"entry Voice/v002.ogg refused: part number above 15",
          "entry Ini/FILMEngine.ini refused: its data lies beyond the data of the base file"},
         {"Voice/v002.ogg", "Ini/FILMEngine.ini"}},
        {"an index cut inside its last entry",
         [](std::vector<uint8_t>& index) { index.resize(index.size() - 2 - 5); },
         {"the index ends inside an entry; the 5 entries before it are kept"},
         {"Voice/v002.ogg"}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pack = root + "/Left" + std::to_string(row++) + ".GPK";
        packbuilder::BuildOptions o;
        o.partRules = {{"Movie/*", 2}};
        std::string error;
        ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, o, kKey, &error)) << error;
        EditIndex(pack, c.edit);
        auto lost = [&](const std::string& name) { return std::count(c.lost.begin(), c.lost.end(), name) > 0; };

        std::ostringstream listing;
        EXPECT_FALSE(packbuilder::ListPack(pack, kKey, listing, &error));
        for (const auto& line : c.says) EXPECT_NE(error.find(pack + ": " + line), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n') + 1, std::ptrdiff_t(c.says.size())) << error;
        for (const auto& [name, data] : files)
            EXPECT_EQ(listing.str().find(name + "\t") != std::string::npos, !lost(name)) << name;

        const std::string out = root + "/left_out" + std::to_string(row);
        EXPECT_FALSE(packbuilder::ExtractPack(pack, out, kKey, &error));
        for (const auto& line : c.says) EXPECT_NE(error.find(pack + ": " + line), std::string::npos) << error;
        for (const auto& [name, data] : files) {
            if (lost(name))
                EXPECT_FALSE(fs::exists(fs::path(out) / name)) << name;
            else
                EXPECT_EQ(ReadFile(fs::path(out) / name), data) << name;
        }

        // The command line: each on stderr, exit code 1.
        std::string errors;
        EXPECT_EQ(RunTool("list " + pack, &errors), 1);
        for (const auto& line : c.says)
            EXPECT_NE(errors.find("packbuilder: " + pack + ": " + line), std::string::npos) << errors;
        EXPECT_EQ(RunTool("extract " + pack + " " + out + "_cli", &errors), 1);
        for (const auto& line : c.says)
            EXPECT_NE(errors.find("packbuilder: " + pack + ": " + line), std::string::npos) << errors;
    }
}

// A "DFLT" entry that the program reads raw (its data is no zlib stream that
// ends at its unpacked size, or that size is 0) is extracted as the program
// reads it, as stored, with a warning; the extraction succeeds.
TEST_F(PackBuilderTest, ExtractWritesDeflateEntriesTheProgramReadsRawAsStored) {
    const std::string pack = root + "/Raw.GPK";
    std::string error;
    ASSERT_TRUE(packbuilder::BuildPackFromFolder(root + "/in", pack, {}, kKey, &error)) << error;
    std::vector<PACKFILE::PackFileIndex> entries;
    ASSERT_TRUE(packbuilder::ReadPackEntries(pack, kKey, &entries, &error)) << error;
    uint32_t iniStored = 0;
    for (const auto& e : entries)
        if (e.GetStoredName() == u"Ini/FILMEngine.ini") iniStored = e.GetStoredSize();
    ASSERT_GT(iniStored, 0u);
    ASSERT_LT(iniStored, files["Ini/FILMEngine.ini"].size()) << "stored compressed";

    EditIndex(pack, EditEntries({
                        // Raw data marked compressed: no zlib stream at all.
                        {u"Voice/v001.ogg", [](auto& e) { e.compression = kFourCCDflt; }},
                        // Empty, marked compressed with nothing to unpack.
                        {u"Event/empty.png", [](auto& e) { e.compression = kFourCCDflt; }},
                        // A good stream that ends short of its announced size.
                        {u"Ini/FILMEngine.ini", [](auto& e) { e.unpackedSize += 1; }},
                    }));
    const struct {
        std::string name;
        std::string says;
        size_t size;
    } raw[] = {
        {"Voice/v001.ogg", "its data does not inflate to 70000 bytes; written as stored (70000 bytes)", 70000},
        {"Event/empty.png", "its unpacked size is 0; written as stored (0 bytes)", 0},
        {"Ini/FILMEngine.ini",
         "its data does not inflate to 5001 bytes; written as stored (" + std::to_string(iniStored) + " bytes)",
         iniStored},
    };
    std::vector<std::string> notes;
    ASSERT_TRUE(packbuilder::ExtractPack(pack, root + "/raw_out", kKey, &error, &notes)) << error;
    EXPECT_EQ(notes.size(), std::size(raw));
    for (const auto& r : raw) {
        SCOPED_TRACE(r.name);
        const std::string note = r.name + ": stored as DFLT, but " + r.says + ", as the program reads it";
        EXPECT_EQ(std::count(notes.begin(), notes.end(), note), 1);
        EXPECT_EQ(ReadFile(fs::path(root) / "raw_out" / r.name).size(), r.size);
    }
    EXPECT_EQ(ReadFile(fs::path(root) / "raw_out" / "Voice/v001.ogg"), files["Voice/v001.ogg"]);
    EXPECT_EQ(ReadFile(fs::path(root) / "raw_out" / "Script/01/a001.tcs"), files["Script/01/a001.tcs"]);

    std::string errors;
    EXPECT_EQ(RunTool("extract " + pack + " " + root + "/raw_cli", &errors), 0);
    for (const auto& r : raw)
        EXPECT_NE(errors.find("packbuilder: warning: " + r.name + ": stored as DFLT"), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(fs::path(root) / "raw_cli" / "Voice/v001.ogg"), files["Voice/v001.ogg"]);
}

}  // namespace
