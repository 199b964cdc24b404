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
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/files/PackTable.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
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

// Runs the tool; its exit code, and what it wrote on stderr and stdout when
// asked for.
int RunTool(const std::string& args, std::string* errors = nullptr, std::string* output = nullptr) {
    const std::string stem = (fs::temp_directory_path() / ("ml_packbuilder_" + std::to_string(::getpid()))).string();
    const std::string errorFile = stem + ".stderr", outputFile = stem + ".stdout";
    int rc = std::system((std::string(PACKBUILDER_EXE) + " " + args + " >" + outputFile + " 2>" + errorFile).c_str());
    for (auto [text, file] : {std::pair{errors, errorFile}, std::pair{output, outputFile}}) {
        if (text) {
            const auto bytes = ReadFile(file);
            text->assign(bytes.begin(), bytes.end());
        }
        fs::remove(file);
    }
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A pack of the given entries, each holding its own name's bytes unless given.
struct Entry {
    std::u16string name;
    std::string data;
    uint16_t part = 0;
};

void WritePack(const std::string& path, const std::vector<Entry>& entries) {
    packbuilder::PackWriter w(kKey);
    for (const auto& e : entries) {
        packbuilder::PackInput in;
        in.name = e.name;
        in.data.assign(e.data.begin(), e.data.end());
        in.part = e.part;
        w.Add(std::move(in));
    }
    std::string error;
    ASSERT_TRUE(w.Write(path, &error)) << error;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const auto bytes = ReadFile(it->path());
        files[fs::relative(it->path(), folder).generic_string()].assign(bytes.begin(), bytes.end());
    }
    return files;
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

// Entries whose names lead to one file, or to a file and into a folder of
// that path, are all refused with their names: none is written, so none
// replaces another, and the tool ends with exit code 1. The other entries are
// written.
TEST_F(PackBuilderTest, ExtractRefusesEntriesThatWouldWriteOneFile) {
    const struct {
        std::vector<std::u16string> names;
        std::string says;
    } cases[] = {
        {{u"a/b.txt", u"a//b.txt"}, "a/b.txt and a//b.txt: refused, both would be written to a/b.txt"},
        {{u"Dir//x.txt", u"Dir\\x.txt"}, "Dir//x.txt and Dir\\\\x.txt: refused, both would be written to Dir/x.txt"},
        {{u"./q.txt", u"q.txt"}, "./q.txt and q.txt: refused, both would be written to q.txt"},
        {{u"s/t.txt", u"s//t.txt", u"s/./t.txt"},
         "s/t.txt, s//t.txt and s/./t.txt: refused, all would be written to s/t.txt; none of them is extracted"},
        {{u"f/g.txt", u"f"}, "f and f/g.txt: refused, f would be a file and a folder at once; neither is extracted"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string pack = root + "/Clash" + std::to_string(row) + ".GPK";
        const std::string out = root + "/clash_out" + std::to_string(row++);
        std::vector<Entry> entries = {{u"keep.txt", "kept"}};
        for (size_t i = 0; i < c.names.size(); ++i) entries.push_back({c.names[i], "entry " + std::to_string(i)});
        WritePack(pack, entries);
        std::string errors;
        EXPECT_EQ(RunTool("extract " + pack + " " + out, &errors), 1);
        EXPECT_NE(errors.find("packbuilder: " + c.says), std::string::npos) << errors;
        EXPECT_EQ(FilesBelow(out), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
    }
}

// Names that cannot be written as they stand are refused, each named with
// its control characters escaped; nothing else is written in their place.
TEST_F(PackBuilderTest, ExtractRefusesNamesItCannotWrite) {
    const std::string pack = root + "/Names.GPK";
    WritePack(pack, {{u"q.txt", "right"},
                     {std::u16string(u"q.txt\0x", 7), "wrong"},
                     {u"esc\x1B[2J.txt", "x"},
                     {u"c1\u0085.txt", "x"},
                     {u"half\xD800.txt", "x"},
                     {u"Sub/.", "x"}});
    std::string errors;
    EXPECT_EQ(RunTool("extract " + pack + " " + root + "/names_out", &errors), 1);
    for (const char* says : {"q.txt\\x00x: refused, the name holds a control character",
                             "esc\\x1B[2J.txt: refused, the name holds a control character",
                             "c1\\u0085.txt: refused, the name holds a control character",
                             "half\\uD800.txt: refused, the name holds half of a UTF-16 pair",
                             "Sub/.: refused, the name names no file"})
        EXPECT_NE(errors.find(std::string("packbuilder: ") + says), std::string::npos) << says << "\n" << errors;
    EXPECT_EQ(FilesBelow(root + "/names_out"), (std::map<std::string, std::string>{{"q.txt", "right"}}));
}

// An entry the program never opens is not written over the one it opens, and
// is named with a warning: another entry of the same name (even when the one
// the program opens cannot be read), one holding a backslash, one holding a
// small letter outside a-z.
TEST_F(PackBuilderTest, ExtractWarnsForEntriesTheProgramNeverOpens) {
    const std::string pack = root + "/Never.GPK";
    WritePack(pack, {{u"d", "first"},
                     {u"D", "second"},
                     {u"d", "third"},
                     {u"e", "damaged", 1},
                     {u"E", "readable"},
                     {u"Dir\\y.txt", "backslash"},
                     {u"caf\u00E9.txt", "small"}});
    EditIndex(pack, EditEntries({{u"e", [](auto& e) { e.offset = 0x7FFFFFF0u; }}}));
    std::string errors;
    EXPECT_EQ(RunTool("extract " + pack + " " + root + "/never_out", &errors), 1) << "e cannot be read";
    for (const char* says :
         {"D (entry 2): skipped, the program never opens it: it opens d (entry 1) under this name",
          "d (entry 3): skipped, the program never opens it: it opens d (entry 1) under this name",
          "E (entry 5): skipped, the program never opens it: it opens e (entry 4) under this name",
          "Dir\\\\y.txt: written, but the program reads a backslash in a name as '/'",
          "caf\xC3\xA9.txt: written, but the name holds a small letter outside a-z"})
        EXPECT_NE(errors.find(std::string("packbuilder: warning: ") + says), std::string::npos) << says << "\n"
                                                                                             << errors;
    EXPECT_NE(errors.find("packbuilder: e: cannot be read"), std::string::npos) << errors;
    EXPECT_EQ(FilesBelow(root + "/never_out"),
              (std::map<std::string, std::string>{
                  {"d", "first"}, {"Dir/y.txt", "backslash"}, {"caf\xC3\xA9.txt", "small"}}));
}

// What the program delivers when data names `name` in the pack <folder>/<pack>.GPK
// (its file system opens the pack and looks the name up), or "<none>".
std::string Delivered(const std::string& folder, const std::u16string& pack, const std::u16string& name) {
    PackGroup::SetPackDirectories(Utf8ToWide(folder + "/"), Utf8ToWide(folder + "/"));
    PackGroup::SetIndexKey(kKey.data(), kKey.size());
    SetPackExtension(u".GPK");
    ClosePacks();
    std::string bytes = "<none>";
    if (OpenPatchFile(pack)) {
        IFaceHolder<IFile> f;
        f.Attach(OpenGameFile((pack + u"/" + name).c_str()));
        if (f) {
            bytes.assign(size_t(f->GetSize()), '\0');
            if (f->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) bytes = "<unread>";
        }
    }
    ClosePacks();
    return bytes;
}

// The entries that the program takes for one name are one name to extract
// too: the program reads a backslash as '/' and looks every small letter up
// in upper case (not only a-z). Of them the one the program opens is written,
// under its own spelling, and each other one is named with a warning,
// whichever comes first in the index; every file written holds what the
// program delivers for each of those names.
TEST_F(PackBuilderTest, ExtractTakesOneNameAsTheProgramLooksItUp) {
    const struct {
        std::vector<Entry> entries;
        std::string written;  // the file, holding the bytes of the entry the program opens
        std::string says;
    } cases[] = {
        // The program opens the first of entries it finds under one name.
        {{{u"same.txt", "first"}, {u"SAME.TXT", "second"}},
         "same.txt",
         "SAME.TXT (entry 3): skipped, the program never opens it: it opens same.txt (entry 2) under this name"},
        {{{u"\u00C9.txt", "capital"}, {u"\u00E9.txt", "small"}},
         "\xC3\x89.txt",
         "\xC3\xA9.txt (entry 3): skipped, the program never opens it: it opens \xC3\x89.txt (entry 2) under this name"},
        {{{u"\u00E9.txt", "small"}, {u"\u00C9.txt", "capital"}},
         "\xC3\x89.txt",
         "\xC3\xA9.txt (entry 2): skipped, the program never opens it: it opens \xC3\x89.txt (entry 3) under this name"},
        {{{u"Dir\\y.txt", "backslash"}, {u"DIR/Y.TXT", "slash"}},
         "DIR/Y.TXT",
         "Dir\\\\y.txt (entry 2): skipped, the program never opens it: it opens DIR/Y.TXT (entry 3) under this name"},
        {{{u"Dir/y.txt", "slash"}, {u"dir\\Y.txt", "backslash"}},
         "Dir/y.txt",
         "dir\\\\Y.txt (entry 3): skipped, the program never opens it: it opens Dir/y.txt (entry 2) under this name"},
        // Neither is ever found: the first stands for the name.
        {{{u"caf\u00E9\\1.txt", "first"}, {u"CAF\u00E9/1.TXT", "second"}},
         "caf\xC3\xA9/1.txt",
         "CAF\xC3\xA9/1.TXT (entry 3): skipped, the program never opens it: caf\xC3\xA9\\\\1.txt (entry 2) is "
         "written under this name"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string name = "One" + std::to_string(row), out = root + "/one_out" + std::to_string(row++);
        std::vector<Entry> entries = {{u"keep.txt", "kept"}};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        WritePack(root + "/" + name + ".GPK", entries);
        std::string errors;
        EXPECT_EQ(RunTool("extract " + root + "/" + name + ".GPK " + out, &errors), 0) << errors;
        EXPECT_NE(errors.find("packbuilder: warning: " + c.says), std::string::npos) << errors;
        const auto files = FilesBelow(out);
        EXPECT_EQ(files.size(), 2u);
        ASSERT_EQ(files.count(c.written), 1u) << c.written;
        const std::string opened = files.at(c.written);
        // The program delivers those bytes for every spelling of the name, or,
        // when it finds none of them, the first entry was written.
        for (const Entry& e : c.entries) {
            const std::string delivered = Delivered(root, Utf8ToWide(name), e.name);
            EXPECT_EQ(delivered == "<none>" ? c.entries[0].data : delivered, opened) << WideToUtf8(e.name);
        }
        // Every file written holds what the program delivers for its name.
        for (const auto& [path, bytes] : files) {
            const std::string delivered = Delivered(root, Utf8ToWide(name), Utf8ToWide(path));
            if (delivered != "<none>") {
                EXPECT_EQ(bytes, delivered) << path;
            }
        }
    }
}

// extract never writes through a link it finds in the destination folder: an
// entry whose file or any of whose folders is a symbolic link there, or whose
// file is a hard link, is refused and named, and the tool ends with exit code
// 1. What lies outside the folder keeps its bytes, nothing new is made there,
// and the planted links stay as they were; the other entries are written.
TEST_F(PackBuilderTest, ExtractNeverWritesThroughLinksInTheDestination) {
    const fs::path outside = fs::path(root) / "outside";
    const struct {
        const char* what;
        std::u16string entry;
        std::function<void(const fs::path& out)> plant;
        const char* planted;  // the link, which stays as it is
        std::string says;
    } cases[] = {
        {"a symbolic link as the file", u"link.txt",
         [&](const fs::path& out) { fs::create_symlink(outside / "target.txt", out / "link.txt"); }, "link.txt",
         "link.txt: refused, link.txt in the destination folder is a symbolic link, which is not followed"},
        {"a symbolic link to no file yet", u"new.txt",
         [&](const fs::path& out) { fs::create_symlink(outside / "new.txt", out / "new.txt"); }, "new.txt",
         "new.txt: refused, new.txt in the destination folder is a symbolic link, which is not followed"},
        {"a symbolic link as a folder", u"sub/target.txt",
         [&](const fs::path& out) { fs::create_directory_symlink(outside, out / "sub"); }, "sub",
         "sub/target.txt: refused, sub in the destination folder is a symbolic link, which is not followed"},
        {"a symbolic link as a deeper folder", u"a/b/target.txt",
         [&](const fs::path& out) {
             fs::create_directories(out / "a");
             fs::create_directory_symlink(outside, out / "a" / "b");
         },
         "a/b",
         "a/b/target.txt: refused, a/b in the destination folder is a symbolic link, which is not followed"},
        {"a hard link as the file", u"hard.txt",
         [&](const fs::path& out) { fs::create_hard_link(outside / "target.txt", out / "hard.txt"); }, "hard.txt",
         "hard.txt: refused, hard.txt in the destination folder is a hard link"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "target.txt") << "outside";
        const std::string pack = root + "/Links" + std::to_string(row) + ".GPK";
        const fs::path out = fs::path(root) / ("links_out" + std::to_string(row++));
        WritePack(pack, {{u"keep/keep.txt", "kept"}, {c.entry, "from the pack"}});
        fs::create_directories(out);
        c.plant(out);
        const fs::file_type planted = fs::symlink_status(out / c.planted).type();
        std::string errors;
        EXPECT_EQ(RunTool("extract " + pack + " " + out.string(), &errors), 1);
        EXPECT_NE(errors.find("packbuilder: " + c.says), std::string::npos) << errors;
        EXPECT_EQ(FilesBelow(outside), (std::map<std::string, std::string>{{"target.txt", "outside"}}));
        EXPECT_EQ(FilesBelow(out / "keep"), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
        EXPECT_EQ(fs::symlink_status(out / c.planted).type(), planted);
    }
}

// list writes every control character in a name as an escape, as scriptcheck
// does, so each entry keeps to its line; names in its messages too.
TEST_F(PackBuilderTest, ListEscapesControlCharacters) {
    const std::string pack = root + "/Controls.GPK";
    const std::vector<std::pair<std::u16string, std::string>> names = {
        {u"bell\a.txt", "bell\\x07.txt"},   {u"two\nlines.txt", "two\\nlines.txt"},
        {u"tab\there.txt", "tab\\there.txt"}, {u"back\\slash.txt", "back\\\\slash.txt"},
        {u"csi\u009B31m.txt", "csi\\u009B31m.txt"}, {u"esc\x1B[2J.txt", "esc\\x1B[2J.txt"},
        {u"cut\r.txt", "cut\\r.txt"},
    };
    std::vector<Entry> entries;
    for (const auto& [name, shown] : names) entries.push_back({name, "x"});
    WritePack(pack, entries);
    EditIndex(pack, EditEntries({{u"cut\r.txt", [](auto& e) { e.part = 16; }}}));
    std::string errors, listing;
    EXPECT_EQ(RunTool("list " + pack, &errors, &listing), 1);
    for (const auto& [name, shown] : names) {
        if (name == u"cut\r.txt") continue;
        EXPECT_NE(listing.find("\n" + shown + "\t"), std::string::npos) << shown << "\n" << listing;
    }
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), std::ptrdiff_t(names.size() - 1 + 2)) << listing;
    EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                            [](char c) { return uint8_t(c) < 0x20 && c != '\t' && c != '\n'; }),
              0)
        << listing;
    EXPECT_NE(errors.find("entry cut\\r.txt refused: part number above 15"), std::string::npos) << errors;
}

}  // namespace
