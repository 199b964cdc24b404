#pragma once
// The menu tests' stand-in engine, grown for the screens that draw text: frame
// buffers with real pixels, a glyph drawer that records every glyph, save
// slots with their captions, a back log, flag stores and a comment dialog.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/PanelryExports.h"
#include "tests/menu/support/FakeEngine.h"

namespace menutest {

// A frame buffer whose pixels exist, so glyphs can be drawn into it; the
// pixels are checked against overruns through the buffer's guard bytes.
struct MemFBuffer : InterfaceBase<IFBuffer> {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    static constexpr size_t kGuard = 64;
    int32_t Create(int32_t w, int32_t h, int32_t) override {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h) * 4 + kGuard, 0xEE);
        return 1;
    }
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    int32_t GetPitch() override { return width * 4; }
    int32_t GetFormat() override { return kPixelFormatA8R8G8B8; }
    void* GetBits() override { return pixels.empty() ? nullptr : pixels.data(); }
    int32_t IsBottomUp() override { return 0; }
    int32_t LoadPNG(IFile*) override { return 1; }
    int32_t LoadBMP(IFile*) override { return 0; }
    int32_t MakeAlphaMask() override { return 1; }
    int32_t AdjustAlpha(uint8_t, int32_t) override { return 1; }
    bool GuardIntact() const {
        for (size_t i = pixels.size() - kGuard; i < pixels.size(); ++i)
            if (pixels[i] != 0xEE) return false;
        return true;
    }
};

struct Glyph {
    int x, y;
    char16_t ch;
};

struct SaveSlot {
    std::u16string date, chapter, comment;
    // What GetSaveInfo answers for it: 1, or 2 for a slot that is listed but
    // cannot be loaded (its file damaged, or its name refused).
    int answer = 1;
};

struct BackLogEntry {
    int kind;  // 1 script change, 2 message, 3 route point
    std::u16string name, text;
};

class TextEngine : public FakeEngine {
public:
    // ---- what the test sets
    int textInput = 0;
    int agate = 0;
    int backLogType = 1;
    std::map<int, SaveSlot> slots;
    std::vector<BackLogEntry> backLog;
    std::map<std::u16string, int> systemBools, gameBools, gameInts;
    int systemBoolDefault = 0;  // what a system flag that was never set reads as
    // What the comment dialog answers: a text (OK) or nothing (cancel).
    std::optional<std::u16string> dialogAnswer;

    // ---- what the test reads
    std::vector<Glyph> glyphs;
    std::vector<std::u16string> dialogShown;
    std::vector<std::pair<int, SaveSlot>> saves;
    std::vector<MemFBuffer*> buffers;
    int saveInfoReads = 0;

    // The characters drawn in one row of the atlas from x0 on (in x order),
    // as a string.
    std::u16string TextAt(int y, int x0 = 0, int x1 = 1 << 30) const {
        std::vector<Glyph> row;
        for (const Glyph& g : glyphs)
            if (g.y == y && g.x >= x0 && g.x < x1) row.push_back(g);
        std::stable_sort(row.begin(), row.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
        std::u16string s;
        for (const Glyph& g : row) s += g.ch;
        return s;
    }
    // Whether every glyph cell drawn so far lies inside a picture of this size.
    ::testing::AssertionResult GlyphCellsInside(int width, int height) const {
        for (const Glyph& g : glyphs)
            if (g.x + 48 > width || g.y + 48 > height)
                return ::testing::AssertionFailure() << "glyph at (" << g.x << ", " << g.y << ")";
        return ::testing::AssertionSuccess();
    }
    bool AllGuardsIntact() const {
        for (MemFBuffer* b : buffers)
            if (!b->GuardIntact()) return false;
        return true;
    }

    ~TextEngine() {
        for (MemFBuffer* b : buffers) b->Release();
    }

    IFace* CreateObject(int kind) override {
        if (kind != 4) return FakeEngine::CreateObject(kind);
        auto* b = new MemFBuffer();
        b->AddRef();  // kept until the engine goes, so its guard can be checked after the screen let go
        buffers.push_back(b);
        return b;
    }
    void DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) override {
        glyphs.push_back({x, y, ch});
        // Mark the whole cell, as the engine's drawer may touch any of it.
        auto* p = static_cast<uint8_t*>(bits);
        for (int r = 0; r < 48; ++r) std::memset(p + size_t(y + r) * size_t(pitch) + size_t(x) * 4, 0x7F, 48 * 4);
    }
    int GetTextInput() override { return textInput; }
    int GetUseAgate() override { return agate; }
    int GetBackLogType() override { return backLogType; }
    int GetBackLogCount() override { return int(backLog.size()); }
    int GetBackLogKind(int i) override { return i >= 0 && i < int(backLog.size()) ? backLog[i].kind : 0; }
    int GetBackLogText(int i, char16_t* name, int nameCap, char16_t* text, int textCap) override {
        if (i < 0 || i >= int(backLog.size())) return 0;
        name[0] = text[0] = 0;
        if (backLog[i].kind != 2) return 0;
        Copy(backLog[i].name, name, nameCap);
        Copy(backLog[i].text, text, textCap);
        return 1;
    }
    int GetSaveInfo(int slot, char16_t* date, int dateCap, char16_t* chapter, int chapterCap, char16_t* comment,
                    int commentCap) override {
        ++saveInfoReads;
        auto it = slots.find(slot);
        if (it == slots.end()) return 0;
        Copy(it->second.date, date, dateCap);
        Copy(it->second.chapter, chapter, chapterCap);
        Copy(it->second.comment, comment, commentCap);
        return it->second.answer;
    }
    int SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) override {
        SaveSlot s{date, chapter, comment};
        saves.push_back({slot, s});
        if (failSaves) return 0;
        slots[slot] = s;
        return 1;
    }
    // Every save fails, as on a full disk.
    bool failSaves = false;
    int OpenCommentDialog(const char16_t* old) override {
        dialogShown.push_back(old);
        if (dialogAnswer) CommentSet(dialogAnswer->c_str());
        return 1;
    }
    int GetSystemBool(const char16_t* name) override {
        return systemBools.count(name) ? systemBools[name] : systemBoolDefault;
    }
    void SetSystemBool(const char16_t* name, int v) override { systemBools[name] = v; }
    int GetGameBool(const char16_t* name) override { return Lookup(gameBools, name); }
    int GetGameInt(const char16_t* name) override { return Lookup(gameInts, name); }
    void SetGameInt(const char16_t* name, int v) override { gameInts[name] = v; }

private:
    static int Lookup(const std::map<std::u16string, int>& m, const char16_t* name) {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
    static void Copy(const std::u16string& s, char16_t* out, int cap) {
        if (cap <= 0) return;
        size_t n = std::min(s.size(), size_t(cap - 1));
        std::copy_n(s.begin(), n, out);
        out[n] = 0;
    }
};

}  // namespace menutest
