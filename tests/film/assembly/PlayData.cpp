/*
 * Builds the files a short test play needs and writes them as packs under the game folder's Packs
 * directory. WritePlayData collects every file in a map keyed by pack name and then by path: two
 * settings files for Ini, a generated block font and two generated PNG pictures for System, and
 * the caller's scripts for Script. WritePack then writes each pack, either as a new base pack or,
 * where the base pack already exists, as its patch.
 */
#include "tests/film/assembly/PlayData.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "GameEngine/film/font/FontDataWriter.h"
#include "GameEngine/frame/files/PackTable.h"
#include "platform/gfx/PresentTarget.h"
#include "tools/packbuilder/PackWriter.h"

namespace playdata {
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
// Files by pack name, then by path inside the pack.
using Packs = std::map<std::string, std::map<std::string, Bytes>>;

// The string's chars become bytes one for one, with no change of encoding.
Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives minutes, seconds and frames from a count of seconds: Timecode(75, 2) gives "01:15:02".
std::string Timecode(int seconds, int frames) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 60, seconds % 60, frames);
    return buf;
}

// A font of block glyphs: every printable letter is a bright frame whose inner
// bars depend on the letter, so text shows as a row of distinct light blocks.
Bytes BlockFont() {
    constexpr int kCell = 48;
    FILM::FontDataWriter writer;
    std::vector<uint8_t> grey(kCell * kCell), alpha(kCell * kCell);
    // Glyphs run from 0x20 to 0x7E, each drawn into freshly cleared buffers so no glyph keeps
    // pixels of the one before; the space stays blank.
    for (char16_t ch = 0x20; ch < 0x7F; ++ch) {
        std::fill(grey.begin(), grey.end(), 0);
        std::fill(alpha.begin(), alpha.end(), 0);
        if (ch != u' ') {
            for (int y = 8; y < 40; ++y) {
                for (int x = 6; x < 30; ++x) {
                    // The frame is four pixels thick around x 6 to 29 and y 8 to 39. Inside it,
                    // rows 12-15, 20-23 and 28-31 carry bars for bits 0, 1 and 2 of the code. So
                    // 'C' (0x43) lights the first two bands and 'A' (0x41) only the first.
                    bool edge = y < 12 || y >= 36 || x < 10 || x >= 26;
                    bool bar = ((y - 12) / 4) % 2 == 0 && ((ch >> ((y - 12) / 8)) & 1);
                    if (edge || bar) {
                        grey[size_t(y * kCell + x)] = 254;
                        alpha[size_t(y * kCell + x)] = 255;
                    }
                }
            }
        }
        writer.SetGlyph(ch, grey.data(), alpha.data(), kCell, kCell);
    }
    return writer.Build();
}

// A plain picture of one colour with a lighter band, written as PNG.
bool Picture(int width, int height, uint32_t colour, Bytes* out, const fs::path& scratch) {
    // Every pixel is opaque. The middle third of the rows is lifted by OR with 0x404040, which is
    // rows 200 to 399 of an 800x600 picture.
    std::vector<uint32_t> px(size_t(width) * size_t(height), 0xFF000000u | colour);
    for (int y = height / 3; y < height * 2 / 3; ++y)
        for (int x = 0; x < width; ++x) px[size_t(y) * size_t(width) + size_t(x)] |= 0x00404040u;
    MemoryPresentTarget target;
    // A memory present target makes the PNG at the scratch path. It is read back whole and then
    // removed, and an empty read counts as failure.
    if (!target.PresentFrame(px.data(), width, height, width * 4) || !target.WritePng(scratch.string())) return false;
    FILE* f = std::fopen(scratch.string().c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    fs::remove(scratch);
    return !out->empty();
}

bool WritePack(const fs::path& packs, const std::string& name, const std::map<std::string, Bytes>& files,
               std::string* error) {
    size_t keyLength = 0;
    // The writer gets the bytes LoadCipherCode returns, and each file is added with Storage::Auto
    // in the map's path order.
    const uint8_t* key = LoadCipherCode(&keyLength);
    packbuilder::PackWriter writer(Bytes(key, key + keyLength));
    for (const auto& [path, data] : files) {
        packbuilder::PackInput in;
        in.name.assign(path.begin(), path.end());
        in.data = data;
        in.storage = packbuilder::Storage::Auto;
        writer.Add(std::move(in));
    }
    // Over a pack that exists, the files go into its last patch, which is
    // searched first; otherwise they make the pack.
    fs::path base = packs / (name + ".GPK");
    fs::path target = fs::exists(base) ? fs::path(base.string() + ".009") : base;
    return writer.Write(target.string(), error);
}

}  // namespace

Script TextScript(const std::string& name, const std::string& line, int seconds) {
    std::string end = Timecode(seconds, 0);
    // With seconds 30 the line is printed from "00:00:02" to "00:30:00", and [Next] also carries
    // "00:30:00"; the lines end in CRLF.
    return Script{name, "# " + name + "\r\n[PrintText]=\"" + Timecode(0, 2) + ", Mira, " + line + ", " + end +
                            "\"\r\n[Next]=\"" + end + "\"\r\n"};
}

bool WritePlayData(const std::string& folder, const Options& options, std::string* error) {
    const fs::path packs = fs::path(folder) / "Packs";
    Packs files;
    files["Ini"]["FILMEngine.ini"] = FromText(
        "[ScriptFolder]=\"Script/\"\r\n"
        "[FontData]=\"System/Font.dat\"\r\n"
        "[SaveFolder]=\"/Save/\"\r\n"
        "[FlagFileName]=\"/" + std::string(kFlagFile) + "\"\r\n"
        "[SaveFileName]=\"/Save/Save%02d.dat\"\r\n"
        "[SaveConfig]=\"SAVE%02d\"\r\n"
        "[Select1]=\"Left\"\r\n"
        "[Select2]=\"Right\"\r\n");
    files["Ini"]["StartScript.ini"] = FromText(
        "[MovieView]=\"0\"\r\n"
        "[LogoView]=\"" + std::string(options.logo ? "1" : "0") + "\"\r\n"
        "[StartMode]=\"" + options.startMode + "\"\r\n"
        "[EndBGView]=\"0\"\r\n"
        "[StartScript]=\"" + options.startScript + "\"\r\n");
    files["System"]["Font.dat"] = BlockFont();
    // Both pictures use this one scratch path in turn, since Picture removes the file after
    // reading it.
    const fs::path scratch = fs::path(folder) / ".playdata.png";
    if (!Picture(800, 600, 0x203050, &files["System"]["Exit/Popup_Exit.png"], scratch) ||
        !Picture(512, 128, 0x806020, &files["System"]["Exit/Popup_Chip.png"], scratch)) {
        *error = "cannot write the exit popup's pictures";
        return false;
    }
    // Each script becomes a path in the Script pack with ".tcs" added, such as "00/Start.tcs".
    for (const Script& s : options.scripts) files["Script"][s.name + ".tcs"] = FromText(s.text);
    // Packs are written in the map's name order. The first failure returns false, and packs
    // already written stay on disk.
    for (const auto& [pack, entries] : files)
        if (!WritePack(packs, pack, entries, error)) return false;
    return true;
}

}  // namespace playdata
