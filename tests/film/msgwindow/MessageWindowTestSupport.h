#pragma once
// Fixtures of the message window tests: an engine that draws glyphs from a font
// made in the test and reports scripted cursor and input, and the font itself
// (every glyph a solid block in a grey level of its own).

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/film/font/FontData.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "tests/support/FakeEngine.h"

namespace msgtest {

// Glyph cells are 48 x 48; the ink of each glyph is this block.
constexpr int kInkLeft = 3, kInkRight = 33, kInkTop = 6, kInkBottom = 42;

// The grey level of ch's glyph (even, as the font keeps it), 0 for characters without one.
uint8_t GreyOf(char16_t ch);
// The font file: glyphs for printable ASCII (the space is blank) and a few kana.
std::vector<uint8_t> MakeFontFile();

// The shared test engine drawing glyphs from the test font, with the cursor,
// the input and the modes the window reads; the language and the play list
// mode are the shared engine's english and scriptListMode.
class TestEngine final : public testsupport::FakeEngine {
public:
    TestEngine();

    void DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) override;
    int GetUseAgate() override { return agate; }
    void LogError(const char16_t* format, const char16_t* argument) override;
    bool GetAutoMode() override { return autoMode; }
    EngineCursorPos GetCursorPos() override { return cursor; }
    int GetInputState(int index) override { return index >= 0 && index < 8 ? input[size_t(index)] : 0; }

    // Sets the cursor and clears every input.
    void MoveTo(float x, float y) {
        cursor = {x, y};
        input.fill(0);
    }
    // One input held for the next poll (0 left click, 1 right click, 4 left, 5 right, 6 decide, 7 cancel).
    void Press(int index) {
        input.fill(0);
        input[size_t(index)] = 1;
    }

    int agate = 0;
    bool autoMode = false;
    // Reads the first and last pixel of each row of a glyph's cell instead of
    // drawing it: where the window puts its cells, and that each lies in
    // the caller's buffer, without the font's own drawing (fuzzed apart).
    bool cellsOnly = false;
    EngineCursorPos cursor{-1.0f, -1.0f};
    std::array<int, 8> input{};
    std::vector<std::u16string> errors;  // each message with its argument in place of %s
    IFaceHolder<FILM::FontData> font;
};

}  // namespace msgtest

namespace msgtest {

// A temporary program folder whose loose files the game file system finds.
class LooseFolder {
public:
    LooseFolder();
    ~LooseFolder();
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Builds the pack "<base>.GPK" in the pack folder with the pack builder and
    // opens it; false when either fails.
    bool WritePack(const std::u16string& base, const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& files);

private:
    std::string m_root;
};

// A ".cmap" file of width x height regions, row by row.
std::vector<uint8_t> MakeClickMap(int width, int height, const std::vector<uint8_t>& regions);

}  // namespace msgtest
