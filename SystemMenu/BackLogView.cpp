/*
 * Lays out back-log entries fetched from the engine and draws them glyph by glyph into one
 * GlyphCanvas atlas, centred on a current entry. Init takes the layout and language from the
 * engine, loads the pictures and buttons, creates the text sprite and, when ruby is shown, the
 * ruby sprites, and then redraws. Redraw calls LayoutEntry, which fills the shared speakerName,
 * lines, rubyLines and lineCount through BreakLines and LayoutRuby. It then draws that entry with
 * DrawEntryText and DrawRuby before laying out the next one. Because the buffers are shared, each
 * entry's layout must come right before its own draw calls. Step buttons, the wheel and the keys
 * move currentEntry and redraw, and the close item and cancel hand the menu back to the engine.
 */
#include "SystemMenu/BackLogView.h"

#include <algorithm>
#include <cmath>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/SpriteTextures.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {
// Item index of the close button in both button tables; items 0 to 3 are the step buttons handled
// by Select.
constexpr int kItemClose = 4;
// Distance along the reading position p from one drawn line of an entry to the next, in both
// layouts.
constexpr int kLinePitch = 57;
// Atlas x at which the ruby region starts: text glyphs are kept left of it and ruby rows or
// columns are drawn from it.
constexpr int kRubyRegionX = 1536;
constexpr int kCell = GlyphCanvas::kCell;

// Rectangles of the five items for the vertical layout in item order, so entry 4 is the close
// button.
constexpr ItemRect kVerticalButtons[BackLogView::kItems] = {
    {10, 409, 90, 34, 1, 1},    {100, 409, 89, 34, 92, 1}, {611, 409, 89, 34, 1, 36},
    {700, 409, 90, 34, 91, 36}, {702, 6, 98, 42, 1, 71},
};
constexpr ItemRect kHorizontalButtons[BackLogView::kItems] = {
    {758, 63, 36, 92, 1, 1},     {758, 155, 36, 89, 38, 1}, {758, 244, 36, 89, 75, 1},
    {758, 333, 36, 92, 112, 1},  {702, 6, 98, 42, 149, 1},
};

constexpr char16_t kRubyBase = u'\uFF5C';   // ｜ opens a ruby base
constexpr char16_t kRubyOpen = u'\u300A';   // 《 opens the ruby text
constexpr char16_t kRubyClose = u'\u300B';  // 》 closes it
constexpr char16_t kIdeographicSpace = u'\u3000';

// Added to the base English advance of 23: narrow letters give 16, M, Q and W give 34, m and w
// give 31, other capitals 27, and all else 23.
int EnglishAdjust(char16_t ch) {
    switch (ch) {
        case u'I': case u'i': case u'j': case u'l': return -7;
        case u'M': case u'Q': case u'W': return 11;
        case u'm': case u'w': return 8;
        default: return ch >= u'A' && ch <= u'Z' ? 4 : 0;
    }
}

// Vertical text shows a few characters turned for the column.
char16_t VerticalForm(char16_t ch) {
    switch (ch) {
        case u'ー': return u'｜';
        case u'…': return u'：';
        case u'～': return u'｜';
        default: return ch;
    }
}
// These stops are raised 18 pixels in vertical text, and in vertical ruby they also shift the pen
// and the sprite position.
bool IsHangingStop(char16_t ch) { return ch == u'、' || ch == u'。'; }
}  // namespace

// Characters a line may not begin with; BreakLines keeps such a character on the current line even
// past charsPerLine.
bool BackLogView::IsNoLineStart(char16_t ch) {
    static const char16_t kTable[] = u"、。？！）」』ー\u3000・… .,!'?";
    // 17 is the number of table characters before the terminator, so the search never reaches the
    // zero; ch != 0 excludes a zero as well.
    return ch != 0 && std::char_traits<char16_t>::find(kTable, 17, ch) != nullptr;
}

// Opening brackets and the dash may not end a line, so the break moves to after the next
// character.
bool BackLogView::IsNoLineEnd(char16_t ch) {
    static const char16_t kTable[] = u"（「『―";
    return ch != 0 && std::char_traits<char16_t>::find(kTable, 4, ch) != nullptr;
}

// Returns a copy of line i up to its terminator, or an empty string for an index outside the lines
// broken last.
std::u16string BackLogView::Line(int i) const {
    if (i < 0 || i >= lineCount) return {};
    return std::u16string(lines[i]);
}

void BackLogView::SetLayout(bool isVertical, bool isEnglish) {
    vertical = isVertical;
    english = isEnglish;
    // 13 characters and an extent of 1206 for vertical, whatever the language; horizontal gives 48
    // and 1225 for English, 27 and 681 otherwise.
    charsPerLine = vertical ? 13 : (english ? 48 : 27);
    layoutExtent = vertical ? 1206 : (english ? 1225 : 681);
}

int BackLogView::Advance(char16_t ch) const {
    if (vertical) return english ? 23 : 36;
    // Only horizontal English varies by glyph, for example 'i' advances 16 and 'W' 34; every other
    // case uses a fixed step.
    return english ? 23 + EnglishAdjust(ch) : 36;
}

// ---- line breaking ----------------------------------------------------------

void BackLogView::BreakLines(const std::u16string& source) {
    // Resets the line and ruby state that LayoutRuby reads; only the first cell of each line is
    // cleared, and later cells are overwritten as lines fill.
    lineCount = 0;
    for (auto& r : rubyLines) r.clear();
    for (auto& l : lines) l[0] = 0;
    rubyBaseStart = 0;
    lastRubyEnd = 0;
    rubyPending = false;
    int column = 0;
    char16_t lastPlaced = 0;
    const size_t n = source.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = source[i];
        if (c == kRubyBase) {
            // Remembers where the ruby base starts, scaled by 1.5 like every ruby position; the
            // mark itself is not placed on the line.
            rubyBaseStart = 1.5f * column;
            continue;
        }
        // A literal backslash followed by n is dropped, so lines break only by the view's own
        // rules.
        if (c == u'\\' && i + 1 < n && source[i + 1] == u'n') {
            ++i;  // the message's own line break; the view breaks by its rules
            continue;
        }
        if (c == kRubyOpen) {
            hasRuby = 1;
            // LayoutRuby returns the ruby length plus one, so for 《かな》 with the open mark at 5 it
            // returns 3 and i lands on the close mark at 8, which the loop step then passes.
            i += size_t(LayoutRuby(source, i, column));
            // Kept so that a following ruby on the same line is placed against the end of this
            // one.
            lastRubyEnd = 1.5f * column;
            rubyPending = true;
            if (i >= n) break;  // no closing mark: the text ends with the ruby
            continue;
        }
        bool breakHere = false;
        if (english) {
            // English wraps by word: at the first character after a space, the word up to the next
            // space is measured, and at column 45 a 3-letter word reaches 48 and starts a new
            // line.
            if (i > 0 && source[i - 1] == u' ') {
                size_t word = 0;
                while (i + word < n && source[i + word] != u' ') ++word;
                breakHere = column + int(word) >= charsPerLine;
            }
        } else {
            // For example, with 27 per line a 。 arriving at column 27 still goes on the line,
            // because it may not start one.
            breakHere = column >= charsPerLine && !IsNoLineStart(c) && !IsNoLineEnd(lastPlaced);
        }
        // A line never outgrows its buffer, whatever the rules would keep on it.
        if (column >= kLineCapacity - 1) breakHere = true;
        // column > 0 keeps an empty line from being emitted; a new line also drops the ruby base
        // and pending state.
        if (breakHere && column > 0) {
            lines[lineCount][column] = 0;
            column = 0;
            rubyBaseStart = 0;
            rubyPending = false;
            // At kMaxLines lines the rest of the message is not laid out, and lineCount stays at
            // kMaxLines.
            if (++lineCount == kMaxLines) return;
        }
        lines[lineCount][column++] = c;
        lines[lineCount][column] = 0;
        lastPlaced = c;
    }
    // Closes the last partial line; an empty message leaves lineCount at 0.
    if (column > 0) {
        lines[lineCount][column] = 0;
        ++lineCount;
    }
}

// Appends to the current line's ruby string the text between the open mark and the close mark (or
// the end of the text), padded with ideographic and half spaces to sit against its base. Returns
// the characters to skip after the open mark.
int BackLogView::LayoutRuby(const std::u16string& source, size_t open, int column) {
    float b = rubyBaseStart;
    if (b == 1.5f * charsPerLine) b = 0;
    // Base width in the same 1.5 scale: a base from column 2 up to column 4 gives b = 3 and w = 3.
    const float w = 1.5f * column - b;
    float g = 0;
    bool pending = rubyPending;
    if (pending) {
        // Gap from the previous ruby on this line; a negative gap drops the pending placement.
        g = b - lastRubyEnd;
        if (g < 0) pending = false;
    }
    size_t end = source.find(kRubyClose, open + 1);
    if (end == std::u16string::npos) end = source.size();
    const std::u16string ruby = source.substr(open + 1, end - open - 1);
    const float count = float(ruby.size());
    const float d = w - count;
    const float h = b == 1.5f * (charsPerLine - 1) ? 0.0f : 0.5f;
    const float s = d / 2 + (pending ? g : b) + h;
    // For b = 3, w = 3 and two ruby characters: d = 1, h = 0.5 and s = 4, so four ideographic
    // spaces come before the ruby when nothing is pending.
    const int whole = int(std::trunc(s));
    // With every line used there is no ruby string to fill, but the characters are still counted
    // so BreakLines skips them.
    if (lineCount >= kMaxLines) return int(ruby.size()) + 1;
    std::u16string& out = rubyLines[lineCount];
    const int spaces = pending ? whole - 1 : whole;
    if (spaces > 0) out.append(size_t(spaces), kIdeographicSpace);
    if (pending && (count < 3 || s < 2)) out += u' ';
    const bool single = count == 1 && w == 1.5f;
    if (!vertical) {
        if ((d == -0.5f && b != 0) || single) out += u' ';
    } else if ((s - whole > 0.5f && g == 0) || (single && g != 0)) {
        out += u' ';
    }
    // A negative start replaces the whole ruby string built for this line so far with the bare
    // ruby.
    if (s < 0)
        out = ruby;
    else
        out += ruby;
    if (single) out += b != 0 ? kIdeographicSpace : u' ';
    return int(ruby.size()) + 1;
}

// Returns the room the entry takes along the reading axis: 126 plus 36 per line, with the name
// counting as a line, so a name and 3 lines give 270. Entries of a kind other than 2, or whose
// text cannot be fetched, take 0.
int BackLogView::LayoutEntry(int entry) {
    hasRuby = 0;
    lineCount = 0;
    speakerName[0] = 0;
    entryKind = engine->GetBackLogKind(entry);
    char16_t name[64] = {};
    char16_t message[512] = {};
    if (!engine->GetBackLogText(entry, name, 64, message, 512)) return 0;
    // Forces both buffers to end, whatever the engine wrote into them.
    name[63] = 0;
    message[511] = 0;
    if (entryKind != 2) return 0;
    // The name is cut to the shortest of its own length, one line, and the buffer less its
    // terminator.
    const size_t nameLength = std::min<size_t>({std::char_traits<char16_t>::length(name), size_t(charsPerLine),
                                               size_t(kNameCapacity - 1)});
    std::copy_n(name, nameLength, speakerName);
    speakerName[nameLength] = 0;
    BreakLines(message);
    return 126 + 36 * (lineCount + (speakerName[0] ? 1 : 0));
}

// ---- drawing into the atlas -------------------------------------------------

bool BackLogView::Visible(int p) const {
    // A line at position p is drawn only from 6 up to below the extent; horizontal lines must also
    // lie between 90 and 750.
    if (p < 6 || p >= layoutExtent) return false;
    return vertical || (p >= 90 && p <= 750);
}

// In vertical, along is y and across is x. Hanging stops are raised 18 and, on text lines, moved
// right 18. A glyph whose cell would reach the ruby region is not drawn but still advances.
int BackLogView::DrawLineGlyph(char16_t ch, int along, int across, bool textLine) {
    if (vertical) {
        const int up = IsHangingStop(ch) ? 18 : 0;
        const int right = up && textLine ? 18 : 0;
        // Text stays left of the ruby region.
        if (across + right + kCell <= kRubyRegionX) text.Draw(across + right, along - up, VerticalForm(ch));
    } else if (along + kCell <= kRubyRegionX) {
        text.Draw(along, across, ch);
    }
    return Advance(ch);
}

void BackLogView::DrawEntryText(int p) {
    if (entryKind != 2) return;
    p += 21;
    auto drawLine = [&](const char16_t* glyphs, int start) {
        if (!Visible(p)) return;
        // Vertical maps p to x = layoutExtent + 6 - p so later lines go left; horizontal maps it
        // to y = p - 6.
        const int across = vertical ? layoutExtent + 6 - p : p - 6;
        int along = start;
        for (const char16_t* c = glyphs; *c; ++c) along += DrawLineGlyph(*c, along, across, true);
    };
    if (speakerName[0]) {
        drawLine(speakerName, vertical ? 96 : 0);
        p += kLinePitch;
    }
    for (int i = 0; i < lineCount; ++i) {
        drawLine(lines[i], vertical ? 161 : 110);
        p += kLinePitch;
    }
}

// Draws each nonempty ruby line of the entry laid out last into its own row or column of the ruby
// region, numbered by rubyCounter across the whole redraw, and places the ruby sprite of that
// number at the line's position q.
void BackLogView::DrawRuby(int p) {
    if (!rubyShown || !hasRuby || entryKind != 2) return;
    // Horizontal ruby rows stack down the atlas from 16, so their number is also bounded by the
    // atlas height.
    const int capacity = vertical ? kRubySprites : std::min(kRubySprites, (GlyphCanvas::kAtlasHeight - 16) / kCell);
    const int step = english ? 23 : 36;
    for (int i = 0; i < lineCount; ++i) {
        // The line's position: 84 past p with a name, 27 without, plus one pitch per line.
        float q = float(p + (speakerName[0] ? 84 : 27) + kLinePitch * i);
        if (q < 4 || q >= layoutExtent || rubyLines[i].empty()) continue;
        // The ruby region has room for a fixed number of lines; later ones are not shown.
        if (rubyCounter >= capacity) return;
        const int k = rubyCounter;
        int pos = 0;
        for (char16_t c : rubyLines[i]) {
            if (c == u' ') {
                // A half space moves the pen by step less 21 rather than a full step.
                pos -= 21;
                pos += step;
                continue;
            }
            if (vertical) {
                const int column = kRubyRegionX + kCell * k;
                // A hanging stop is drawn 18 higher. The pen ends 3 plus a step further on, and q
                // moves back 9, which shifts where the sprite is placed.
                if (IsHangingStop(c)) {
                    pos -= 18;
                    q -= 18;
                    text.Draw(column, pos, VerticalForm(c));
                    pos += 21;
                    q += 9;
                } else {
                    text.Draw(column, pos, VerticalForm(c));
                }
            } else {
                text.Draw(kRubyRegionX + pos, 16 + kCell * k, c);
            }
            pos += step;
        }
        if (ISprite* s = rubySprites[k].Get()) {
            if (vertical)
                s->SetRect(scale * (layoutExtent + 45 - q) * 0.625f, scale * (rubyYOffset + 176) * 0.625f, scale * 20,
                           scale * 375, 1.0f);
            else
                s->SetRect(scale * 176 * 0.625f, scale * (rubyYOffset + q - 48) * 0.625f, scale * 852.8f, scale * 20,
                           1.0f);
        }
        ++rubyCounter;
    }
}

// Clears the atlas and draws entry c with its start at 380 minus half its room (room 270 starts at
// 245, next at 515). Earlier entries are drawn upward while start stays at or above 0, and later
// ones while next stays within the extent less 3. rubyCounter is reset once, so all entries share
// the ruby rows.
void BackLogView::Redraw(int c) {
    text.Clear();
    if (entryCount != 0 && c >= 0 && c < entryCount) {
        const int e = LayoutEntry(c);
        int start = 380 - e / 2;
        int next = start + e;
        DrawEntryText(start);
        rubyCounter = 0;
        DrawRuby(start);
        for (int n = c - 1; n >= 0 && start >= 0; --n) {
            start -= LayoutEntry(n);
            DrawEntryText(start);
            DrawRuby(start);
        }
        for (int a = c + 1; a < entryCount && next <= layoutExtent - 3; ++a) {
            const int room = LayoutEntry(a);
            DrawEntryText(next);
            DrawRuby(next);
            next += room;
        }
    }
    text.Upload(0, 0, atlasWidth - 1, GlyphCanvas::kAtlasHeight - 1);
}

// ---- lifecycle --------------------------------------------------------------

void BackLogView::LoadShapedMap() {
    LoadShapedClickMap(vertical ? u"System/BackLog/BackLog_Vertical" : u"System/BackLog/BackLog_Horizon");
    // The ruby sprite offset depends on the engine's display type.
    rubyYOffset = engine->GetDisplayType() == 1 ? -10.5f : 108.75f;
}

void BackLogView::PlaceButtons() {
    for (int i = 0; i < kItems; ++i) PlaceSprite(buttonSprites[i].Get(), buttonRows[i]);
}

void BackLogView::PlaceTextSprite() {
    if (textSprite) textSprite->SetRect(scale * -0.5f, scale * (offsetY - 0.5f), scale * 801, scale * 451, 1.0f);
}

void BackLogView::MapRubySprites() {
    ITexture* t = text.Texture();
    if (!t) return;
    // Each ruby sprite shows its own strip of the atlas: column 1535.5 + kCell·k when vertical,
    // row 21.75 + kCell·k when horizontal.
    for (int k = 0; k < kRubySprites; ++k) {
        if (!rubySprites[k]) continue;
        if (vertical)
            SetTexturePixels(rubySprites[k].Get(), t, 1535.5f + kCell * k, -0.5f, 48, 1080);
        else
            SetTexturePixels(rubySprites[k].Get(), t, 1535.5f, 21.75f + kCell * k, 1080, 48);
    }
}

int32_t BackLogView::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    // The layout must be set before buttonRows and the pictures are chosen, since both depend on
    // it.
    SetLayout(engine->GetBackLogType() != 0, engine->GetUseEnglish() != 0);
    buttonRows = vertical ? kVerticalButtons : kHorizontalButtons;
    const bool ok = vertical ? LoadImages(u"System/BackLog/BackLog_Vertical.png", u"System/BackLog/BackLog_Vertical_Chip.png")
                             : LoadImages(u"System/BackLog/BackLog_Horizon.png", u"System/BackLog/BackLog_Horizon_Chip.png");
    // Without the pictures Init fails before any sprite is created.
    if (!ok) return 0;
    LoadShapedMap();
    for (int i = 0; i < kItems; ++i) CreateItemSprite(buttonSprites[i], buttonRows[i]);

    rubyShown = engine->GetUseAgate() != 0;
    // With ruby shown the picture is twice as wide, for the ruby texts.
    atlasWidth = rubyShown ? 2 * GlyphCanvas::kAtlasWidth : GlyphCanvas::kAtlasWidth;
    // A failed atlas is logged, but Init carries on; DrawContents then skips the text while it is
    // not ready.
    if (!text.Create(engine, atlasWidth, GlyphCanvas::kAtlasHeight)) LogTextureError(true);
    textSprite.Assign(Create<ISprite>(kKindSprite));
    if (textSprite) {
        textSprite->Create(0, 1);
        SetTexturePixels(textSprite.Get(), text.Texture(), 0, 0, 1280, 720);
        PlaceTextSprite();
    }
    if (rubyShown) {
        for (auto& s : rubySprites) {
            s.Assign(Create<ISprite>(kKindSprite));
            if (s) s->Create(0, 1);
        }
        MapRubySprites();
    }
    // A negative count from the engine is taken as an empty log.
    entryCount = std::max(0, engine->GetBackLogCount());
    // The view opens on the newest message, not on the newest entry: drawn
    // before a scene change or route point logged after it, a long message
    // would begin above the view and lose its speaker's name.
    currentEntry = NewestShown();
    Redraw(currentEntry);
    closeRequest = 0;
    device = newDevice;
    return 1;
}

int32_t BackLogView::Term() {
    // If the pictures cannot be released, Term fails and keeps the sprites and atlas.
    if (!ReleaseImages()) return 0;
    textSprite.Reset();
    text.Release();
    for (auto& s : rubySprites) s.Reset();
    for (auto& s : buttonSprites) s.Reset();
    return 1;
}

int32_t BackLogView::OnLostDevice() {
    // The atlas is invalidated before the base class handles the lost device.
    text.Invalidate();
    return menuBase::OnLostDevice();
}

int32_t BackLogView::OnResetDevice(IGfxDevice* newDevice) {
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    // Before loading finishes there is nothing to rebuild; afterwards the click map, buttons,
    // atlas and text are redone and the current entry is redrawn.
    if (!loaded) return 1;
    LoadShapedMap();
    PlaceButtons();
    text.Recreate(u"BackLog");
    PlaceTextSprite();
    Redraw(currentEntry);
    return 1;
}

// ---- input ------------------------------------------------------------------

// Only messages take room (their layout is all the view draws).
bool BackLogView::IsShown(int entry) { return engine->GetBackLogKind(entry) == 2; }

int BackLogView::NewestShown() {
    // Searches from the newest entry for the last message.
    for (int n = entryCount - 1; n >= 0; --n)
        if (IsShown(n)) return n;
    // With no message this is the newest entry, or -1 for an empty log.
    return entryCount - 1;
}

// Every entry counts as a step, shown or not: a scene change or a route point
// takes a step of its own, on which the view shows the messages before it
// ending at the middle and those after it starting there.
void BackLogView::MoveCurrent(int delta) {
    if (entryCount <= 0) return;
    // Steps stop at the ends: from entry 1 a step of -3 lands on 0.
    currentEntry = std::clamp(currentEntry + delta, 0, entryCount - 1);
    Redraw(currentEntry);
}

// Step buttons 0 to 3 move by -3, -1, 1 and 3 entries; the close item returns 0 after the request,
// and any other item keeps the menu open.
int32_t BackLogView::Select(int32_t item) {
    static constexpr int kSteps[4] = {-3, -1, 1, 3};
    if (item >= 0 && item < 4) {
        MoveCurrent(kSteps[item]);
        return 1;
    }
    if (item == kItemClose) {
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    return 1;
}

int32_t BackLogView::Process() {
    CursorStep();
    if (wheel != 0) {
        keyNavigation = 1;
        // Wheel up moves to the earlier entry, wheel down to the later one.
        MoveCurrent(wheel > 0 ? -1 : 1);
    }
    int& h = hoverItem;
    if (keyUp) {
        // Up and down go from any step button to close, and from close to button 0 (up) or 3
        // (down); with nothing hovered they go to close.
        h = h >= 0 && h <= 3 ? kItemClose : (h == kItemClose ? 0 : kItemClose);
        keyNavigation = 1;
    } else if (keyDown) {
        h = h >= 0 && h <= 3 ? kItemClose : (h == kItemClose ? 3 : kItemClose);
        keyNavigation = 1;
    } else if (keyLeft) {
        // Left and right cycle through buttons 0 to 3 with wrap-around and leave close where it
        // is.
        if (h >= 1 && h <= 3) --h;
        else if (h == 0) h = 3;
        keyNavigation = 1;
    } else if (keyRight) {
        if (h >= 0 && h <= 2) ++h;
        else if (h == 3) h = 0;
        keyNavigation = 1;
    }
    // A false DecideStep, cancel or a close request returns 0, which ends the menu's processing.
    if (!DecideStep()) return 0;
    if (CancelStep()) {
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    return closeRequest ? 0 : 1;
}

void BackLogView::DrawContents() {
    // The hovered button is drawn from the chip texture before the text atlas is bound and drawn
    // over it.
    if (BindChipTexture() && hoverItem >= 0 && hoverItem < kItems && buttonSprites[hoverItem])
        buttonSprites[hoverItem]->Draw();
    if (!text.IsReady() || !BindTexture(device, text.Texture())) return;
    if (textSprite) textSprite->Draw();
    if (rubyShown)
        for (auto& s : rubySprites)
            if (s) s->Draw();
}

}  // namespace MENU
