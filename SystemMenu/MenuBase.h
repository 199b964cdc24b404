#pragma once
// The common base of every menu screen: the base picture, the chip picture
// (the sheet of item pictures), the click map and the input snapshot, laid out
// for the current display shape and drawn with fixed render states. A menu
// derives from it, loads its pictures in Init, runs its own Process on top of
// the helpers below and draws its items in DrawContents.
//
// Content coordinates: menus are laid out on an 800 x 450 content area; the
// layout turns them into screen pixels (scale, offsetY).

#include <atomic>
#include <cstdint>
#include <string>

#include "common/GraphicResources.h"
#include "common/ICMap.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "common/IMenuBase.h"
#include "common/InterfaceBase.h"

namespace MENU {

// An item's place on the content area and its picture's corner on the chip
// picture (the picture has the same width and height).
struct ItemRect {
    float x, y, w, h;
    float srcX, srcY;
};

class menuBase : public InterfaceBaseNoRef<IMenuBase> {
public:
    menuBase() = default;
    ~menuBase() override;

    // Render module.
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

    // IMenuBase parts shared by every menu.
    int32_t Term() override;
    void SetCloseRequest(int32_t value) override { closeRequest = value; }
    int32_t GetCloseRequest() override { return closeRequest; }
    int32_t GetKeepBgm() override { return keepBgm; }

    // The highlighted item, -1 for none.
    int HoverItem() const { return hoverItem; }

protected:
    // Loads the base picture and, when chipPath is not null, the chip picture.
    // False when already loaded, when basePath is null or the base picture fails.
    bool LoadImages(const char16_t* basePath, const char16_t* chipPath);
    // Loads the chip picture; sets chipLoaded on success.
    void LoadFrameBuffer(const char16_t* chipPath);
    // Releases the click map and every picture; false when nothing was loaded.
    bool ReleaseImages();
    // Opens the file and loads it into a new click map; a missing file leaves an
    // empty map that hits nothing.
    bool LoadClickMap(const char16_t* path);
    // Loads "<stem><ending>.cmap" for the display shape (no ending in the 4:3
    // shape, "_Wide" in a wide window, "_Wide_Note" or "_Wide_Full" in wide full
    // screen), then hoverItem = HitTest() and keyNavigation = 0.
    bool LoadShapedClickMap(const std::u16string& stem);
    std::u16string ShapedClickMapPath(const std::u16string& stem) const;
    void ComputeLayout();
    void PollInput();
    int CursorStill();
    int HitTest();
    int SetChipRect(ISprite* sprite, float srcX, float srcY, float width, float height);
    virtual void DrawContents() = 0;

    // Places a sprite on the rectangle by the layout (grow: +1 as a rule; the
    // title screen's first placing uses -1).
    void PlaceSprite(ISprite* sprite, const ItemRect& r, float grow = 1.0f);
    // Places a sprite on the rectangle and textures it from the item's picture
    // on the chip picture.
    void PlaceChipItem(ISprite* sprite, const ItemRect& r, float grow = 1.0f);
    // Creates an item sprite into the holder, places it and textures it from the
    // chip picture.
    void CreateItemSprite(IFaceHolder<ISprite>& holder, const ItemRect& r, float grow = 1.0f);
    // Sets the chip texture on stage 0 for DrawContents; false without one.
    bool BindChipTexture();
    void LogFileError(const char16_t* path);
    void LogTextureError(bool frameBuffer);

    // Opens a PNG picture, decodes it into a new frame buffer and makes a
    // texture from that. A missing file is logged here; when the buffer or the
    // texture cannot be made the caller logs it under its own name and resets
    // the holders.
    enum class PictureLoad { kLoaded, kMissing, kFailed };
    PictureLoad LoadPicture(const char16_t* path, IFaceHolder<IFBuffer>& buffer, IFaceHolder<ITexture>& texture);

    // Drops the highlight and the key navigation of an earlier visit. Every
    // screen's Init calls it first, before anything can fail, so a screen whose
    // pictures did not load cannot pick what was highlighted the last time.
    void ResetHighlight() {
        hoverItem = -1;
        keyNavigation = 0;
    }

    // The common cursor step: poll, then follow the mouse unless keys moved the
    // highlight and the cursor rests.
    void CursorStep();
    // Whether an item may be picked; menus with gaps override it.
    virtual bool IsItemValid(int item) { return item >= 0; }
    // A left click on the highlighted item or the decide key: decide sound for
    // a valid item, then Select. False when Select finished the menu. A screen
    // whose base picture did not load shows nothing to pick from: the keys
    // still move its highlight, but a pick does nothing there, unless the
    // screen has no other way to be left (PicksWithoutPicture).
    bool DecideStep();
    // Screens without a cancel (the title, the device notice) keep their
    // picks without the picture: a pick is the player's only way on from them.
    virtual bool PicksWithoutPicture() const { return false; }
    // A right click or the cancel key: the cancel sound, and true for a menu
    // that can be cancelled to leave.
    bool CancelStep();

    template <class T>
    T* Create(int kind) {
        return static_cast<T*>(engine->CreateObject(kind));
    }

    uint8_t loaded = 0;
    IGfxDevice* device = nullptr;
    IFaceHolder<ISprite> baseSprite;
    IFaceHolder<ITexture> baseTexture;
    IFaceHolder<IFBuffer> baseBuffer;
    IFaceHolder<ITexture> chipTexture;
    IFaceHolder<IFBuffer> chipBuffer;
    IFaceHolder<ICMap> clickMap;
    float lastCursor[2] = {0, 0};
    float cursor[2] = {0, 0};
    int leftClick = 0, rightClick = 0, wheel = 0;
    int keyUp = 0, keyDown = 0, keyLeft = 0, keyRight = 0;
    int keyDecide = 0, keyCancel = 0;
    int chipLoaded = 0;
    int keyNavigation = 0;
    // Set by the host's close button and quit key on the main thread while the
    // engine thread runs an in-game screen.
    std::atomic<int> closeRequest{0};
    int keepBgm = 0;
    float offsetY = 0;
    float scale = 1.0f;
    float baseWidth = 0, baseHeight = 0;
    IEngine* engine = nullptr;
    int hoverItem = -1;

private:
    void PlaceBaseQuad();
};

}  // namespace MENU
