#pragma once
// The route map: for one story at a time, the route points ever reached, the
// point where the current play stands and the completion of the whole
// scenario. In game a point reached in the current play can be picked to
// restart from it. Opened from the load screen it returns to the load screen.

#include <string>

#include "SystemMenu/GlyphCanvas.h"
#include "SystemMenu/MenuBase.h"

namespace MENU {

class RouteMap : public menuBase {
public:
    static constexpr int kMaxNodes = 30;
    static constexpr int kStories = 6;
    static constexpr int kFirstNodeItem = 11;
    static constexpr int kReturnItem = 6;

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    // The completion text the screen writes for a percentage.
    static std::u16string CompletionText(int percent, bool english);

    // Where a page's route-point nodes sit; the positions go with the page
    // pictures.
    static ItemRect NodeRect(int storyIndex, int page, int node);

    int StoryIndex() const { return storyIndex; }
    int PageShown() const { return page; }
    int PositionItem() const { return positionItem; }
    int NodeCount() const { return nodeCount; }
    bool LocatorShown() const { return locatorShown != 0; }
    bool NodeShown(int i) const { return i >= 0 && i < kMaxNodes && nodeShown[i]; }
    bool NodeReached(int i) const { return i >= 0 && i < kMaxNodes && nodeReached[i]; }
    int IsSelectable(int item) const;
    // Sets the story and page the title-side map opens on next.
    void ShowPage(int story, int newPage) {
        storyIndex = story;
        page = newPage;
    }

    int inGame = 0;     // opened in game
    int routeLoad = 0;  // a point was picked to restart from

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return IsSelectable(item) != 0; }

private:
    int LoadPage();
    int LayOutPage();
    void LoadShapedMap();
    void DrawCompletion();
    void UpdateNodeStates();
    void ClearNodeStates();
    void PlaceSprites();
    void PlaceLocator();
    void PlaceCompletion();
    void SwitchStory(int tab);
    bool LocatorOnPage();
    int ShownPageIndex() const;

    IFaceHolder<ISprite> buttonHighlights[11];
    IFaceHolder<ISprite> nodeSprites[kMaxNodes];
    IFaceHolder<ISprite> nodeHighlights[kMaxNodes];
    IFaceHolder<ISprite> disabledArrows[4];
    IFaceHolder<ISprite> currentTab, currentTabHighlighted;
    IFaceHolder<ISprite> locator;
    IFaceHolder<ISprite> completionSprite;
    GlyphCanvas completion;
    int storyIndex = 0;
    int page = 0;
    int positionItem = 0;
    int pageCount = 0;
    int firstPoint = 0;
    int nodeCount = 4;
    int nodeShown[kMaxNodes] = {};
    int nodeReached[kMaxNodes] = {};
    int locatorShown = 0;
    std::u16string basePath, chipPath, mapStem;
};

}  // namespace MENU
