/*
 * Runs the route map screen: for one of six stories it shows a page of nodes, each a script point,
 * with the ones seen (system flags), the ones reached in game (game flags) and a locator on the
 * player's position. Items are numbered with the tabs 0 to 5 first, then the return button, the
 * four arrows 7 to 10, and the nodes from kFirstNodeItem. Every story or page change runs
 * LoadPage, which works out the file names and the node range and then lets LayOutPage reload the
 * pictures, click map, completion text, node states and sprite places. The sprites are made once
 * in Init and are only placed again for each page. Picking a reached node in game sets a start
 * request and leaves the game.
 */
#include "SystemMenu/RouteMap.h"

#include <algorithm>
#include <cstdio>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/Menus.h"
#include "SystemMenu/SpriteTextures.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"

namespace MENU {

namespace {
// The arrow item numbers follow the tabs and the return button; ArrowRect indexes its tables by
// item - kItemPrevStory.
constexpr int kItemPrevStory = 7, kItemNextStory = 8, kItemPrevPage = 9, kItemNextPage = 10;

struct PageInfo {
    int firstPoint, nodeCount;
};
// With pageCount 0 only pages[0] is read. In the table below each page's firstPoint is the sum of
// the node counts before it, for example story index 4: 0, 11, 29, 48.
struct StoryPages {
    int pageCount;  // 0 for the stories drawn on one page
    PageInfo pages[4];
};
constexpr StoryPages kStoryPages[RouteMap::kStories] = {
    {0, {{0, 4}}},
    {0, {{0, 9}}},
    {2, {{0, 7}, {7, 4}}},
    {4, {{0, 8}, {8, 8}, {16, 15}, {31, 4}}},
    {4, {{0, 11}, {11, 18}, {29, 19}, {48, 9}}},
    {4, {{0, 11}, {11, 9}, {20, 13}, {33, 12}}},
};

constexpr float kTabX[6] = {562, 601, 639, 677, 715, 753};
constexpr float kTabSrcX[6] = {1, 41, 80, 119, 158, 197};
constexpr float kArrowX[4] = {7, 63, 132, 188};
constexpr float kArrowSrcX[4] = {236, 293, 350, 407};

// Tab 0 is one unit wider than the others. The srcY argument picks the chip row: for tabs, 1 is
// the highlight, 27 the current tab and 53 the highlighted current tab; for arrows, 37 is the
// highlight and 62 the disabled look.
ItemRect TabRect(int t, float srcY) { return {kTabX[t], 10, t == 0 ? 39.0f : 38.0f, 25, kTabSrcX[t], srcY}; }
ItemRect ArrowRect(int a, float srcY) { return {kArrowX[a], 45, 56, 24, kArrowSrcX[a], srcY}; }
// Records 0..10: the highlights of the tabs, the return button and the arrows.
ItemRect ButtonRect(int item) {
    if (item < 6) return TabRect(item, 1);
    if (item == RouteMap::kReturnItem) return {10, 5, 194, 35, 236, 1};
    return ArrowRect(item - kItemPrevStory, 37);
}
// The looks of a node share its place; they differ in the row of the chip picture.
ItemRect NodeLook(ItemRect r, float srcY) {
    r.srcY = srcY;
    return r;
}
constexpr float kHighlightRow = 105, kNormalRow = 144, kLocatorRow = 183, kReachedRow = 222;

// Each char is copied into one char16_t; the texts given to it here are ASCII names and numbers
// built with snprintf.
std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }
}  // namespace

// The node's picture column is 1 + 39 * node, for example node 3 at x 118. Story 0 uses four fixed
// x places on y 242, with the node clamped to 0..3. The other stories use a grid, so node 9 lands
// at (250, 210). Only node 4 on pages 2 and 3 of story index 4 is 40 units wide.
ItemRect RouteMap::NodeRect(int story, int pageIndex, int node) {
    const float size = story == 4 && (pageIndex == 1 || pageIndex == 2) && node == 4 ? 40.0f : 38.0f;
    const float srcX = 1.0f + 39.0f * node;
    if (story == 0) {
        constexpr float kStory1X[4] = {21, 186, 388, 741};
        return {kStory1X[std::clamp(node, 0, 3)], 242, size, size, srcX, kNormalRow};
    }
    // Seven nodes to a row, rows from top to bottom.
    return {40.0f + 105.0f * (node % 7), 120.0f + 90.0f * (node / 7), size, size, srcX, kNormalRow};
}

int RouteMap::ShownPageIndex() const {
    // The stories on one page ignore a page number carried over from another story.
    return kStoryPages[storyIndex].pageCount == 0 ? 0 : page;
}

// Tabs and the return button can always be picked. The story arrows stop at the first and last
// story, the page arrows work only for the stories with pages (index 2 and up), and a node only
// when it was reached. Out of game nodeReached stays 0 from ClearNodeStates, so no node can be
// picked there.
int RouteMap::IsSelectable(int item) const {
    if (item >= 0 && item <= kReturnItem) return 1;
    switch (item) {
        case kItemPrevStory: return storyIndex > 0;
        case kItemNextStory: return storyIndex < kStories - 1;
        case kItemPrevPage: return storyIndex >= 2 && page > 0;
        case kItemNextPage: return storyIndex >= 2 && page + 1 < pageCount;
        default: break;
    }
    const int node = item - kFirstNodeItem;
    return node >= 0 && node < nodeCount && nodeReached[node] ? 1 : 0;
}

// ---- pages ------------------------------------------------------------------

int RouteMap::LoadPage() {
    // For example, page 3 carried into story index 2, which has two pages, becomes page 1.
    storyIndex = std::clamp(storyIndex, 0, kStories - 1);
    const StoryPages& story = kStoryPages[storyIndex];
    // A page number carried from a story with more pages stays inside this one.
    if (story.pageCount > 0) page = std::clamp(page, 0, story.pageCount - 1);
    const int shown = ShownPageIndex();
    char name[256];
    const int ss = storyIndex + 1;
    if (story.pageCount == 0) {
        // For example, storyIndex 3 and page 1 give "System/RouteMap/04/RouteMap04-2"; one-page
        // stories have no page suffix.
        std::snprintf(name, sizeof name, "System/RouteMap/%02d/RouteMap%02d", ss, ss);
    } else {
        std::snprintf(name, sizeof name, "System/RouteMap/%02d/RouteMap%02d-%d", ss, ss, page + 1);
    }
    mapStem = Widen(name);
    basePath = mapStem + u".png";
    chipPath = mapStem + u"_Chip.png";
    locatorShown = 0;
    pageCount = story.pageCount;
    firstPoint = story.pages[shown].firstPoint;
    nodeCount = story.pages[shown].nodeCount;
    // Out of game positionItem keeps the 0 that Init set.
    if (inGame) positionItem = CheckScript(engine, storyIndex) - firstPoint;
    return LayOutPage();
}

int RouteMap::LayOutPage() {
    // The release must come first because LoadImages refuses while pictures are loaded. The node
    // states are cleared before it, so a page that fails returns 0 with no stale flags and no
    // sprite placed.
    ReleaseImages();
    ClearNodeStates();
    if (!LoadImages(basePath.c_str(), chipPath.c_str())) return 0;
    LoadShapedMap();
    DrawCompletion();
    UpdateNodeStates();
    PlaceSprites();
    return 1;
}

void RouteMap::LoadShapedMap() {
    // The framework's click-map loading also takes the highlight from the cursor.
    const int keep = hoverItem, keepNavigation = keyNavigation;
    LoadClickMap(ShapedClickMapPath(mapStem).c_str());
    hoverItem = keep;
    keyNavigation = keepNavigation;
}

void RouteMap::ClearNodeStates() {
    std::fill(std::begin(nodeShown), std::end(nodeShown), 0);
    std::fill(std::begin(nodeReached), std::end(nodeReached), 0);
}

void RouteMap::UpdateNodeStates() {
    for (int i = 0; i < nodeCount && i < kMaxNodes; ++i) {
        char name[16];
        // For example, storyIndex 3, firstPoint 8 and i 2 give the flag "SP410"; the start request
        // in Select uses the same number.
        std::snprintf(name, sizeof name, "SP%03d", 100 * (storyIndex + 1) + firstPoint + i);
        const std::u16string flag = Widen(name);
        nodeShown[i] = engine->GetSystemBool(flag.c_str()) ? 1 : 0;
        if (inGame) nodeReached[i] = engine->GetGameBool(flag.c_str()) ? 1 : 0;
    }
}

bool RouteMap::LocatorOnPage() {
    const int node = positionItem - kFirstNodeItem;
    // The locator shows only when the player's position lies among this page's nodes and the
    // engine places it on the shown page.
    return node >= 0 && node < nodeCount && GetRouteMapPage(engine, storyIndex) == ShownPageIndex();
}

void RouteMap::PlaceLocator() {
    locatorShown = LocatorOnPage() ? 1 : 0;
    if (!locatorShown) return;
    const ItemRect r = NodeLook(NodeRect(storyIndex, ShownPageIndex(), positionItem - kFirstNodeItem), kLocatorRow);
    PlaceChipItem(locator.Get(), r);
}

void RouteMap::PlaceSprites() {
    const int shown = ShownPageIndex();
    for (int i = 0; i < nodeCount && i < kMaxNodes; ++i) {
        const ItemRect r = NodeRect(storyIndex, shown, i);
        PlaceChipItem(nodeSprites[i].Get(), NodeLook(r, nodeReached[i] ? kReachedRow : kNormalRow));
        PlaceChipItem(nodeHighlights[i].Get(), NodeLook(r, kHighlightRow));
    }
    // The eleven button highlights are records 0 to 10 of ButtonRect.
    for (int b = 0; b < 11; ++b) PlaceChipItem(buttonHighlights[b].Get(), ButtonRect(b));
    PlaceLocator();
    PlaceChipItem(currentTab.Get(), TabRect(storyIndex, 27));
    PlaceChipItem(currentTabHighlighted.Get(), TabRect(storyIndex, 53));
    for (int a = 0; a < 4; ++a) PlaceChipItem(disabledArrows[a].Get(), ArrowRect(a, 62));
}

void RouteMap::PlaceCompletion() {
    ITexture* t = completion.Texture();
    if (!completionSprite || !t) return;
    // The 512 x 48 texel area of the text texture is drawn into 288 x 24 content units at (305,
    // 12).
    SetTexturePixels(completionSprite.Get(), t, 0, 0, 512, 48);
    completionSprite->SetRect(scale * 305, scale * (offsetY + 12), scale * 288, scale * 24, 1.0f);
}

void RouteMap::DrawCompletion() {
    const int max = GetScriptMax();
    // The product is taken in 64 bits so count * 100 cannot overflow; a max of 0 or less gives 0.
    // For example, 37 of 120 read gives 30.
    const int percent = max > 0 ? int(int64_t(GetReadScriptCount(engine)) * 100 / max) : 0;
    PlaceCompletion();
    completion.Clear();
    char number[16];
    // "%3d" pads to three places, so 30 becomes " 30" and the text keeps its width.
    std::snprintf(number, sizeof number, "%3d", percent);
    const std::u16string text = engine->GetUseEnglish() ? u"  " + Widen(number) + u"％   Complete"
                                                        : u"シナリオ達成率" + Widen(number) + u"％";
    int x = 0;
    for (char16_t c : text) {
        completion.Draw(x, 0, c);
        // ASCII characters advance 24 texels and all others 45; the whole text is uploaded once,
        // after it has been drawn.
        x += c < 128 ? 24 : 45;
    }
    completion.Upload();
}

// ---- lifecycle --------------------------------------------------------------

int32_t RouteMap::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    if (inGame) {
        // A story of 0 from the engine becomes index 0. Out of game, storyIndex keeps the value
        // from the last visit, because the menus are long-lived objects.
        storyIndex = GetStory(engine) - 1;
        page = GetRouteMapPage(engine, storyIndex);
        if (storyIndex == -1) storyIndex = 0;
    }
    storyIndex = std::clamp(storyIndex, 0, kStories - 1);
    positionItem = 0;
    auto make = [this](IFaceHolder<ISprite>& s) {
        s.Assign(Create<ISprite>(kKindSprite));
        if (s) s->Create(0, 1);
    };
    for (auto& s : nodeSprites) make(s);
    for (auto& s : nodeHighlights) make(s);
    for (auto& s : buttonHighlights) make(s);
    make(locator);
    make(currentTab);
    make(currentTabHighlighted);
    for (auto& s : disabledArrows) make(s);
    completionSprite.Assign(Create<ISprite>(kKindSprite));
    if (completionSprite) {
        // The completion sprite alone is created with a first argument of 1 and is given a white
        // colour.
        completionSprite->Create(1, 1);
        completionSprite->SetColor(0xFFFFFFFF);
    }
    // A text texture that cannot be made is only logged; the page still loads, and the text is
    // drawn only while the texture is ready.
    if (!completion.Create(engine, 512, 128)) LogTextureError(true);
    const int ok = LoadPage();
    hoverItem = HitTest();
    keyNavigation = 0;
    closeRequest = 0;
    keepBgm = 0;
    device = newDevice;
    // The start request is cleared so getNextMode does not take a stale one for a node picked on
    // this screen.
    engine->SetStartRequest(-1);
    return ok;
}

int32_t RouteMap::Term() {
    // The sprites are made before the first page loads, so they go even when
    // no page could be loaded.
    const int32_t result = ReleaseImages() ? 1 : 0;
    locator.Reset();
    currentTab.Reset();
    currentTabHighlighted.Reset();
    for (auto& s : buttonHighlights) s.Reset();
    for (int i = 0; i < kMaxNodes; ++i) {
        nodeSprites[i].Reset();
        nodeHighlights[i].Reset();
    }
    for (auto& s : disabledArrows) s.Reset();
    completionSprite.Reset();
    completion.Release();
    return result;
}

int32_t RouteMap::OnLostDevice() {
    // The text texture is invalidated alongside the pictures that the base invalidates.
    completion.Invalidate();
    return menuBase::OnLostDevice();
}

int32_t RouteMap::OnResetDevice(IGfxDevice* newDevice) {
    // The base reset always returns 1. The click map it dropped on loss is reloaded here, and the
    // sprites and the text are placed again for the current layout.
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    if (!loaded) return 1;
    LoadShapedMap();
    PlaceSprites();
    completion.Recreate(u"RouteMap");
    PlaceCompletion();
    return 1;
}

// ---- input ------------------------------------------------------------------

void RouteMap::SwitchStory(int tab) {
    // Moving between the first three and the last three stories maps the page. From index 3 or
    // more to 2 or less, page 2 or more becomes 1 and anything lower 0; the other way, page 0
    // becomes 1 and anything else 2. LoadPage then clamps it, and stories 0 and 1 ignore it.
    if (storyIndex > 2 && tab <= 2) page = page >= 2 ? 1 : 0;
    else if (storyIndex < 3 && tab > 2) page = page == 0 ? 1 : 2;
    storyIndex = tab;
    LoadPage();
}

int32_t RouteMap::Select(int32_t item) {
    if (item >= kFirstNodeItem) {
        if (!IsSelectable(item)) return 1;
        // For example, storyIndex 1, firstPoint 0 and the node at kFirstNodeItem + 3 give start
        // request 203. Returning 0 ends the menu.
        engine->SetStartRequest(100 * (storyIndex + 1) + firstPoint + item - kFirstNodeItem);
        engine->SetMenuRequest(REQ_LEAVE_GAME);
        routeLoad = 1;
        return 0;
    }
    if (item >= 0 && item < kReturnItem) {
        if (item != storyIndex) SwitchStory(item);
        return 1;
    }
    switch (item) {
        case kReturnItem:
            // When the route map was opened from the save/load screen, returning goes back to
            // loading and keeps the music; otherwise the menu request is cleared.
            if (Menus().saveLoad.ToRouteMap()) {
                engine->SetMenuRequest(REQ_LOAD);
                keepBgm = 1;
            } else {
                engine->SetMenuRequest(REQ_NONE);
            }
            return 0;
        case kItemPrevStory:
            if (!IsSelectable(item)) return 1;
            storyIndex = std::max(0, storyIndex - 1);
            // Stepping back from index 3 to 2 maps the page as SwitchStory does; 923 does the same
            // in the other direction.
            if (storyIndex == 2) page = page >= 2 ? 1 : 0;
            LoadPage();
            return 1;
        case kItemNextStory:
            if (!IsSelectable(item)) return 1;
            storyIndex = std::min(kStories - 1, storyIndex + 1);
            if (storyIndex == 3) page = page == 0 ? 1 : 2;
            LoadPage();
            return 1;
        case kItemPrevPage:
            if (!IsSelectable(item)) return 1;
            page = std::max(0, page - 1);
            LoadPage();
            return 1;
        case kItemNextPage:
            if (!IsSelectable(item)) return 1;
            page = std::min(pageCount - 1, page + 1);
            LoadPage();
            return 1;
        default: return 1;
    }
}

int32_t RouteMap::Process() {
    CursorStep();
    const int h = hoverItem;
    // onNode covers only the nodes of the shown page.
    const bool onNode = h >= kFirstNodeItem && h < kFirstNodeItem + nodeCount;
    const int lastNode = kFirstNodeItem + nodeCount - 1;
    int moved = h;
    bool horizontal = false;
    if (keyUp) {
        // Up goes from a node to the previous-story arrow, from a tab or the return button to the
        // player's position, and from anything else to the return button. Down goes from the tabs
        // and return to the arrows, from the arrows to the position, and from anything else to
        // return.
        moved = onNode ? kItemPrevStory : (h >= 0 && h <= kReturnItem ? positionItem : kReturnItem);
    } else if (keyDown) {
        moved = h >= 0 && h <= kReturnItem ? kItemPrevStory
                                           : (h >= kItemPrevStory && h <= kItemNextPage ? positionItem : kReturnItem);
    } else if (keyLeft) {
        horizontal = true;
        // Left and right move around three rings: the nodes, wrapping at both ends; the tabs with
        // the return button between tab 5 and tab 0; and the four arrows. Anything else, including
        // no highlight, goes to the return button.
        if (onNode) moved = h == kFirstNodeItem ? lastNode : h - 1;
        else if (h >= 1 && h <= 5) moved = h - 1;
        else if (h == kReturnItem) moved = 5;
        else if (h >= kItemNextStory && h <= kItemNextPage) moved = h - 1;
        else if (h == kItemPrevStory) moved = kItemNextPage;
        else moved = kReturnItem;
    } else if (keyRight) {
        horizontal = true;
        if (onNode) moved = h == lastNode ? kFirstNodeItem : h + 1;
        else if (h >= 0 && h <= 4) moved = h + 1;
        else if (h == kReturnItem) moved = 0;
        else if (h >= kItemPrevStory && h <= kItemNextStory + 1) moved = h + 1;
        else if (h == kItemNextPage) moved = kItemPrevStory;
        else moved = kReturnItem;
    }
    if (keyUp || keyDown || keyLeft || keyRight) {
        hoverItem = moved;
        keyNavigation = 1;
        // Moving onto another story's tab shows that story at once; the page
        // follows only into the second half of the stories and back.
        if (horizontal && moved >= 0 && moved < kReturnItem && moved != storyIndex) {
            if (keyLeft && storyIndex > 2 && moved == 2) page = page >= 2 ? 1 : 0;
            if (keyRight && moved == 3) page = page == 0 ? 1 : 2;
            storyIndex = moved;
            LoadPage();
        }
    }
    // DecideStep is false only when Select has finished the menu.
    if (!DecideStep()) return 0;
    // A cancel acts as the return button.
    if (CancelStep()) {
        Select(kReturnItem);
        return 0;
    }
    return closeRequest ? 0 : 1;
}

// ---- drawing ----------------------------------------------------------------

void RouteMap::DrawContents() {
    auto draw = [](const IFaceHolder<ISprite>& s) {
        if (s) s->Draw();
    };
    // Without the chip texture every chip item is skipped, but the completion text is still drawn.
    if (BindChipTexture()) {
        for (int i = 0; i < nodeCount && i < kMaxNodes; ++i) {
            const int item = kFirstNodeItem + i;
            // Each node is drawn first, then the locator over it, then the highlight on top.
            if (nodeShown[i]) draw(nodeSprites[i]);
            if (item == positionItem && locatorShown) draw(locator);
            if (item == hoverItem && IsSelectable(item)) draw(nodeHighlights[i]);
        }
        for (int item = 0; item <= kItemNextPage; ++item)
            if (item == hoverItem && IsSelectable(item)) draw(buttonHighlights[item]);
        for (int item = kItemPrevStory; item <= kItemNextPage; ++item)
            if (!IsSelectable(item)) draw(disabledArrows[item - kItemPrevStory]);
        // The current story's tab is drawn last, in its highlighted look while hovered.
        draw(hoverItem == storyIndex ? currentTabHighlighted : currentTab);
    }
    if (completion.IsReady() && BindTexture(device, completion.Texture())) draw(completionSprite);
}

}  // namespace MENU
