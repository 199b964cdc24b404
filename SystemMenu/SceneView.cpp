/*
 * Runs the replay gallery screen. Init builds every sprite and the glyph canvas, then LoadMode
 * loads the pictures of the tab held in mode and lays out its controls and first page; Term
 * releases them all again. Items are plain numbers: 0..2 are shared by both tabs and the rest mean
 * different things per tab, so IsSelectable, the Move functions, DrawContents and Select all
 * branch on mode before reading hoverItem. On the scenes tab a pick either opens the variant popup
 * or queues the first script, and NextChapter and SelectReadCheck then walk the chosen list while
 * the replay runs.
 */
#include "SystemMenu/SceneView.h"

#include <algorithm>
#include <cstdio>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuLog.h"
#include "SystemMenu/Menus.h"
#include "SystemMenu/SaveRows.h"
#include "SystemMenu/SceneTable.h"
#include "SystemMenu/SpriteTextures.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {

// Items shared by both tabs.
constexpr int kItemScenesTab = 0;
// Each tab item equals the mode it opens, so Select assigns the item straight to mode and
// DrawContents compares hoverItem with mode.
constexpr int kItemPlayDataTab = 1;
constexpr int kItemReturn = 2;
// Scenes tab.
constexpr int kScenePageFirst = 3;   // 3..6
// Twelve positions, four per row in three rows; MoveScenes steps by 4 for up and down and tests (h
// - kPositionFirst) % 4 to find the row ends.
constexpr int kPositionFirst = 7;    // 7..18
constexpr int kPositionLast = 18;
// Play-data tab.
constexpr int kRowFirst = 3;         // 3..12
constexpr int kRowLast = 12;
constexpr int kDataPageFirst = 13;   // 13..22
constexpr int kDataPageLast = 22;
// A row's comment item is kCommentFirst plus the same row index, so item - kRowFirst and item -
// kCommentFirst both yield the row j.
constexpr int kCommentFirst = 23;    // 23..32
constexpr int kCommentLast = 32;

// Size in char16_t of each text buffer passed to GetSaveInfo; its last element is forced to 0
// after the call.
constexpr int kTextCapacity = 260;

// Highlights of the scenes tab, play-data tab and return button, indexed directly by items 0..2.
const ItemRect kTopHighlights[3] = {
    {10, 54, 194, 38, 1, 1}, {204, 54, 194, 38, 196, 1}, {702, 6, 98, 42, 391, 1}};

// Copies the active tab's highlight (mode 1 picks the play-data one, any other mode the scenes
// one) and only swaps the source row, so the sign sits exactly over that tab; LayOutControls
// passes 40 for the plain sign and 79 for the highlighted one.
ItemRect CurrentTab(int mode, float srcY) {
    ItemRect r = kTopHighlights[mode == 1 ? 1 : 0];
    r.srcY = srcY;
    return r;
}

// Scenes tab page buttons; look 0 highlight, 1 current page, 2 current page highlighted.
ItemRect ScenePageButton(int k, int look) {
    // k must lie in 0..3 and look in 0..2, the sizes of these tables; look chooses source row 44,
    // 70 or 96.
    static const float xs[4] = {639, 677, 715, 753};
    static const float srcXs[4] = {391, 431, 471, 511};
    static const float srcYs[3] = {44, 70, 96};
    ItemRect r{xs[k], 60, 38, 25, srcXs[k], srcYs[look]};
    // The first button's current-page looks start one pixel further left and are one pixel wider:
    // k=0 with look 1 gives x 638 and w 39 instead of 639 and 38.
    if (look != 0 && k == 0) {
        r.x = 638;
        r.w = 39;
    }
    return r;
}

// Source x steps 40 per page from 391, and only the first button is 39 wide; for example k=2 gives
// x 487, width 38, srcX 471.
ItemRect DataPageButton(int k, int look) {
    static const float xs[10] = {410, 449, 487, 525, 563, 601, 639, 677, 715, 753};
    static const float srcYs[3] = {44, 70, 96};
    return {xs[k], 60, k == 0 ? 39.0f : 38.0f, 25, 391.0f + 40 * k, srcYs[look]};
}

// Position i sits at column i % 4 and row i / 4; for example i=6 is column 2, row 1, drawn at
// (406, 213) from source (331, 217). Source cells step 165 across and 95 down, one pixel more than
// the 164 x 94 frame.
ItemRect Frame(int i) {
    static const float xs[4] = {55, 230, 406, 581};
    static const float ys[3] = {107, 213, 318};
    const int c = i % 4, r = i / 4;
    return {xs[c], ys[r], 164, 94, 1.0f + 165 * c, 122.0f + 95 * r};
}

// A thumbnail's look on the thumbnail picture: normal or highlighted.
ItemRect Thumbnail(int i, bool highlighted) {
    // Keeps the frame's screen place and size and points the source into the thumbnail texture:
    // plain cells start at row 286 and highlighted ones at row 1, so i=5 highlighted samples (166,
    // 96).
    ItemRect r = Frame(i);
    r.srcX = 1.0f + 165 * (i % 4);
    r.srcY = (highlighted ? 1.0f : 286.0f) + 95 * (i / 4);
    return r;
}

// Name part of the picture paths: mode 1 reads the PlayData pictures and any other mode the HScene
// ones.
std::u16string TabName(int mode) { return mode == 1 ? u"PlayData" : u"HScene"; }

}  // namespace

// ---- Opening and closing ----------------------------------------------------

void SceneView::CreateSprites() {
    // Each sprite gets its own holder from the engine. If creation fails the holder stays empty
    // and Create is skipped; DrawContents tests each holder before drawing.
    auto make = [this](IFaceHolder<ISprite>& holder) {
        holder.Assign(Create<ISprite>(kKindSprite));
        if (holder) holder->Create(0, 1);
    };
    for (auto& s : topHighlights) make(s);
    make(currentTab);
    make(currentTabHighlighted);
    for (auto& s : pageHighlights) make(s);
    make(currentPage);
    make(currentPageHighlighted);
    for (int i = 0; i < kPositions; ++i) {
        make(frameSprites[i]);
        make(thumbSprites[i]);
        make(thumbHighlights[i]);
        // Clears the per-position flags so nothing is drawn or selectable until LoadScenePage
        // fills them.
        entryUnlocked[i] = entryExists[i] = 0;
    }
    make(balloonSprite);
    for (int j = 0; j < kRows; ++j) {
        make(dateSprites[j]);
        make(chapterSprites[j]);
        // Comment sprites are made only when the engine offered text input at Init, which is why
        // Init sets textInput before CreateSprites; DrawContents also draws them only under
        // textInput.
        if (textInput) make(commentSprites[j]);
    }
    make(balloonTextSprite);
}

void SceneView::ReleaseSprites() {
    for (auto* group : {frameSprites, thumbSprites, thumbHighlights})
        for (int i = 0; i < kPositions; ++i) group[i].Reset();
    currentPage.Reset();
    for (auto& s : pageHighlights) s.Reset();
    currentPageHighlighted.Reset();
    for (auto& s : topHighlights) s.Reset();
    currentTab.Reset();
    currentTabHighlighted.Reset();
    balloonSprite.Reset();
    for (int j = 0; j < kRows; ++j) {
        dateSprites[j].Reset();
        chapterSprites[j].Reset();
        commentSprites[j].Reset();
    }
    balloonTextSprite.Reset();
}

// The order matters here. engine must be stored before GetTextInput is called, textInput must be
// set before CreateSprites, and the sprites and canvas must exist before LoadMode places and
// textures them. The return value is LoadMode's, 0 when the tab pictures failed to load.
int32_t SceneView::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    textInput = engine->GetTextInput() ? 1 : 0;
    CreateSprites();
    captions.Create(engine, GlyphCanvas::kAtlasWidth, GlyphCanvas::kAtlasHeight);
    balloonRow = -1;
    // mode is not reset here, so the gallery reopens on the tab it was left on.
    const int ok = LoadMode();
    // Clears the replay state; NextChapter and SelectReadCheck read entry, variant and
    // listPosition once a replay runs.
    entry = -1;
    variant = -1;
    listPosition = 0;
    std::fill(std::begin(selectRead), std::end(selectRead), 0);
    replayStarted = 0;
    closeRequest = 0;
    popupRequested = 0;
    device = newDevice;
    // A new opening ends whatever replay ran before on the engine's side.
    engine->SetStartRequest(-1);
    engine->SetScriptListMode(0);
    engine->SetReplayMode(0);
    // Starts lastHoverItem equal to the current hover so that Process does not play the open sound
    // for a comment the cursor already rests on.
    lastHoverItem = hoverItem;
    return ok;
}

int32_t SceneView::Term() {
    // Returns 1 only if ReleaseImages reports loaded pictures; the sprites and the canvas are torn
    // down either way.
    const bool wasLoaded = ReleaseImages();
    // The sprites and captions made by an Init whose pictures failed go too.
    ReleaseThumbnails();
    ReleaseSprites();
    captions.Release();
    comments.clear();
    balloonRow = -1;
    return wasLoaded ? 1 : 0;
}

int SceneView::LoadMode() {
    // For example, mode 1 reads System/Replay/Replay_PlayData.png and Replay_PlayData_Chip.png.
    const std::u16string base = u"System/Replay/Replay_" + TabName(mode);
    ReleaseImages();
    // On failure nothing is laid out and page keeps its old value; Init passes this 0 on as its
    // own result.
    if (!LoadImages((base + u".png").c_str(), (base + u"_Chip.png").c_str())) return 0;
    LoadTabClickMap();
    // Every tab switch starts at the first page.
    page = 0;
    if (mode == 0) {
        LayOutControls();
        LoadScenePage();
    } else {
        // The play-data tab draws no thumbnails, so the scene picture is freed; the thumbSprites
        // holders remain and are reused as row highlights.
        ReleaseThumbnails();
        LayOutControls();
        LoadPlayDataPage();
    }
    return 1;
}

void SceneView::LoadTabClickMap() { LoadShapedClickMap(u"System/Replay/Replay_" + TabName(mode)); }

// ---- Placing ------------------------------------------------------------------

// The controls of the shown tab: the top highlights and tab signs, the page
// highlights, and the scene frames or the play-data row highlights.
void SceneView::LayOutControls() {
    for (int i = 0; i < 3; ++i) PlaceChipItem(topHighlights[i].Get(), kTopHighlights[i]);
    PlaceChipItem(currentTab.Get(), CurrentTab(mode, 40));
    PlaceChipItem(currentTabHighlighted.Get(), CurrentTab(mode, 79));
    // Only the shown tab's buttons are placed: four scene pages with the twelve frames, or ten
    // data pages with the first kRows thumbSprites as row highlights.
    if (mode == 0) {
        for (int k = 0; k < kScenePages; ++k) PlaceChipItem(pageHighlights[k].Get(), ScenePageButton(k, 0));
        for (int i = 0; i < kPositions; ++i) PlaceChipItem(frameSprites[i].Get(), Frame(i));
    } else {
        for (int k = 0; k < kDataPages; ++k) PlaceChipItem(pageHighlights[k].Get(), DataPageButton(k, 0));
        for (int j = 0; j < kRows; ++j) PlaceChipItem(thumbSprites[j].Get(), SaveRowRect(j));
    }
}

void SceneView::PlaceCurrentPage() {
    // page indexes the button tables directly, so it must stay within the shown tab's page count.
    const ItemRect now = mode == 0 ? ScenePageButton(page, 1) : DataPageButton(page, 1);
    const ItemRect lit = mode == 0 ? ScenePageButton(page, 2) : DataPageButton(page, 2);
    PlaceChipItem(currentPage.Get(), now);
    PlaceChipItem(currentPageHighlighted.Get(), lit);
}

void SceneView::LoadScenePage() {
    PlaceCurrentPage();
    // If the page's thumbnail picture is missing or fails to load, thumbLoaded stays 0 and
    // DrawContents skips the thumbnails, while the frames and unlock flags below still update.
    if (LoadThumbnails()) {
        ITexture* t = thumbTexture.Get();
        for (int i = 0; i < kPositions; ++i) {
            for (bool lit : {false, true}) {
                const ItemRect r = Thumbnail(i, lit);
                ISprite* s = (lit ? thumbHighlights[i] : thumbSprites[i]).Get();
                PlaceSprite(s, r);
                SetTexturePixels(s, t, r.srcX, r.srcY, r.w, r.h);
            }
        }
    }
    for (int i = 0; i < kPositions; ++i) {
        // Entry numbers run across pages, so page 3, position 4 is entry 40; positions whose
        // number reaches kSceneCount are marked missing.
        const int e = page * kPositions + i;
        entryExists[i] = e < kSceneCount ? 1 : 0;
        // Unlocked requires the entry to exist, and the && stops SceneAt from being asked for a
        // number at or past kSceneCount.
        entryUnlocked[i] = entryExists[i] && engine->GetSystemBool(SceneAt(e).own.unlockFlag) ? 1 : 0;
    }
}

void SceneView::ReleaseThumbnails() {
    thumbTexture.Reset();
    thumbBuffer.Reset();
    thumbLoaded = 0;
}

int SceneView::LoadThumbnails() {
    ReleaseThumbnails();
    char16_t path[64];
    char name[64];
    // File names count pages from 1, so page 0 reads Replay_Thm01.png.
    std::snprintf(name, sizeof name, "System/Replay/Replay_Thm%02d.png", page + 1);
    // Widens the ASCII name character by character into the UTF-16 path and copies its terminator
    // too.
    std::copy(name, name + std::char_traits<char>::length(name) + 1, path);
    // A missing picture returns 0 quietly; only a failed load releases the partial state and logs
    // the error.
    switch (LoadPicture(path, thumbBuffer, thumbTexture)) {
        case PictureLoad::kLoaded:
            thumbLoaded = 1;
            return 1;
        case PictureLoad::kMissing: return 0;
        case PictureLoad::kFailed: break;
    }
    ReleaseThumbnails();
    LogReplayTextureError();
    return 0;
}

void SceneView::LogReplayTextureError() { MENU::LogTextureError(engine, u"Replay"); }

void SceneView::LoadPlayDataPage() {
    PlaceCurrentPage();
    // The captions are redrawn for the new page, which wipes any balloon drawn into them, so the
    // next hover must rebuild it.
    balloonRow = -1;
    // Without a ready canvas the text sprites keep their previous places.
    if (!RefreshCaptions()) return;
    ITexture* t = captions.Texture();
    for (int j = 0; j < kRows; ++j) {
        const ItemRect row = SaveRowRect(j), b = CommentBalloonRect(j);
        // Texts sit 4.5 units below the row top; every coordinate is shifted by offsetY and
        // scaled, as the balloon is below.
        const float y = scale * (offsetY + row.y + 4.5f);
        if (ISprite* s = dateSprites[j].Get()) s->SetRect(scale * (row.x + 1), y, scale * 252, scale * 24, 1.0f);
        // Each row reads a 48-pixel band of the canvas: dates from x 0, chapters from x 1024, and
        // comments from x 0 at y 514 and down. This matches where RefreshCaptions draws them, with
        // 2 added to each band.
        SetTexturePixels(dateSprites[j].Get(), t, 0, 48.0f * j + 2, 548, 48);
        if (ISprite* s = chapterSprites[j].Get())
            s->SetRect(scale * (row.x + 262.5f), y, scale * 252, scale * 24, 1.0f);
        SetTexturePixels(chapterSprites[j].Get(), t, 1024, 48.0f * j + 2, 548, 48);
        if (ISprite* s = commentSprites[j].Get()) {
            s->SetRect(scale * (b.x + 2), scale * (offsetY + b.y + 4.5f), scale * 494, scale * 24, 1.0f);
            SetTexturePixels(s, t, 0, 48.0f * j + 514, 986, 48);
        }
    }
}

// ---- Texts of the play-data tab -------------------------------------------------

int SceneView::DrawText(const std::u16string& text, int maxChars, int x, int y) {
    // Draws at most maxChars code units, advancing 24 for ASCII ones and 45 for the rest; for
    // example "AB" followed by a kanji ends at x + 93. Returns how many were drawn.
    const int n = std::min<int>(int(text.size()), maxChars);
    for (int i = 0; i < n; ++i) {
        captions.Draw(x, y, text[i]);
        x += text[i] < 128 ? 24 : 45;
    }
    return n;
}

int SceneView::RefreshCaptions() {
    // When the canvas is not ready, slotUsed and comments keep their previous values.
    if (!captions.IsReady()) return 0;
    captions.Clear();
    comments.clear();
    for (int j = 0; j < kRows; ++j) {
        char16_t date[kTextCapacity] = {}, chapter[kTextCapacity] = {}, comment[kTextCapacity] = {};
        // A slot the engine cannot load is listed too (answer 2), as on the
        // load screen, so that no save seems lost; picking it says why.
        slotUsed[j] = engine->GetSaveInfo(page * kRows + j, date, kTextCapacity, chapter, kTextCapacity, comment,
                                          kTextCapacity);
        // Unused slots leave their bands blank, since Clear wiped the canvas above.
        if (!slotUsed[j]) continue;
        // The engine's texts are terminated within their buffers whatever it wrote.
        date[kTextCapacity - 1] = chapter[kTextCapacity - 1] = comment[kTextCapacity - 1] = 0;
        // Row j's band starts at 48 * j, so ten rows end at 480, and the comments are drawn 512
        // lower in the same column.
        const int y = 48 * j;
        // The English date is 21 characters long ("12/24/2026(Thu.)20:15").
        DrawText(date, engine->GetUseEnglish() ? 21 : 20, 0, y);
        // Chapters use the right half of the canvas, from x 1024.
        DrawText(chapter, 20, 1024, y);
        // Comments are stored and drawn only when the engine has text input; HasComment reads this
        // map.
        if (engine->GetTextInput()) {
            comments[j] = comment;
            DrawText(comment, 20, 0, y + 512);
        }
    }
    captions.Upload();
    return 1;
}

// A row counts only if its comment was stored and is non-empty; find avoids adding an entry from
// this const method.
int SceneView::HasComment(int row) const {
    auto it = comments.find(row);
    return it != comments.end() && !it->second.empty();
}

// Caches by row: hovering the same row again returns the earlier answer without redrawing. A new
// row redraws all captions, which also rebuilds comments, then draws up to 60 characters, 20 per
// line, into the canvas area at (1024, 512).
int SceneView::LayoutCommentPopup(int s) {
    if (s == balloonRow) return balloonShown;
    balloonRow = s;
    balloonShown = 0;
    RefreshCaptions();
    if (!HasComment(s)) return 0;
    const std::u16string& text = comments[s];
    const int n = std::min<int>(int(text.size()), 60);
    int x = 1024, y = 512;
    // On rows 8 and 9 short comments start lower: under 20 characters add 132, under 40 add 65,
    // longer ones add nothing; a 25-character comment on row 9 starts at y 577.
    if (s >= 8) y += n < 20 ? 132 : n < 40 ? 65 : 0;
    for (int i = 0; i < n; ++i) {
        captions.Draw(x, y, text[i]);
        x += text[i] < 128 ? 24 : 45;
        if ((i + 1) % 20 == 0) {
            y += 64;
            x = 1024;
        }
    }
    captions.Upload();

    // The balloon picture comes from the rect CommentBalloonOf picks for this row, and
    // FitCommentBalloon gets the number of full 20-character lines, so 45 characters pass 2.
    const ItemRect b = CommentBalloonRect(CommentBalloonOf(s));
    const BalloonFit fit = FitCommentBalloon(s, n / 20);
    if (ISprite* sprite = balloonSprite.Get()) {
        SetChipRect(sprite, b.srcX, b.srcY, b.w, b.h);
        sprite->SetRect(scale * (b.x - 0.5f), scale * (offsetY + fit.shift + b.y - 0.5f), scale * (472 + 1),
                        scale * (fit.height + 1), 1.0f);
    }
    if (ISprite* sprite = balloonTextSprite.Get()) {
        ITexture* t = captions.Texture();
        sprite->SetRect(scale * (b.x + 2), scale * (offsetY + b.y + 4.5f), scale * 494, scale * 96, 1.0f);
        // Samples a 986 x 192 area from (1024, 514), which covers the wrapped lines drawn above.
        SetTexturePixels(sprite, t, 1024, 514, 986, 192);
    }
    balloonShown = 1;
    return 1;
}

// ---- Drawing --------------------------------------------------------------------

void SceneView::DrawContents() {
    auto draw = [](IFaceHolder<ISprite>& s) {
        if (s) s->Draw();
    };
    // Everything drawn from the chip picture comes first, and all of it is skipped if the chip
    // texture cannot be bound.
    if (BindChipTexture()) {
        draw(currentPage);
        if (mode == 0) {
            for (int i = 0; i < kPositions; ++i)
                if (entryExists[i]) draw(frameSprites[i]);
        }
        // The hovered page button draws the highlighted current look when it is the current page,
        // otherwise the plain highlight.
        const int pageFirst = mode == 0 ? kScenePageFirst : kDataPageFirst;
        const int pages = mode == 0 ? kScenePages : kDataPages;
        const int k = hoverItem - pageFirst;
        if (k >= 0 && k < pages) draw(k == page ? currentPageHighlighted : pageHighlights[k]);
        // Top highlights are indexed directly by items 0..2.
        if (hoverItem >= 0 && hoverItem <= kItemReturn) draw(topHighlights[hoverItem]);
        // Because tab items equal modes, hovering the open tab swaps its sign for the highlighted
        // one.
        draw(hoverItem == mode ? currentTabHighlighted : currentTab);
        if (mode == 1) {
            // A row is lit when either its row item or its comment item is hovered.
            for (int j = 0; j < kRows; ++j)
                if (hoverItem == kRowFirst + j || hoverItem == kCommentFirst + j) draw(thumbSprites[j]);
        }
    }
    // Only selectable positions, meaning unlocked scenes, show a thumbnail; the frames above show
    // for every existing entry.
    if (mode == 0 && thumbLoaded && BindTexture(device, thumbTexture.Get())) {
        for (int i = 0; i < kPositions; ++i) {
            if (!IsSelectable(kPositionFirst + i)) continue;
            draw(thumbSprites[i]);
            if (hoverItem == kPositionFirst + i) draw(thumbHighlights[i]);
        }
    }
    if (mode == 1 && captions.IsReady() && BindTexture(device, captions.Texture())) {
        for (int j = 0; j < kRows; ++j) {
            draw(dateSprites[j]);
            draw(chapterSprites[j]);
            if (textInput) draw(commentSprites[j]);
        }
        // The balloon needs both textures, so the chip texture is bound again for its background
        // and then the canvas for its text.
        if (chipLoaded && hoverItem >= kCommentFirst && hoverItem <= kCommentLast &&
            LayoutCommentPopup(hoverItem - kCommentFirst)) {
            BindChipTexture();
            draw(balloonSprite);
            BindTexture(device, captions.Texture());
            draw(balloonTextSprite);
        }
    }
}

// ---- Input ----------------------------------------------------------------------

int SceneView::IsSelectable(int item) const {
    // The three shared items are always selectable. On the scenes tab page buttons always are and
    // positions only when unlocked; on the play-data tab every item from the first row to the last
    // comment is, page buttons included.
    if (item >= kItemScenesTab && item <= kItemReturn) return 1;
    if (mode == 0) {
        if (item >= kScenePageFirst && item < kPositionFirst) return 1;
        if (item >= kPositionFirst && item <= kPositionLast) return entryUnlocked[item - kPositionFirst];
        return 0;
    }
    return item >= kRowFirst && item <= kCommentLast ? 1 : 0;
}

// Nothing is reloaded when the page is already shown.
void SceneView::ShowPage(int newPage) {
    if (newPage == page) return;
    page = newPage;
    if (mode == 0)
        LoadScenePage();
    else
        LoadPlayDataPage();
}

// Up from the top row goes to the current page button and down from the bottom row to Return;
// other items go to Return on up and to the first position on down. Left and right run along the
// page buttons and tabs and wrap: right from item 6, the last page button, goes to the scenes tab,
// and left from the scenes tab back to item 6.
void SceneView::MoveScenes(bool up, bool down, bool left, bool right) {
    int& h = hoverItem;
    const int pageButton = page + kScenePageFirst;
    const bool position = h >= kPositionFirst && h <= kPositionLast;
    const bool pageItem = h >= kScenePageFirst && h < kPositionFirst;
    if (up) {
        if (h == kItemReturn) h = kPositionLast;
        else if (position && h < kPositionFirst + 4) h = pageButton;
        else if (position) h -= 4;
        else h = kItemReturn;
    } else if (down) {
        if (h == kItemReturn) h = pageButton;
        else if (position && h < kPositionFirst + 8) h += 4;
        else if (position) h = kItemReturn;
        else h = kPositionFirst;
    } else if (left) {
        if (position && (h - kPositionFirst) % 4 != 0) --h;
        else if (pageItem && h > kScenePageFirst) --h;
        else if (h == kScenePageFirst) h = kItemPlayDataTab;
        else if (h == kItemPlayDataTab) h = kItemScenesTab;
        else if (h == kItemScenesTab) h = kPositionFirst - 1;
    } else if (right) {
        if (position && (h - kPositionFirst) % 4 != 3) ++h;
        else if (pageItem && h < kPositionFirst - 1) ++h;
        else if (h == kPositionFirst - 1) h = kItemScenesTab;
        else if (h == kItemScenesTab) h = kItemPlayDataTab;
        else if (h == kItemPlayDataTab) h = kScenePageFirst;
    }
    // Moving onto a page button with left or right shows that page at once; up and down reach only
    // the current page button.
    if ((left || right) && h >= kScenePageFirst && h < kPositionFirst) ShowPage(h - kScenePageFirst);
}

// Up and down walk the rows: the top row goes up to the current page button and the last row down
// to Return. Comment items and page buttons go to Return on up and to the first row on down, while
// left and right only travel the page buttons and tabs.
void SceneView::MovePlayData(bool up, bool down, bool left, bool right) {
    int& h = hoverItem;
    const bool row = h >= kRowFirst && h <= kRowLast;
    const bool pageItem = h >= kDataPageFirst && h <= kDataPageLast;
    if (up) {
        if (row && h > kRowFirst) --h;
        else if (h == kRowFirst) h = page + kDataPageFirst;
        else if (h == kItemReturn) h = kRowLast;
        else h = kItemReturn;
    } else if (down) {
        if (row && h < kRowLast) ++h;
        else if (h == kRowLast) h = kItemReturn;
        else if (h == kItemReturn) h = page + kDataPageFirst;
        else h = kRowFirst;
    } else if (left) {
        if (pageItem && h > kDataPageFirst) --h;
        else if (h == kDataPageFirst) h = kItemPlayDataTab;
        else if (h == kItemPlayDataTab) h = kItemScenesTab;
        else if (h == kItemScenesTab) h = kDataPageLast;
    } else if (right) {
        if (pageItem && h < kDataPageLast) ++h;
        else if (h == kDataPageLast) h = kItemScenesTab;
        else if (h == kItemScenesTab) h = kItemPlayDataTab;
        else if (h == kItemPlayDataTab) h = kDataPageFirst;
    }
    // As on the scenes tab, moving sideways onto a page button shows that page.
    if ((left || right) && h >= kDataPageFirst && h <= kDataPageLast) ShowPage(h - kDataPageFirst);
}

// Returns 0 when the menu should end: when DecideStep fails, on cancel, or once closeRequest is
// set. lastHoverItem is updated only on the path that keeps running.
int32_t SceneView::Process() {
    popupRequested = 0;
    CursorStep();
    const bool up = keyUp, down = keyDown, left = keyLeft, right = keyRight;
    if (up || down || left || right) {
        keyNavigation = 1;
        if (mode == 0)
            MoveScenes(up, down, left, right);
        else
            MovePlayData(up, down, left, right);
    }
    // The open sound plays once per move onto a comment with text, because lastHoverItem catches
    // up at the end of the frame.
    if (mode == 1 && hoverItem != lastHoverItem && hoverItem >= kCommentFirst && hoverItem <= kCommentLast &&
        HasComment(hoverItem - kCommentFirst))
        engine->PlaySystemSe(kSoundOpen);
    if (!DecideStep()) return 0;
    if (CancelStep()) {
        return 0;
    }
    lastHoverItem = hoverItem;
    return closeRequest ? 0 : 1;
}

// A return of 1 keeps the gallery open and 0 leaves it: on Return, after a scene pick or popup
// request, or after a save slot is started.
int32_t SceneView::Select(int32_t item) {
    if (item == kItemScenesTab || item == kItemPlayDataTab) {
        // Picking the open tab again does nothing.
        if (item != mode) {
            mode = item;
            LoadMode();
        }
        return 1;
    }
    if (item == kItemReturn) return 0;
    if (mode == 0) {
        if (item >= kScenePageFirst && item < kPositionFirst) {
            ShowPage(item - kScenePageFirst);
            return 1;
        }
        if (item < kPositionFirst || item > kPositionLast) return 1;
        // entry is recorded before the lock check, so a locked pick still changes it.
        entry = page * kPositions + item - kPositionFirst;
        listPosition = 0;
        if (!IsSelectable(item)) return 1;
        // A negative kind queues the entry's first script directly; otherwise the variant popup is
        // configured, and its starter later calls StartReplay with the chosen variant.
        const int kind = VariantKindOf(entry);
        if (kind >= 0) {
            popupRequested = 1;
            SceneCheck& popup = Menus().sceneCheck;
            popup.Configure(kind == 0 ? 1 : 0, kind);
            popup.SetReplayStarter([this](int v) { StartReplay(v); });
        } else {
            replayStarted = 1;
            engine->AddScriptList(SceneAt(entry).own.scripts[0]);
        }
        return 0;
    }
    if ((item >= kRowFirst && item <= kRowLast) || (item >= kCommentFirst && item <= kCommentLast)) {
        // A row item and its comment item give the same slot; for example item 25 is row 2, slot
        // page * 10 + 2.
        const int j = item <= kRowLast ? item - kRowFirst : item - kCommentFirst;
        // A slot that cannot be loaded is explained, and the gallery stays.
        if (!slotUsed[j] || !AskToStartFromSlot(engine, page * kRows + j)) return 1;
        // The slot is handed to the engine as replay mode plus a leave-game request, and the
        // gallery closes.
        engine->SetReplayMode(1);
        engine->SetMenuRequest(REQ_LEAVE_GAME);
        return 0;
    }
    // Any other play-data item is a page button.
    if (item >= kDataPageFirst && item <= kDataPageLast) ShowPage(item - kDataPageFirst);
    return 1;
}

// ---- Device loss and reset -----------------------------------------------------

int32_t SceneView::OnLostDevice() {
    // The thumbnail texture is invalidated but not freed; thumbLoaded 0 stops it being drawn until
    // the scene page reloads it.
    if (thumbLoaded) {
        thumbTexture->Invalidate();
        thumbLoaded = 0;
    }
    captions.Invalidate();
    return menuBase::OnLostDevice();
}

int32_t SceneView::OnResetDevice(IGfxDevice* newDevice) {
    // Nothing was loaded, so there is nothing to restore.
    if (!loaded) return 1;
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    LoadTabClickMap();
    // A canvas that fails to come back is logged, but the reset still succeeds.
    if (captions.IsReady() && !captions.Recreate()) LogReplayTextureError();
    LayOutControls();
    // Reloading the current page rebuilds the thumbnails or redraws the captions lost with the
    // device.
    if (mode == 0)
        LoadScenePage();
    else
        LoadPlayDataPage();
    return 1;
}

// ---- The play list of a running replay ------------------------------------------

void SceneView::StartReplay(int newVariant) {
    // A missing or empty list still records the variant but queues nothing.
    replayStarted = 1;
    variant = newVariant;
    listPosition = 0;
    const ScenePlayList* list = ListInForce(entry, variant);
    if (list && ListLength(*list) > 0) engine->AddScriptList(list->scripts[0]);
}

// out is cleared first, so every failure leaves an empty string. The engine's last choice picks
// the column: -2 maps to column 0, otherwise result + 1, so result 1 reads column 2. The new
// position is stored even when it ends the list.
int SceneView::NextChapter(char16_t* out, int capacity) {
    if (out && capacity > 0) out[0] = 0;
    if (!engine) return 0;
    const int result = engine->GetSelectResult();
    const int column = result == -2 ? 0 : result + 1;
    const ScenePlayList* list = ListInForce(entry, variant);
    listPosition = NextPosition(list, listPosition, column);
    // Position 0 is never a target: an outcome without one ends the list.
    if (!list || listPosition <= 0 || listPosition >= ListLength(*list)) return 0;
    const std::u16string_view script = list->scripts[listPosition];
    // A script that does not fit with its terminator is refused, not cut; capacity 8 takes at most
    // 7 characters.
    if (!out || capacity <= 0 || int(script.size()) >= capacity) return 0;
    std::copy(script.begin(), script.end(), out);
    out[script.size()] = 0;
    return 1;
}

// For each of the three columns, marks whether the script it would lead to exists in the list and
// has its engine system flag set; the flag is keyed by that script.
void SceneView::SelectReadCheck() {
    const ScenePlayList* list = ListInForce(entry, variant);
    for (int c = 0; c < 3; ++c) {
        const int n = NextPosition(list, listPosition, c);
        selectRead[c] = list && engine && n > 0 && n < ListLength(*list) &&
                                engine->GetSystemBool(list->scripts[n])
                            ? 1
                            : 0;
    }
}

// Columns outside 0..2 read as unread.
int SceneView::GetSelectRead(int column) const {
    return column >= 0 && column < 3 ? selectRead[column] : 0;
}

}  // namespace MENU
