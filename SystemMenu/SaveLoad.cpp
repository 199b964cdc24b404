/*
 * Drives the save and load screen: one page of kRows slots, page buttons, a back button and, in
 * load mode, a route-map button. Each used slot's date, chapter and optional comment are drawn as
 * glyphs into one shared caption atlas. Init loads the pictures, creates the sprites and fills the
 * atlas from the engine's save info, and RefreshCaptions redraws the atlas whenever the page
 * changes or a save is made. Process moves the hover by cursor and keys and passes picks to
 * Select. In save mode a pick arms savePending, and the next Process call saves, refreshes and
 * clears it; while it is armed no item is selectable and the save popup picture is drawn.
 */
#include "SystemMenu/SaveLoad.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuLog.h"
#include "SystemMenu/SaveRows.h"
#include "SystemMenu/SpriteTextures.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"

namespace MENU {

namespace {
// Chapters start at atlas x 1024, so dates and comments drawn from x 0 are clipped before that
// point and never overwrite them.
constexpr int kChapterX = 1024;   // chapters, and the popup lines, start here
// Atlas line where the comment strips begin, below the date and chapter strips of 48-line rows.
constexpr int kCommentY = 514;    // comments of the rows, and the popup lines
constexpr int kPopupLinePitch = 64;

// Page 0 is 39 wide at x 410; the other pages are 38 wide from x 449, so page 2 sits at x 487 with
// its chip at source x 471, and srcY selects the plain (44), current (70) or hovered current (96)
// look.
ItemRect PageRect(int p, float srcY) {
    return {p == 0 ? 410.0f : 449.0f + 38 * (p - 1), 60, p == 0 ? 39.0f : 38.0f, 25, 391.0f + 40 * p, srcY};
}
constexpr ItemRect kBackRect = {702, 6, 98, 42, 391, 1};
constexpr ItemRect kRouteMapRect = {10, 54, 194, 38, 1, 1};

// Copies text into a caller's buffer within its capacity, always terminated.
void CopyOut(const std::u16string& text, char16_t* out, int capacity) {
    // Nothing is written without a buffer; a capacity of 1 receives only the terminator.
    if (!out || capacity <= 0) return;
    // At most capacity - 1 characters fit: 300 characters copied into 256 keep the first 255.
    size_t n = std::min(text.size(), size_t(capacity - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

// Widens each byte to one char16_t, which is enough for the ASCII digits and day names built here.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Terminated(const char16_t* buffer, int capacity) {
    // Stops at the first terminator or at capacity, so a buffer without a terminator still gives
    // at most capacity characters.
    return std::u16string(buffer, std::find(buffer, buffer + capacity, u'\0'));
}
}  // namespace

// ---- caption texts ----------------------------------------------------------

void SaveLoad::FormatCaptionAt(const std::tm& t, int story, bool english, char16_t* date, int dateCapacity,
                               char16_t* chapter, int chapterCapacity) {
    static const char* const kEnglishDays[7] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};
    static const char16_t* const kJapaneseDays[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    // An out-of-range weekday falls back to index 0 rather than reading past the day tables.
    const int day = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    char a[64];
    char b[64];
    std::u16string dateText, chapterText;
    if (english) {
        // In English, month and day are padded with spaces to two places and hours and minutes
        // with zeros, so month 7 appears as " 7" and 9 minutes as "09".
        std::snprintf(a, sizeof a, "%2d/%2d/%4d(%s)%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                      kEnglishDays[day], t.tm_hour, t.tm_min);
        dateText = Ascii(a);
        // The English chapter is the story number in two digits, so 3 gives "03".
        std::snprintf(b, sizeof b, "%02d", story);
        chapterText = Ascii(b);
    } else {
        // The Japanese date gives year, month and day, each followed by its kanji, then the
        // weekday in parentheses and the time.
        std::snprintf(a, sizeof a, "%4d", t.tm_year + 1900);
        dateText = Ascii(a) + u"年";
        std::snprintf(a, sizeof a, "%2d", t.tm_mon + 1);
        dateText += Ascii(a) + u"月";
        std::snprintf(a, sizeof a, "%2d", t.tm_mday);
        dateText += Ascii(a) + u"日(" + kJapaneseDays[day] + u")";
        std::snprintf(a, sizeof a, "%02d:%02d", t.tm_hour, t.tm_min);
        dateText += Ascii(a);
        std::snprintf(b, sizeof b, "%d", story);
        // The Japanese chapter wraps the unpadded number, as in 第3話 for story 3.
        chapterText = u"第" + Ascii(b) + u"話";
    }
    CopyOut(dateText, date, dateCapacity);
    CopyOut(chapterText, chapter, chapterCapacity);
}

void SaveLoad::FormatCaption(char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                             IEngine* engine) {
    // Captions use the local time at the moment of saving.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatCaptionAt(local, GetStory(engine), engine->GetUseEnglish() != 0, date, dateCapacity, chapter,
                    chapterCapacity);
}

// Widths in atlas pixels: a non-ASCII character takes 45, ASCII in Japanese mode 24, and English
// letters vary, so "Mil" takes 35 + 17 + 17 = 69.
int SaveLoad::GlyphAdvance(char16_t ch, bool english) {
    if (ch >= 0x80) return 45;
    if (!english) return 24;
    switch (ch) {
        case u'I': case u'i': case u'j': case u'l': return 17;
        case u'M': case u'Q': case u'W': return 35;
        case u'm': case u'w': return 32;
        default: return ch >= u'A' && ch <= u'Z' ? 28 : 24;
    }
}

int SaveLoad::DrawText(const std::u16string& text, size_t maxChars, int x, int y, int limitX) {
    int width = 0;
    const size_t n = std::min(text.size(), maxChars);
    for (size_t i = 0; i < n; ++i) {
        // A glyph is drawn only if its whole cell ends by limitX, but its width is still counted,
        // so the result is the width of the full text.
        if (x + width + GlyphCanvas::kCell <= limitX) captions.Draw(x + width, y, text[i]);
        width += GlyphAdvance(text[i], english);
    }
    return width;
}

// ---- comments ---------------------------------------------------------------

void SaveLoad::SetComment(const char16_t* text) {
    commentText = text ? text : u"";
    // The comment goes to a buffer of 256 characters with its terminator.
    if (commentText.size() > size_t(kTextCapacity - 1)) commentText.resize(kTextCapacity - 1);
    // Setting the comment arms the save; the next Process call writes the slot.
    savePending = 1;
}

bool SaveLoad::HasComment(int row) const {
    auto it = comments.find(row);
    // An empty comment counts as none, so its row opens no popup and plays no sound.
    return it != comments.end() && !it->second.empty();
}

std::u16string SaveLoad::GetComment(int row) const {
    auto it = comments.find(row);
    return it == comments.end() ? std::u16string() : it->second;
}

// ---- layout -----------------------------------------------------------------

void SaveLoad::PlaceCaption(ISprite* sprite, float x, float y, float w, float h) {
    // Positions are in base pixels, scaled and shifted down by offsetY like the screen's other
    // sprites.
    if (sprite) sprite->SetRect(scale * x, scale * (offsetY + y), scale * w, scale * h, 1.0f);
}

void SaveLoad::MapCaption(ISprite* sprite, float x, float y, float w, float h) {
    SetTexturePixels(sprite, captions.Texture(), x, y, w, h);
}

void SaveLoad::CreateCaptionSprite(IFaceHolder<ISprite>& holder) {
    holder.Assign(Create<ISprite>(kKindSprite));
    // A sprite that cannot be created stays empty; PlaceCaption and the draw helper check for
    // that.
    if (holder) holder->Create(0, 1);
}

void SaveLoad::PlaceCurrentPageSprites() {
    const ItemRect normal = PageRect(page, 70), hovered = PageRect(page, 96);
    PlaceChipItem(currentPageSprite.Get(), normal);
    PlaceChipItem(currentPageHoverSprite.Get(), hovered);
}

void SaveLoad::PlaceChipSprites() {
    PlaceSprite(backHighlight.Get(), kBackRect);
    PlaceSprite(routeMapHighlight.Get(), kRouteMapRect);
    for (int i = 0; i < kRows; ++i) PlaceSprite(rowHighlights[i].Get(), SaveRowRect(i));
    for (int p = 0; p < kPages; ++p) PlaceSprite(pageHighlights[p].Get(), PageRect(p, 44));
    PlaceCurrentPageSprites();
}

void SaveLoad::PlaceCaptionSprites() {
    // English dates move 5 pixels right and English chapters 15.
    const float englishShift = english ? 5.0f : 0.0f;
    for (int i = 0; i < kRows; ++i) {
        const ItemRect row = SaveRowRect(i);
        PlaceCaption(dateSprites[i].Get(), row.x + 1 + englishShift, row.y + 4.5f, 252, 24);
        MapCaption(dateSprites[i].Get(), 0, 48.0f * i + 2, 548, 48);
        PlaceCaption(chapterSprites[i].Get(), row.x + 262.5f + (english ? 15.0f : 0.0f), row.y + 4.5f, 252, 24);
        MapCaption(chapterSprites[i].Get(), kChapterX, 48.0f * i + 2, 548, 48);
        // Comment sprites exist only when text input is on, so they are placed and mapped only
        // then.
        if (commentsEnabled) {
            const ItemRect c = CommentBalloonRect(i);
            PlaceCaption(commentSprites[i].Get(), c.x + 2, c.y + 4.5f, 494, 24);
            MapCaption(commentSprites[i].Get(), 0, 48.0f * i + kCommentY, 986, 48);
        }
    }
    // The three popup line sprites are only mapped here; LayoutCommentPopup places them each time
    // the popup shows.
    for (int l = 0; l < 3; ++l)
        MapCaption(popupLines[l].Get(), kChapterX, float(kCommentY + kPopupLinePitch * l), 986, 64);
}

void SaveLoad::RefreshCaptions() {
    PlaceCurrentPageSprites();
    // The whole atlas and the comment map are cleared, so everything shown is rebuilt from the
    // engine on each call.
    captions.Clear();
    comments.clear();
    for (int i = 0; i < kRows; ++i) {
        char16_t date[kTextCapacity] = {}, chapter[kTextCapacity] = {}, comment[kTextCapacity] = {};
        // A slot the engine cannot load is listed too (answer 2), so that no
        // save seems lost; picking it tells the player what is wrong.
        slotUsed[i] = engine->GetSaveInfo(page * kRows + i, date, kTextCapacity, chapter, kTextCapacity, comment,
                                          kTextCapacity);
        // An empty slot draws nothing and gets no comment entry.
        if (!slotUsed[i]) continue;
        const int y = 48 * i + 2;
        // A date keeps to 20 characters (21 in English) and to the atlas area left of the
        // chapters.
        DrawText(Terminated(date, kTextCapacity), english ? 21 : 20, 0, y, kChapterX);
        DrawText(Terminated(chapter, kTextCapacity), 20, kChapterX, y, GlyphCanvas::kAtlasWidth);
        if (commentsEnabled) {
            comments[i] = Terminated(comment, kTextCapacity);
            // A comment keeps to its own part of the atlas, left of the chapters.
            const int width = DrawText(comments[i], english ? 40 : 20, 0, 48 * i + kCommentY, kChapterX);
            if (english) {
                const ItemRect c = CommentBalloonRect(i);
                // English comments are centred: a width of 600 moves the sprite 235.5 - 150 = 85.5
                // pixels right, and text wider than 942 is not moved.
                PlaceCaption(commentSprites[i].Get(), c.x + 2 + std::max(0.0f, 235.5f - width / 4.0f),
                             c.y + 4.5f, 494, 24);
            }
        }
    }
    // A single upload after all rows updates the texture once per refresh.
    captions.Upload();
}

int SaveLoad::LayoutCommentPopup(int s) {
    // Runs on every draw while a comment is hovered, so the atlas is rebuilt first and the popup
    // lines are then drawn beside the comment strips.
    RefreshCaptions();
    popupLineCount = 0;
    // A row out of range, or one without a comment, shows no popup.
    if (s < 0 || s >= kRows || !HasComment(s)) return 0;
    const int perLine = english ? 40 : 20;
    // At most three lines' worth is laid out: 60 characters in Japanese, 120 in English.
    std::u16string text = comments[s].substr(0, size_t(perLine) * 3);
    popupLineCount = 1;
    int lineWidth[3] = {0, 0, 0};
    int x = kChapterX, y = kCommentY, onLine = 0, lines = 1;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i];
        // Lines past the third are not shown and not drawn.
        if (lines <= 3) captions.Draw(x, y, c);
        x += GlyphAdvance(c, english);
        ++onLine;
        // Japanese breaks after every perLine characters; English after a
        // space when the next word would reach the end of the line.
        bool lineEnds = false;
        if (!english) {
            // In Japanese, a comment of 45 characters breaks after characters 20 and 40, giving
            // three lines.
            lineEnds = (i + 1) % perLine == 0;
        } else if (c == u' ') {
            int word = 0;
            while (i + 1 + word < n && text[i + 1 + word] != u' ') ++word;
            // In English, at a space, the line ends if the characters on it plus the next word
            // reach 40.
            lineEnds = onLine + word >= perLine;
        }
        if (lineEnds) {
            if (lines <= 3) lineWidth[lines - 1] = x - kChapterX;
            y += kPopupLinePitch;
            x = kChapterX;
            onLine = 0;
            ++lines;
        }
    }
    // Records the width of the line in progress, which is empty when the text ended on a break.
    if (lines <= 3) lineWidth[lines - 1] = x - kChapterX;
    popupLineCount = std::min(lines, 3);
    captions.Upload();

    // The box grows with the lines; near the bottom it sits on the rows above
    // and moves down by what it does not need.
    const ItemRect row = CommentBalloonRect(CommentBalloonOf(s));
    // Counts whole lines by length alone, so 25 Japanese characters give 1.
    const int full = n / perLine;
    const BalloonFit box = FitCommentBalloon(s, full);
    // The text moves down with the box, by whole lines of the caption picture.
    const float textShift = s >= 8 && full < 2 ? 32.0f * (2 - full) : 0.0f;
    if (popupBox) {
        // The box keeps the balloon row's x and width but takes the fitted height and shift.
        popupBox->SetRect(scale * (row.x - 0.5f), scale * (offsetY + row.y + box.shift - 0.5f), scale * (row.w + 1),
                          scale * (box.height + 1), 1.0f);
        SetChipRect(popupBox.Get(), row.srcX, row.srcY, row.w, row.h);
    }
    for (int l = 0; l < popupLineCount; ++l) {
        // Each English line is centred on its own width, as the row comments are.
        const float centring = english ? std::max(0.0f, 235.5f - lineWidth[l] / 4.0f) : 0.0f;
        // Lines stack 32 screen pixels apart, half their 64-line atlas pitch.
        PlaceCaption(popupLines[l].Get(), row.x + 2 + centring, row.y + 4.5f + textShift + 32.0f * l, 494, 32);
    }
    return 1;
}

// ---- popup picture ----------------------------------------------------------

bool SaveLoad::LoadPopupPicture(const char16_t* path) {
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(path));
    if (!file) {
        engine->LogError(english ? u" Unable to open file %s\n" : u"ファイル「%s」を開けません。\n", path);
        return false;
    }
    popupBuffer.Assign(Create<IFBuffer>(kKindFrameBuffer));
    popupTexture.Assign(Create<ITexture>(kKindTexture));
    popupSprite.Assign(Create<ISprite>(kKindSprite));
    if (popupBuffer && popupTexture && popupSprite) {
        popupBuffer->LoadPNG(file.Get());
        // The file is released once its PNG is in the frame buffer; the buffer is kept so the
        // texture can be rebuilt after a device reset.
        file.Reset();
        if (popupTexture->CreateFromFrameBuffer(popupBuffer.Get(), 1)) {
            popupSprite->Create(0, 1);
            PlacePopupPicture();
            SetWholeTexture(popupSprite.Get(), popupTexture.Get());
            return true;
        }
    }
    // On any failure all three objects are dropped, so DrawContents shows no popup picture.
    LogTextureError(false);
    popupSprite.Reset();
    popupTexture.Reset();
    popupBuffer.Reset();
    return false;
}

void SaveLoad::PlacePopupPicture() {
    if (popupSprite) popupSprite->SetRect(-0.5f, offsetY - 0.5f, baseWidth, baseHeight, 1.0f);
}

// ---- lifecycle --------------------------------------------------------------

void SaveLoad::LoadShapedMap() { LoadShapedClickMap(u"System/SaveLoad/SaveLoad"); }

int32_t SaveLoad::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    // Cleared before the pictures load, so a screen that cannot show itself
    // hands back nothing from an earlier opening, nor loads a slot that was
    // highlighted then.
    ResetHighlight();
    lastHoverItem = -1;
    savePending = 0;
    toRouteMap = 0;
    keepBgm = 0;
    // Save mode picks the save picture and later loads the popup; load mode picks the load
    // picture.
    const char16_t* base = saveMode ? u"System/SaveLoad/Save.png" : u"System/SaveLoad/Load.png";
    if (!LoadImages(base, u"System/SaveLoad/SaveLoad_Chip.png")) return 0;
    english = engine->GetUseEnglish() != 0;
    commentsEnabled = engine->GetTextInput() != 0;
    // The page from an earlier opening is kept, but clamped into range.
    page = std::clamp(page, 0, kPages - 1);
    LoadShapedMap();

    CreateItemSprite(backHighlight, kBackRect);
    CreateItemSprite(routeMapHighlight, kRouteMapRect);
    for (int i = 0; i < kRows; ++i) CreateItemSprite(rowHighlights[i], SaveRowRect(i));
    popupBox.Assign(Create<ISprite>(kKindSprite));
    if (popupBox) popupBox->Create(0, 1);
    for (int p = 0; p < kPages; ++p) CreateItemSprite(pageHighlights[p], PageRect(p, 44));
    CreateCaptionSprite(currentPageSprite);
    CreateCaptionSprite(currentPageHoverSprite);

    // If the atlas cannot be created, only an error is logged; DrawContents skips the captions
    // because it checks IsReady.
    if (!captions.Create(engine, GlyphCanvas::kAtlasWidth, GlyphCanvas::kAtlasHeight)) LogTextureError(true);
    for (int i = 0; i < kRows; ++i) {
        CreateCaptionSprite(dateSprites[i]);
        CreateCaptionSprite(chapterSprites[i]);
        if (commentsEnabled) CreateCaptionSprite(commentSprites[i]);
    }
    for (auto& line : popupLines) CreateCaptionSprite(line);
    PlaceCaptionSprites();
    RefreshCaptions();
    // Only save mode needs the popup picture; if it fails to load, it is simply not drawn.
    if (saveMode) LoadPopupPicture(u"System/SaveLoad/Popup_Save.png");

    toRouteMap = 0;
    closeRequest = 0;
    keepBgm = 0;
    savePending = 0;
    // Starting with the current hover as the last one keeps an item hovered at opening from
    // playing the comment sound.
    lastHoverItem = hoverItem;
    device = newDevice;
    engine->SetStartRequest(-1);
    return 1;
}

int32_t SaveLoad::Term() {
    // If the base images cannot be released, Term reports failure and keeps everything else.
    if (!ReleaseImages()) return 0;
    captions.Release();
    popupSprite.Reset();
    popupTexture.Reset();
    popupBuffer.Reset();
    backHighlight.Reset();
    routeMapHighlight.Reset();
    popupBox.Reset();
    currentPageSprite.Reset();
    currentPageHoverSprite.Reset();
    for (int i = 0; i < kRows; ++i) {
        rowHighlights[i].Reset();
        pageHighlights[i].Reset();
        dateSprites[i].Reset();
        chapterSprites[i].Reset();
        commentSprites[i].Reset();
    }
    for (auto& line : popupLines) line.Reset();
    comments.clear();
    return 1;
}

int32_t SaveLoad::OnLostDevice() {
    // The atlas and popup texture are invalidated before the base handles its own resources;
    // OnResetDevice rebuilds them.
    captions.Invalidate();
    if (saveMode && popupTexture) popupTexture->Invalidate();
    return menuBase::OnLostDevice();
}

int32_t SaveLoad::OnResetDevice(IGfxDevice* newDevice) {
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    if (!loaded) return 1;
    LoadShapedMap();
    PlaceChipSprites();
    captions.Recreate(u"SaveLoad");
    PlaceCaptionSprites();
    RefreshCaptions();
    if (saveMode && popupTexture) {
        // The popup texture is rebuilt from the frame buffer kept since loading, not from the
        // file.
        if (!popupTexture->CreateFromFrameBuffer(popupBuffer.Get(), 1)) LogTextureError(false);
        PlacePopupPicture();
    }
    return 1;
}

// ---- slots ------------------------------------------------------------------

void SaveLoad::SaveToSlot(int row) {
    // The chapter buffer holds 16 characters, so a longer chapter text is cut to 15.
    char16_t date[kTextCapacity] = {}, chapter[16] = {}, comment[kTextCapacity] = {};
    FormatCaption(date, kTextCapacity, chapter, 16, engine);
    // Without text input the comment stays empty.
    if (commentsEnabled) CopyOut(commentText, comment, kTextCapacity);
    // Slots are numbered across pages: row 2 of page 3 is slot 3 * kRows + 2.
    const int slot = page * kRows + row;
    if (engine->SaveGame(slot, date, chapter, comment)) return;
    // The engine has told the player why the save failed (in a box, and in one
    // line of the log); the screen sounds it, and the row keeps the slot it held.
    engine->PlaySystemSe(kSoundCancel);
}

bool SaveLoad::LoadFromSlot(int row) {
    // An empty row loads nothing, and the screen stays open.
    if (!SlotUsed(row)) return false;
    // From a slot it cannot load the screen stays (the engine told the player
    // which slot and why), and the game that runs goes on.
    if (!AskToStartFromSlot(engine, page * kRows + row)) return false;
    engine->SetMenuRequest(REQ_LEAVE_GAME);
    return true;
}

// While a save is pending nothing can be picked, which also hides every highlight and the current
// page mark.
int SaveLoad::IsSelectable(int item) const { return !savePending && item >= 0 && item < kItemCount ? 1 : 0; }

void SaveLoad::SetPage(int newPage) {
    // The current page and out-of-range pages are ignored, so the atlas is not redrawn for them.
    if (newPage == page || newPage < 0 || newPage >= kPages) return;
    page = newPage;
    RefreshCaptions();
}

int32_t SaveLoad::Select(int32_t item) {
    if (!IsSelectable(item)) return 1;
    // Row items and comment items both stand for a slot: item kItemComment0 + 2 is row 2.
    if (item < kRows || item >= kItemComment0) {
        const int row = item < kRows ? item : item - kItemComment0;
        if (!saveMode) return LoadFromSlot(row) ? 0 : 1;
        targetSlot = row;
        // With text input the save waits for the dialog's answer; without it the next Process call
        // saves at once.
        if (commentsEnabled)
            engine->OpenCommentDialog(GetComment(row).c_str());  // the dialog answers through SetComment
        else
            savePending = 1;
        // The screen stays open after a save pick.
        return 1;
    }
    // The remaining items below kItemBack are the page buttons.
    if (item < kItemBack) {
        SetPage(item - kItemPage0);
        return 1;
    }
    if (item == kItemBack) {
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    if (!saveMode) {  // the route-map button
        engine->SetMenuRequest(REQ_ROUTEMAP);
        toRouteMap = 1;
        keepBgm = 1;
        return 0;
    }
    // In save mode the route-map item does nothing.
    return 1;
}

void SaveLoad::MoveByKeys() {
    const int current = kItemPage0 + page;
    const int firstPage = kItemPage0, lastPage = kItemPage0 + kPages - 1;
    int& h = hoverItem;
    if (keyUp) {
        // Up moves through the rows; from the first row or no hover it goes to the current page's
        // button, from Back to the last row, and from any other item to Back.
        if (h >= 1 && h < kRows) --h;
        else if (h == 0 || h < 0) h = current;
        else if (h == kItemBack) h = kRows - 1;
        else h = kItemBack;
    } else if (keyDown) {
        // Down cycles the other way: through the rows, then Back, then the current page's button,
        // and from anything else to the first row.
        if (h >= 0 && h < kRows - 1) ++h;
        else if (h == kRows - 1) h = kItemBack;
        else if (h == kItemBack) h = current;
        else h = 0;
    } else if (keyLeft || keyRight) {
        if (keyLeft) {
            // Left and right walk the page buttons, plus the route-map button in load mode, and
            // wrap at the ends; other items stay where they are.
            if (h > firstPage && h <= lastPage) --h;
            else if (h == firstPage) h = saveMode ? lastPage : kItemRouteMap;
            else if (h == kItemRouteMap) h = lastPage;
        } else {
            if (h >= firstPage && h < lastPage) ++h;
            else if (h == lastPage) h = saveMode ? firstPage : kItemRouteMap;
            else if (h == kItemRouteMap) h = firstPage;
        }
        keyNavigation = 1;
        // Reaching a page button by keys also turns to that page.
        if (h >= firstPage && h <= lastPage && IsSelectable(h)) SetPage(h - kItemPage0);
        return;
    } else {
        return;
    }
    keyNavigation = 1;
}

int32_t SaveLoad::Process() {
    // A pending save runs on the frame after it was armed, and no input is read on that frame.
    if (saveMode && savePending) {
        SaveToSlot(targetSlot);
        RefreshCaptions();
        savePending = 0;
        return 1;
    }
    CursorStep();
    MoveByKeys();
    // A sound plays once when the hover moves onto a comment that has text.
    if (hoverItem != lastHoverItem && hoverItem >= kItemComment0 && hoverItem < kItemCount &&
        HasComment(hoverItem - kItemComment0))
        engine->PlaySystemSe(kSoundOpen);
    if (!DecideStep()) return 0;
    // Cancel closes the screen with no request.
    if (CancelStep()) {
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    lastHoverItem = hoverItem;
    return closeRequest ? 0 : 1;
}

// ---- drawing ----------------------------------------------------------------

void SaveLoad::DrawContents() {
    auto draw = [](const IFaceHolder<ISprite>& s) {
        if (s) s->Draw();
    };
    const int h = hoverItem;
    if (BindChipTexture()) {
        for (int i = 0; i < kRows; ++i)
            if ((h == i || h == i + kItemComment0) && IsSelectable(h)) draw(rowHighlights[i]);
        for (int j = 0; j < kPages; ++j)
            if (h == j + kItemPage0 && IsSelectable(h)) draw(pageHighlights[j]);
        // The current page's button is always marked, with its hover look when hovered, except
        // while a save is pending.
        if (IsSelectable(kItemPage0 + page)) draw(h == kItemPage0 + page ? currentPageHoverSprite : currentPageSprite);
        if (h == kItemBack && IsSelectable(h)) draw(backHighlight);
        if (h == kItemRouteMap && IsSelectable(h) && !saveMode) draw(routeMapHighlight);
    }
    if (captions.IsReady()) {
        BindTexture(device, captions.Texture());
        for (int i = 0; i < kRows; ++i) {
            draw(dateSprites[i]);
            draw(chapterSprites[i]);
            if (commentsEnabled) draw(commentSprites[i]);
        }
    }
    // The popup needs the chip picture for its box; LayoutCommentPopup returns 0 for rows without
    // a comment.
    if (chipLoaded && h >= kItemComment0 && h < kItemCount && LayoutCommentPopup(h - kItemComment0)) {
        // The chip texture is bound again, because the captions were bound last.
        BindChipTexture();
        draw(popupBox);
        BindTexture(device, captions.Texture());
        for (int l = 0; l < popupLineCount; ++l) draw(popupLines[l]);
    }
    // While a save is pending, the save popup picture is drawn over the whole base screen.
    if (saveMode && savePending && popupSprite) {
        BindTexture(device, popupTexture.Get());
        draw(popupSprite);
    }
}

}  // namespace MENU
