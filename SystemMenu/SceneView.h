#pragma once
// The replay gallery (title side). Two tabs: the scenes, 41 thumbnails on four
// pages, whose unlocked entries replay as lists of scripts; and the play data,
// the hundred save slots on ten pages, whose used slots replay in replay mode.
// While a scene replay plays, the engine asks the gallery for the next script
// of the list and for the read state of the outcomes of each choice.

#include <map>
#include <string>

#include "SystemMenu/GlyphCanvas.h"
#include "SystemMenu/MenuBase.h"

namespace MENU {

class SceneView : public menuBase {
public:
    static constexpr int kRows = 10;         // play-data rows per page
    static constexpr int kPositions = 12;    // scene positions per page
    static constexpr int kDataPages = 10;

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;

    // Starts variant of the picked entry (called by the variant popup).
    void StartReplay(int variant);

    // The bodies of the play-list exports.
    int NextChapter(char16_t* out, int capacity);
    void SelectReadCheck();
    int GetSelectRead(int column) const;

    int Mode() const { return mode; }
    int Page() const { return page; }
    int Entry() const { return entry; }
    int ListPosition() const { return listPosition; }

    int replayStarted = 0;   // a scene replay was started
    int popupRequested = 0;  // the picked entry needs the variant popup
    int selectRead[3] = {0, 0, 0};

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return IsSelectable(item) != 0; }

private:
    int LoadMode();
    void LoadTabClickMap();
    void LayOutControls();
    // Places a sprite on a look and textures it from the chip picture.
    void PlaceCurrentPage();
    void LoadScenePage();
    int LoadThumbnails();
    void ReleaseThumbnails();
    void LogReplayTextureError();
    void LoadPlayDataPage();
    int RefreshCaptions();
    int LayoutCommentPopup(int row);
    int HasComment(int row) const;
    int IsSelectable(int item) const;
    void MoveScenes(bool up, bool down, bool left, bool right);
    void MovePlayData(bool up, bool down, bool left, bool right);
    void ShowPage(int newPage);
    int DrawText(const std::u16string& text, int maxChars, int x, int y);
    void CreateSprites();
    void ReleaseSprites();

    IFaceHolder<ISprite> frameSprites[kPositions];
    IFaceHolder<ISprite> thumbSprites[kPositions];  // play-data tab: the row highlights
    IFaceHolder<ISprite> thumbHighlights[kPositions];
    IFaceHolder<ISprite> currentPage;
    IFaceHolder<ISprite> pageHighlights[kDataPages];
    IFaceHolder<ISprite> currentPageHighlighted;
    IFaceHolder<ISprite> topHighlights[3];
    IFaceHolder<ISprite> currentTab, currentTabHighlighted;
    IFaceHolder<ISprite> balloonSprite;
    GlyphCanvas captions;  // 2048 x 1024: the texts of the play-data tab
    int slotUsed[kRows] = {};
    IFaceHolder<ISprite> dateSprites[kRows], chapterSprites[kRows], commentSprites[kRows];
    IFaceHolder<ISprite> balloonTextSprite;
    std::map<int, std::u16string> comments;
    int entryUnlocked[kPositions] = {};
    int entryExists[kPositions] = {};
    int page = 0;
    int entry = -1;
    int listPosition = 0;
    int mode = 0;  // 0 scenes, 1 play data; kept between openings
    int variant = -1;
    int lastHoverItem = -1;
    int thumbLoaded = 0;
    IFaceHolder<IFBuffer> thumbBuffer;
    IFaceHolder<ITexture> thumbTexture;
    int textInput = 0;
    // The balloon row drawn into the captions, -1 for none; the picture only
    // changes with the page and the row, so it is rebuilt only then.
    int balloonRow = -1;
    int balloonShown = 0;
};

}  // namespace MENU
