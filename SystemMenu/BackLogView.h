#pragma once
// The back-log view: the messages read so far, laid out again with the view's
// own line breaking (Japanese line-breaking rules, English word wrap) and
// ruby, drawn glyph by glyph into one atlas and shown around a current entry.
// Two layouts: vertical (columns read top to bottom, later ones to the left)
// and horizontal (rows, later ones below).

#include <string>

#include "SystemMenu/GlyphCanvas.h"
#include "SystemMenu/MenuBase.h"

namespace MENU {

class BackLogView : public menuBase {
public:
    static constexpr int kItems = 5;
    static constexpr int kMaxLines = 8;
    static constexpr int kLineCapacity = 70;  // 69 characters and the terminator
    static constexpr int kNameCapacity = 32;
    static constexpr int kRubySprites = 26;

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    // The layout in force; set by Init, or directly for laying texts out.
    void SetLayout(bool vertical, bool english);
    // Breaks a message text into lines and their ruby strings.
    void BreakLines(const std::u16string& text);
    static bool IsNoLineStart(char16_t ch);
    static bool IsNoLineEnd(char16_t ch);

    int LineCount() const { return lineCount; }
    std::u16string Line(int i) const;
    const std::u16string& RubyLine(int i) const { return rubyLines[i]; }
    bool HasRuby() const { return hasRuby != 0; }
    int CurrentEntry() const { return currentEntry; }
    int EntryCount() const { return entryCount; }
    int CharsPerLine() const { return charsPerLine; }

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return item >= 0 && item < kItems; }

private:
    int LayoutEntry(int entry);
    int LayoutRuby(const std::u16string& text, size_t open, int column);
    void Redraw(int entry);
    void DrawEntryText(int position);
    void DrawRuby(int position);
    // Draws one glyph of a line along its axis; returns the advance after it.
    int DrawLineGlyph(char16_t ch, int along, int across, bool textLine);
    int Advance(char16_t ch) const;
    bool Visible(int position) const;
    void LoadShapedMap();
    void PlaceButtons();
    void PlaceTextSprite();
    void MapRubySprites();
    // The current entry is always one the view shows (a message), unless the
    // log has none: steps pass over the entries that take no room, so every
    // step moves the text, and the view opens on the newest message.
    bool IsShown(int entry);
    int NewestShown();
    void MoveCurrent(int delta);

    IFaceHolder<ISprite> buttonSprites[kItems];
    GlyphCanvas text;
    IFaceHolder<ISprite> textSprite;
    IFaceHolder<ISprite> rubySprites[kRubySprites];
    const ItemRect* buttonRows = nullptr;
    int entryCount = 0;
    int currentEntry = -1;
    int entryKind = 0;
    char16_t speakerName[kNameCapacity] = {};
    char16_t lines[kMaxLines][kLineCapacity] = {};
    int lineCount = 0;
    std::u16string rubyLines[kMaxLines];
    int hasRuby = 0;
    float rubyYOffset = 108.75f;

    // The layout in force.
    bool vertical = true;
    bool english = false;
    bool rubyShown = false;
    int charsPerLine = 13;
    int layoutExtent = 1206;
    int atlasWidth = GlyphCanvas::kAtlasWidth;

    // Ruby state of the line being broken, and the ruby sprites of a redraw.
    float rubyBaseStart = 0;
    float lastRubyEnd = 0;
    bool rubyPending = false;
    int rubyCounter = 0;
};

}  // namespace MENU
