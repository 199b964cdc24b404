#pragma once
// The save and load screen: ten pages of ten slots. Each used slot shows its
// caption (the date of the save, the chapter and, when comment input is on, a
// comment) drawn glyph by glyph into one atlas. In save mode a pick asks for
// a comment and saves at the next tick; in load mode a pick of a used slot
// leaves the game for the engine to load it. The load screen also hands over
// to the route map.

#include <ctime>
#include <map>
#include <string>

#include "SystemMenu/GlyphCanvas.h"
#include "SystemMenu/MenuBase.h"

namespace MENU {

class SaveLoad : public menuBase {
public:
    static constexpr int kRows = 10;
    static constexpr int kPages = 10;
    static constexpr int kItemPage0 = 10;
    static constexpr int kItemBack = 20;
    static constexpr int kItemRouteMap = 21;
    static constexpr int kItemComment0 = 22;
    static constexpr int kItemCount = 32;
    static constexpr int kTextCapacity = 256;  // characters, terminator included

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    void SetSaveMode(int save) { saveMode = save; }
    int ToRouteMap() const { return toRouteMap; }
    // The comment of the pending save, handed in by the comment dialog.
    void SetComment(const char16_t* text);

    // The date and chapter texts of a save made now.
    static void FormatCaption(char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                              IEngine* engine);
    // The same for a given local time and story number.
    static void FormatCaptionAt(const std::tm& local, int story, bool english, char16_t* date,
                                int dateCapacity, char16_t* chapter, int chapterCapacity);
    // Horizontal advance of a glyph in the caption atlas.
    static int GlyphAdvance(char16_t ch, bool english);

    int Page() const { return page; }
    // Sets the page the screen opens on next.
    void ShowPage(int newPage) { page = newPage; }
    bool SlotUsed(int row) const { return row >= 0 && row < kRows && slotUsed[row]; }
    bool SavePending() const { return savePending != 0; }
    int PopupLineCount() const { return popupLineCount; }
    bool HasComment(int row) const;
    std::u16string GetComment(int row) const;
    // Lays the comment popup of a row out; 0 when there is nothing to show.
    int LayoutCommentPopup(int row);

    int saveMode = 0;    // 1 save, 0 load
    int toRouteMap = 0;  // the screen closed through the route-map button

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return IsSelectable(item) != 0; }

private:
    int IsSelectable(int item) const;
    void LoadShapedMap();
    void RefreshCaptions();
    // A save the engine refuses is sounded and logged.
    void SaveToSlot(int row);
    bool LoadFromSlot(int row);
    bool LoadPopupPicture(const char16_t* path);
    void PlacePopupPicture();
    void PlaceChipSprites();
    void PlaceCaptionSprites();
    void PlaceCurrentPageSprites();
    void PlaceCaption(ISprite* sprite, float x, float y, float w, float h);
    void MapCaption(ISprite* sprite, float x, float y, float w, float h);
    void CreateCaptionSprite(IFaceHolder<ISprite>& holder);
    void SetPage(int newPage);
    // Draws up to maxChars characters from (x, y), never at or past limitX;
    // returns the sum of the advances of the glyphs drawn.
    int DrawText(const std::u16string& text, size_t maxChars, int x, int y, int limitX);
    void MoveByKeys();

    int savePending = 0;
    IFaceHolder<ISprite> popupSprite;
    IFaceHolder<ITexture> popupTexture;
    IFaceHolder<IFBuffer> popupBuffer;
    IFaceHolder<ISprite> rowHighlights[kRows];
    IFaceHolder<ISprite> pageHighlights[kPages];
    IFaceHolder<ISprite> currentPageSprite, currentPageHoverSprite;
    IFaceHolder<ISprite> backHighlight, routeMapHighlight;
    IFaceHolder<ISprite> popupBox;
    GlyphCanvas captions;
    // Per row, GetSaveInfo's answer: 0 empty, 1 used, 2 used but cannot be loaded.
    int slotUsed[kRows] = {};
    IFaceHolder<ISprite> dateSprites[kRows], chapterSprites[kRows], commentSprites[kRows];
    IFaceHolder<ISprite> popupLines[3];
    int popupLineCount = 0;
    std::map<int, std::u16string> comments;
    int page = 0;
    int targetSlot = 0;
    int lastHoverItem = -1;
    std::u16string commentText;
    int commentsEnabled = 0;  // comment input was enabled when the screen opened
    int english = 0;
};

}  // namespace MENU
