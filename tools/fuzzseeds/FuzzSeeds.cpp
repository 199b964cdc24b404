#include "tools/fuzzseeds/FuzzSeeds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/film/savedata/SlotCaption.h"
#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/registry/RegistryStore.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tools/fuzzseeds/PackPartsRecipe.h"
#include "tools/moviewriter/MovieWriter.h"
#include "tools/samplegame/Canvas.h"
#include "tools/samplegame/ClickMaps.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/StoryData.h"

namespace fuzzseeds {

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Seeds stay small: the fuzzer's inputs grow up to the largest seed.
constexpr size_t kMaxSeedBytes = 64 * 1024;
constexpr size_t kMaxTextUnits = 1024;

class Sample {
public:
    explicit Sample(const samplegame::GameFiles& files) : m_files(files) {}

    const Bytes& Get(const std::string& pack, const std::string& path) const {
        static const Bytes kNone;
        const Bytes* b = m_files.Find(pack, path);
        return b ? *b : kNone;
    }
    // The smallest files whose path ends with suffix, at most count of them.
    std::vector<std::pair<std::string, const Bytes*>> Smallest(const std::string& suffix, size_t count) const {
        std::vector<std::pair<std::string, const Bytes*>> found;
        for (const auto& [pack, files] : m_files.Packs())
            for (const auto& [path, bytes] : files)
                if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                    bytes.size() <= kMaxSeedBytes && !bytes.empty())
                    found.emplace_back(pack + "_" + path, &bytes);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.second->size() != b.second->size() ? a.second->size() < b.second->size() : a.first < b.first;
        });
        if (found.size() > count) found.resize(count);
        for (auto& f : found) std::replace(f.first.begin(), f.first.end(), '/', '_');
        return found;
    }

private:
    const samplegame::GameFiles& m_files;
};

Bytes Prefixed(std::initializer_list<uint8_t> prefix, const Bytes& bytes) {
    Bytes out(prefix);
    out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min(bytes.size(), kMaxSeedBytes)));
    return out;
}

// 8-bit text of the game (system code page) as UTF-16 little-endian bytes.
Bytes Utf16(const Bytes& text) {
    std::u16string wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (wide.size() > kMaxTextUnits) wide.resize(kMaxTextUnits);
    Bytes out;
    for (char16_t c : wide) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A play of the sample game as the engine keeps it, written as a slot file by
// the back log and, with the slot's caption, as the program saves it.
void SlotFiles(SeedSet* seeds) {
    IFaceHolder<FILM::FlagsHash> flags;
    flags.Attach(FILM::FlagsHash::Create());
    auto set = [&](const char16_t* name, int value) {
        FILM::FlagBase* f = flags->Get(name);
        f->SetInt(value);
        f->Release();
    };
    set(u"ROUTE", 1);
    set(u"SCENE", 2);
    FILM::BackLog log;
    const std::u16string first = Utf8ToWide(samplegame::FirstScript());
    log.AddRoutePoint(first, u"SP101", flags.Get());
    set(u"SCENE", 3);
    log.AddRoutePoint(first, u"SP102", flags.Get());
    log.SetSelectRecord(first, 1);
    log.AddScriptChange(first, 1.0f, flags.Get());
    IFaceHolder<FILM::MemoryStream> image(new FILM::MemoryStream());
    if (!log.Write(image.Get())) return;
    Bytes bare = image->Bytes();
    Bytes captioned = bare;
    FILM::SlotCaption caption{u"12/24/2026(Thu.)20:1501", u"a comment"};
    caption.AppendTo(captioned);

    // The system flags with that slot's caption, as the flag file holds them.
    IFaceHolder<FILM::FlagsHash> system;
    system.Attach(FILM::FlagsHash::Create());
    FILM::FlagBase* f = system->Get(u"SAVE00");
    f->SetString(caption.caption);
    f->Release();
    f = system->Get(u"SAVE00_Sub");
    f->SetString(caption.comment);
    f->Release();
    f = system->Get(u"EndClear");
    f->SetBool(1);
    f->Release();
    IFaceHolder<FILM::MemoryStream> flagImage(new FILM::MemoryStream());
    if (!system->Save(flagImage.Get())) return;

    (*seeds)["fuzz_slotfile"]["slot-bare.dat"] = bare;
    (*seeds)["fuzz_slotfile"]["slot-captioned.dat"] = captioned;
    (*seeds)["fuzz_archive"]["slot.dat"] = captioned;
    (*seeds)["fuzz_archive"]["flags.dat"] = flagImage->Bytes();
    (*seeds)["fuzz_flagimage"]["flags.dat"] = flagImage->Bytes();

    // The caption block: a whole slot file, and the block's strings alone.
    (*seeds)["fuzz_slot_caption"]["slot-captioned.dat"] = Prefixed({0}, captioned);
    (*seeds)["fuzz_slot_caption"]["strings.dat"] =
        Prefixed({1}, Bytes(captioned.begin() + long(bare.size()), captioned.end() - 8));

    // The flag file and its previous generation: both good, and a flag file
    // cut short beside a good previous one and a stale temporary file.
    const Bytes& good = flagImage->Bytes();
    auto generations = [&](uint8_t present, const Bytes& flagFile, const Bytes& previous) {
        Bytes out;
        out.reserve(3 + flagFile.size() + previous.size());
        out.push_back(present);
        out.push_back(uint8_t(flagFile.size()));
        out.push_back(uint8_t(flagFile.size() >> 8));
        out.insert(out.end(), flagFile.begin(), flagFile.end());
        out.insert(out.end(), previous.begin(), previous.end());
        return out;
    };
    (*seeds)["fuzz_flag_generations"]["both-good.dat"] = generations(3, good, good);
    (*seeds)["fuzz_flag_generations"]["damaged.dat"] =
        generations(7, Bytes(good.begin(), good.begin() + long(good.size() / 2)), good);
}

// A small picture as a BMP file (24 bits, bottom-up rows padded to 4 bytes).
Bytes Bmp(int width, int height, int bits) {
    const int rowBytes = ((width * bits / 8) + 3) & ~3;
    const uint32_t pixels = uint32_t(rowBytes * height), size = 54 + pixels;
    Bytes b(size, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(34, pixels, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bits / 8; ++c) b[54 + size_t(y * rowBytes + x * bits / 8 + c)] = uint8_t(x * 16 + y * 4 + c * 64);
    return b;
}

// The glyph codes of one character of the font file, as the font target
// takes them: the character, a shift, then the codes.
Bytes Glyph(const Bytes& font, char16_t ch) {
    const size_t entry = size_t(ch) * 4;
    if (font.size() < entry + 4) return {};
    const uint32_t offset =
        uint32_t(font[entry]) | uint32_t(font[entry + 1]) << 8 | uint32_t(font[entry + 2]) << 16 | uint32_t(font[entry + 3]) << 24;
    if (offset == 0 || offset >= font.size()) return {};
    Bytes out = {uint8_t(ch), uint8_t(ch >> 8), 3};
    for (size_t i = offset; i < font.size() && out.size() < 4096; ++i) {
        const uint8_t c = font[i];
        out.push_back(c);
        if (c == 0) break;
        if (c >= 128 && i + 1 < font.size()) out.push_back(font[++i]);
    }
    return out;
}

// The settings screen's input: stored levels and flags, the port entries of
// the motion device, the display, then a few ticks of input.
Bytes MenuSettings() {
    Bytes b;
    auto entry = [&](int value) {
        b.push_back(1);
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    for (int level : {5, 5, 5}) entry(level);
    for (int flag : {1, 1, 0, 0, 1, 0}) entry(flag);
    for (int port = 0; port < 9; ++port) {
        const std::string path = "/dev/ttyUSB" + std::to_string(port);
        b.push_back(uint8_t(path.size()));
        for (char c : path) {
            b.push_back(uint8_t(c));
            b.push_back(0);
        }
    }
    for (uint8_t v : {0, 0, 0, 2}) b.push_back(v);
    for (int tick = 0; tick < 16; ++tick)
        for (uint8_t v : {uint8_t(tick * 17), uint8_t(40 + tick * 9), uint8_t(200 - tick * 7)}) b.push_back(v);
    return b;
}

bool MakeAllSeeds(SeedSet* seeds, std::string* error);

}  // namespace

bool MakeSeeds(SeedSet* seeds, std::string* error) {
    // The engine's writers trace what they record; the seeds need none of it.
    const DebugSink previousSink = SetDebugSink([](std::u16string_view) {});
    const bool made = MakeAllSeeds(seeds, error);
    SetDebugSink(previousSink);
    return made;
}

namespace {

bool MakeAllSeeds(SeedSet* seeds, std::string* error) {
    samplegame::Options options;
    samplegame::GameFiles files;
    if (!samplegame::BuildSampleGame(options, &files, error)) return false;
    Sample game(files);
    SeedSet& s = *seeds;

    // Settings texts.
    const Bytes& engineIni = game.Get("Ini", "FILMEngine.ini");
    s["fuzz_engine_settings"]["FILMEngine.ini"] = engineIni;
    s["fuzz_start_settings"]["StartScript.ini"] = game.Get("Ini", "StartScript.ini");
    s["fuzz_start_settings"]["EndList.ini"] = game.Get("Ini", "EndList.ini");
    s["fuzz_route_settings"]["FeelingScript.ini"] = game.Get("Ini", "FeelingScript.ini");
    s["fuzz_route_settings"]["StanderdScript.ini"] = game.Get("Ini", "StanderdScript.ini");
    s["fuzz_graphics_settings"]["DX9Graphic.ini"] = game.Get("Ini", "DX9Graphic.ini");
    s["fuzz_sound_settings"]["DX8Sound.ini"] = game.Get("Ini", "DX8Sound.ini");
    s["fuzz_install_info"]["DebugInfo.ini"] = game.Get("Ini", "DebugInfo.ini");
    for (const char* ini : {"FILMEngine.ini", "DX8Sound.ini", "EndList.ini"}) {
        s["fuzz_utf_text"][ini] = game.Get("Ini", ini);
        s["fuzz_loose_file"][ini] = game.Get("Ini", ini);
    }

    // Scripts and their text.
    for (const auto& [name, bytes] : game.Smallest(".tcs", 3)) {
        s["fuzz_script"][name] = *bytes;
        s["fuzz_script_check"][name] = *bytes;
        s["fuzz_layer"][name] = Prefixed({0, 0, 0, 0}, *bytes);
        s["fuzz_layer"]["english-" + name] = Prefixed({2, 0, 0, 0}, *bytes);
        s["fuzz_utf_text"][name] = *bytes;
        const Bytes wide = Utf16(*bytes);
        s["fuzz_messagetext"][name] = wide;
        s["fuzz_comment_text"][name] = wide;
        s["fuzz_subtitle_text"][name] = Prefixed({1}, wide);
        s["fuzz_menu_backlog_text"][name] = Prefixed({1}, wide);
    }

    // Pictures, click maps, sounds, movies and the font.
    for (const auto& [name, bytes] : game.Smallest(".png", 3)) {
        s["fuzz_png_reader"][name] = *bytes;
        s["fuzz_mouth_frames"][name] = Prefixed({8, 8, 16, 16}, *bytes);
    }
    s["fuzz_bmp_reader"]["small24.bmp"] = Bmp(5, 3, 24);
    s["fuzz_bmp_reader"]["small32.bmp"] = Bmp(4, 4, 32);
    // The game's click maps hold a byte per screen pixel; the same builder makes
    // small ones with a few items.
    const std::vector<samplegame::ClickArea> areas = {{10, 10, 60, 30, 0}, {100, 10, 60, 30, 1}, {40, 60, 120, 20, 20}};
    s["fuzz_click_map"]["menu-200x150.cmap"] = samplegame::BuildClickMap({"", 200, 150, 0.25f, 75.0f}, areas);
    s["fuzz_click_map"]["menu-wide-200x113.cmap"] = samplegame::BuildClickMap({"_Wide", 200, 113, 0.25f, 0.0f}, areas);
    for (const auto& [name, bytes] : game.Smallest(".ogg", 2)) {
        s["fuzz_ogg_decoders"][name] = Prefixed({0}, *bytes);
        s["fuzz_stream_file"][name] = Prefixed({3, 128}, *bytes);
    }
    s["fuzz_stream_file"]["FILMEngine.ini"] = Prefixed({0, 40}, engineIni);
    // The game's movies are too large to seed with; the same encoder makes a
    // small one.
    moviewriter::MovieRecipe movie;
    movie.width = 32;
    movie.height = 24;
    movie.frames = 6;
    const Bytes small = moviewriter::EncodeWmv(
        movie,
        [](int i, const moviewriter::FramePlanes& planes) {
            samplegame::Canvas c(32, 24, 0xFF203040u);
            c.FillRect(i * 4, 4, 8, 8, 0xFFE0C080u);
            moviewriter::PaintRgb(c.Pixels().data(), c.Width(), planes);
        },
        error);
    if (small.empty()) return false;
    s["fuzz_movie_reader"]["small.wmv"] = Prefixed({2}, small);
    const Bytes& font = game.Get("System", "Font.dat");
    for (char16_t ch : {u'A', u'g', u'\u3042'}) {
        Bytes glyph = Glyph(font, ch);
        if (!glyph.empty()) s["fuzz_font"]["glyph-" + std::to_string(int(ch))] = glyph;
    }

    // Packs from the pack builder: the settings pack whole, and the part files
    // and patch packs of the pack-part recipe.
    const fs::path temp = fs::temp_directory_path() / ("fuzzseeds-" + std::to_string(::getpid()));
    fs::create_directories(temp);
    samplegame::GameFiles ini;
    for (const auto& [path, bytes] : files.Packs().at("Ini")) ini.Add("Ini", path, bytes);
    const bool packed = ini.WritePacks(temp.string(), error) && WritePackParts(temp.string() + "/", error);
    auto read = [&](const std::string& name) {
        std::ifstream in(temp / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    if (packed) {
        s["fuzz_pack_index"]["Ini.GPK"] = Prefixed({2}, read("Ini.GPK"));
        s["fuzz_pack_listing"]["Ini.GPK"] = Prefixed({1}, read("Ini.GPK"));
        const auto& parts = PackPartFiles();
        for (size_t i = 0; i < parts.size(); ++i)
            s["fuzz_pack_parts"][parts[i]] = Prefixed({uint8_t(i)}, read(parts[i]));
    }
    fs::remove_all(temp);
    if (!packed) return false;

    // Saved data: slot files and the flag file, the user settings, the registry.
    SlotFiles(seeds);
    Config& config = Config::Instance();
    config.SetText(u"");
    config.SetInt(u"VoiceVolume", 5);
    config.SetInt(u"BgmVolume", 4);
    config.SetBool(u"UseSOM", 0);
    config.SetFloat(u"MasterVolume", -1.0f);
    config.SetString(u"SomConPort1", u"/dev/ttyUSB0");
    s["fuzz_config_load"]["Config.DAT"] = Text(Config::EncodeFile(config.GetText()));
    // A hand-made plain file: values that no quote closes, a decimal comma, a Ctrl-Z at the end.
    s["fuzz_config_load"]["hand-made.txt"] =
        Text("< Config.dat >\r\n[Volume]=\"7 [Name]=\"kept\"\r\n[Speed]=\"1,5\r[AutoMode]=\"1\x1A");
    s["fuzz_registry_values"]["values"] =
        Text(SerializeRegistryValues({{kRegValueText, "Version", "1.00"}, {kRegValueText, "Script", "1.0"},
                                      {kRegValueNumber, "Flags", std::string("\x01\x00\x00\x00", 4)}}));
    s["fuzz_menu_settings"]["settings"] = MenuSettings();
    // The input script that scripts/play.sh runs.
    s["fuzz_input_script"]["play-input.txt"] =
        Text("wait 6000\nmove 170 447\nwait 500\nmove 171 447\nwait 500\nclick left 171 447\nwait 5000\nquit\n");

    for (auto it = s.begin(); it != s.end(); ++it)
        for (auto f = it->second.begin(); f != it->second.end();)
            f = f->second.empty() ? it->second.erase(f) : std::next(f);
    return true;
}

}  // namespace

bool WriteSeeds(const SeedSet& seeds, const std::string& folder, std::string* error) {
    for (const auto& [target, list] : seeds) {
        const fs::path dir = fs::path(folder) / target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        for (const auto& [name, bytes] : list) {
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                *error = "cannot write " + (dir / name).string();
                return false;
            }
        }
    }
    return true;
}

}  // namespace fuzzseeds
