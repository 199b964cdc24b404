/*
 * Builds the message window tests' font in memory, every glyph a solid ink block with a grey level
 * worked out from its character. It also provides the engine's glyph drawing and error log, a
 * throw-away program folder for the game file system, and click map files. TestEngine loads the
 * built font once in its constructor and draws from it on each DrawGlyph call. LooseFolder points
 * the file system at its temporary folder while it lives and removes the folder afterwards.
 */
#include "MessageWindowTestSupport.h"

#include "GameEngine/film/font/FontDataWriter.h"

namespace msgtest {

uint8_t GreyOf(char16_t ch) {
    // Printable ASCII after the space steps by 2 from 40. For example, 'A' (0x41) is 33 past the
    // space, so its grey is 40 + 66 = 106.
    if (ch > u' ' && ch < 0x7F) return uint8_t(40 + (ch - u' ') * 2);
    if (ch >= u'あ' && ch <= u'お') return uint8_t(240 + (ch - u'あ') * 2);
    return 0;
}

std::vector<uint8_t> MakeFontFile() {
    FILM::FontDataWriter writer;
    std::vector<uint8_t> grey(48 * 48), alpha(48 * 48);
    auto add = [&](char16_t ch) {
        const uint8_t g = GreyOf(ch);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                // A glyph whose grey is 0, such as the space, has no ink. Every pixel of both
                // buffers is rewritten for each glyph, so nothing carries over from the one
                // before.
                const bool ink = g && x >= kInkLeft && x < kInkRight && y >= kInkTop && y < kInkBottom;
                grey[size_t(y * 48 + x)] = ink ? g : 0;
                alpha[size_t(y * 48 + x)] = ink ? 255 : 0;
            }
        writer.SetGlyph(ch, grey.data(), alpha.data(), 48, 48);
    };
    for (char16_t ch = u' '; ch < 0x7F; ++ch) add(ch);
    for (char16_t ch = u'あ'; ch <= u'お'; ++ch) add(ch);
    return writer.Build();
}

TestEngine::TestEngine() {
    font.Attach(FILM::FontData::Create());
    font->LoadBytes(MakeFontFile());
    font->SetSize(48, 48);
}

void TestEngine::DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) {
    // As the engine does: the caller's buffer holds the whole cell at (x, y).
    if (!bits || x < 0 || y < 0) return;
    // Reads each of the cell's 48 rows at its first byte and at the fourth byte of pixel 47 and
    // draws nothing. The reads go through volatile pointers so they are not optimised away.
    if (cellsOnly) {
        uint8_t seen = 0;
        for (int row = 0; row < 48; ++row) {
            const auto* line = static_cast<const volatile uint8_t*>(bits) + int64_t(y + row) * pitch + int64_t(x) * 4;
            seen = uint8_t(seen + line[0] + line[47 * 4 + 3]);
        }
        (void)seen;
        return;
    }
    // The target is declared just big enough to hold the cell at (x, y), reaching 48 past x and y.
    font->DrawGlyph(FILM::GlyphTarget{bits, pitch, x + 48, y + 48}, x, y, ch);
}

void TestEngine::LogError(const char16_t* format, const char16_t* argument) {
    std::u16string line = format ? format : u"";
    const size_t at = line.find(u"%s");
    // Only the first %s is replaced, and a null format or argument counts as empty; for example,
    // "No %s" with "a.png" gives "No a.png".
    if (at != std::u16string::npos) line.replace(at, 2, argument ? argument : u"");
    errors.push_back(line);
}

}  // namespace msgtest

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace msgtest {

LooseFolder::LooseFolder() {
    std::string pattern = (fs::temp_directory_path() / "ml_msgwindow_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and returns null on failure, which leaves the root
    // empty.
    m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(m_root + "/Packs");
    SetModuleDirectory(Utf8ToWide(m_root));
    SetStartDirectory(Utf8ToWide(m_root));
    ConfigureFileSystem({u".GPK", Utf8ToWide(m_root + "/Packs/"), Utf8ToWide(m_root + "/CD/"), false});
}

LooseFolder::~LooseFolder() {
    // The packs close before the folder that holds them is removed; the error_code overload keeps
    // a failed removal from throwing.
    ClosePacks();
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
}

void LooseFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const fs::path p = fs::path(m_root) / name;
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool LooseFolder::WritePack(const std::u16string& base,
                            const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& files) {
    size_t n = 0;
    const uint8_t* key = LoadCipherCode(&n);
    // The pack group gets its index key before the pack is opened below.
    PackGroup::SetIndexKey(key, n);
    packbuilder::PackWriter writer({std::begin(resources::kCipherCode), std::end(resources::kCipherCode)});
    for (const auto& [name, bytes] : files) {
        packbuilder::PackInput in;
        in.name = name;
        in.data = bytes;
        writer.Add(std::move(in));
    }
    std::string error;
    if (!writer.Write(m_root + "/Packs/" + WideToUtf8(base) + ".GPK", &error)) return false;
    SetPackExtension(u".GPK");
    return OpenPatchFile(base);
}

std::vector<uint8_t> MakeClickMap(int width, int height, const std::vector<uint8_t>& regions) {
    std::vector<uint8_t> out;
    for (int v : {width, height})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    out.insert(out.end(), regions.begin(), regions.end());
    return out;
}

}  // namespace msgtest
