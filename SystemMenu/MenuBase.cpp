/*
 * Holds the work every menu screen shares: loading the base and chip pictures into frame buffers
 * and textures, the click map, the layout, the input snapshot and hit testing, device loss and
 * reset, and drawing. LoadImages makes the base picture, works out the layout, places the base
 * quad, optionally loads the chip picture and takes a first cursor reading. The flags loaded and
 * chipLoaded decide what ReleaseImages, the device handlers and Render touch. The frame buffers
 * are kept after their textures are made, so OnResetDevice can rebuild the textures that
 * OnLostDevice invalidated. A derived menu's Process is built from CursorStep, DecideStep and
 * CancelStep, and Render ends with the derived DrawContents.
 */
#include "SystemMenu/MenuBase.h"

#include "SystemMenu/DisplayShape.h"
#include "SystemMenu/DrawStates.h"
#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuLog.h"
#include "SystemMenu/SpriteTextures.h"

namespace MENU {

// Term goes through ReleaseImages, which does nothing when no picture is loaded, so destroying a
// menu that was never initialised is harmless.
menuBase::~menuBase() {
    Term();
    // The holders release in reverse order of declaration by themselves.
}

void menuBase::LogFileError(const char16_t* path) { MENU::LogFileError(engine, path); }

// Every derived menu logs its texture failures under the owner name "menuBase".
void menuBase::LogTextureError(bool frameBuffer) { MENU::LogTextureError(engine, u"menuBase", frameBuffer); }

bool menuBase::LoadImages(const char16_t* basePath, const char16_t* chipPath) {
    // A second call while the pictures are loaded fails and leaves them as they are; engine must
    // already be set, as Init does before loading.
    if (loaded || !basePath || !engine) return false;
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(basePath));
    if (!file) {
        LogFileError(basePath);
        return false;
    }
    // Any failure after the file opens logs once and drops all three base holders, so no
    // half-built picture is left and loaded stays 0.
    auto fail = [this] {
        LogTextureError(false);
        baseSprite.Reset();
        baseTexture.Reset();
        baseBuffer.Reset();
        return false;
    };
    baseBuffer.Assign(Create<IFBuffer>(kKindFrameBuffer));
    baseTexture.Assign(Create<ITexture>(kKindTexture));
    baseSprite.Assign(Create<ISprite>(kKindSprite));
    if (!baseBuffer || !baseTexture || !baseSprite) return fail();
    baseBuffer->LoadPNG(file.Get());
    // The file holder is released as soon as the PNG is decoded into the buffer, before the
    // texture is made from it.
    file.Reset();
    if (!baseTexture->CreateFromFrameBuffer(baseBuffer.Get(), 1)) return fail();
    // The layout reads the texture's size, so it must run after the texture exists and before the
    // base quad is placed.
    ComputeLayout();
    baseSprite->Create(0, 1);
    PlaceBaseQuad();
    SetWholeTexture(baseSprite.Get(), baseTexture.Get());
    // A chip picture that fails is logged inside LoadFrameBuffer but does not fail this call;
    // chipLoaded stays 0 and the chip-textured items are then left untextured and undrawn.
    if (chipPath) LoadFrameBuffer(chipPath);
    // Copying the fresh cursor into lastCursor makes the first CursorStill report a resting
    // cursor, so the first CursorStep takes the highlight from the hit test.
    PollInput();
    lastCursor[0] = cursor[0];
    lastCursor[1] = cursor[1];
    loaded = 1;
    return true;
}

menuBase::PictureLoad menuBase::LoadPicture(const char16_t* path, IFaceHolder<IFBuffer>& buffer,
                                            IFaceHolder<ITexture>& texture) {
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(path));
    if (!file) {
        LogFileError(path);
        return PictureLoad::kMissing;
    }
    buffer.Assign(Create<IFBuffer>(kKindFrameBuffer));
    texture.Assign(Create<ITexture>(kKindTexture));
    if (!buffer || !texture) return PictureLoad::kFailed;
    buffer->LoadPNG(file.Get());
    file.Reset();
    return texture->CreateFromFrameBuffer(buffer.Get(), 1) ? PictureLoad::kLoaded : PictureLoad::kFailed;
}

void menuBase::LoadFrameBuffer(const char16_t* chipPath) {
    // On kMissing nothing was assigned, so the holders stay as they are; only kFailed logs the
    // frame-buffer message and drops the half-made pair.
    const PictureLoad result = LoadPicture(chipPath, chipBuffer, chipTexture);
    if (result == PictureLoad::kLoaded) chipLoaded = 1;
    if (result != PictureLoad::kFailed) return;
    LogTextureError(true);
    chipTexture.Reset();
    chipBuffer.Reset();
}

bool menuBase::ReleaseImages() {
    if (!loaded) return false;
    clickMap.Reset();
    baseTexture.Reset();
    baseSprite.Reset();
    baseBuffer.Reset();
    if (chipLoaded) {
        chipTexture.Reset();
        chipBuffer.Reset();
    }
    loaded = 0;
    chipLoaded = 0;
    return true;
}

bool menuBase::LoadClickMap(const char16_t* path) {
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(path));
    // The map is created and loaded even when OpenFile gave nothing, and no file error is logged
    // for it.
    clickMap.Assign(Create<ICMap>(kKindClickMap));
    if (!clickMap) return false;
    return clickMap->Load(file.Get());
}

std::u16string menuBase::ShapedClickMapPath(const std::u16string& stem) const {
    std::u16string path = stem;
    // For example, the stem "Map" gives "Map_Wide_Note.cmap" in wide full screen when
    // GetTypeMiniNote is set, "Map_Wide.cmap" in a wide window, and "Map.cmap" for any other
    // display type.
    if (engine->GetDisplayType() == 1) {
        if (engine->IsFullScreen() == 1)
            path += engine->GetTypeMiniNote() ? u"_Wide_Note" : u"_Wide_Full";
        else
            path += u"_Wide";
    }
    return path + u".cmap";
}

bool menuBase::LoadShapedClickMap(const std::u16string& stem) {
    bool ok = LoadClickMap(ShapedClickMapPath(stem).c_str());
    // The hit test is run at once, so the highlight matches the new map even before the cursor
    // moves.
    hoverItem = HitTest();
    keyNavigation = 0;
    return ok;
}

void menuBase::ComputeLayout() {
    // In wide full screen the base quad spans the screen width by the content height, each plus
    // one, and items are scaled. Otherwise it has the texture's size plus one, with scale 1 and
    // the content moved 75 pixels down unless the display type is 1.
    if (IsWideFullScreen(engine)) {
        baseWidth = float(engine->GetScreenWidth() + 1);
        baseHeight = float(engine->GetContentHeight() + 1);
        scale = WideFullScreenScale(engine);
        offsetY = 0;
        return;
    }
    // Without a base texture both sizes are 0, which gives an empty base quad.
    baseWidth = baseTexture ? float(baseTexture->GetWidth() + 1) : 0.0f;
    baseHeight = baseTexture ? float(baseTexture->GetHeight() + 1) : 0.0f;
    scale = 1.0f;
    offsetY = engine->GetDisplayType() == 1 ? 0.0f : 75.0f;
}

void menuBase::PlaceBaseQuad() {
    // The same half-pixel shift is applied to every item in PlaceSprite, so the base quad and the
    // items line up.
    baseSprite->SetRect(-0.5f, offsetY - 0.5f, baseWidth, baseHeight, 1.0f);
}

void menuBase::PollInput() {
    engine->GetInput(cursor, &leftClick, &rightClick, &wheel, &keyUp, &keyDown, &keyLeft, &keyRight,
                     &keyDecide, &keyCancel);
}

// Returns 1 while the cursor stays where it was last time; after a move it records the new point
// and returns 0, so each move reports 0 only once.
int menuBase::CursorStill() {
    if (engine->IsSamePoint(cursor, lastCursor)) return 1;
    lastCursor[0] = cursor[0];
    lastCursor[1] = cursor[1];
    return 0;
}

// Click-map regions are counted from 1, with 0 for no region; subtracting 1 gives item numbers
// from 0. For example, region 1 is item 0, and region 0 or a negative result is -1.
int menuBase::HitTest() {
    if (!clickMap) return -1;
    int region = clickMap->HitTest(cursor[0], cursor[1]) - 1;
    return region < 0 ? -1 : region;
}

int menuBase::SetChipRect(ISprite* sprite, float srcX, float srcY, float width, float height) {
    if (!chipLoaded || !sprite) return 0;
    return SetTexturePixels(sprite, chipTexture.Get(), srcX, srcY, width, height);
}

void menuBase::PlaceSprite(ISprite* sprite, const ItemRect& r, float grow) {
    if (!sprite) return;
    // For example, with scale 1 and offsetY 75, r = {10, 5, 194, 35} and grow 1 give the rectangle
    // (9.5, 79.5, 195, 36).
    sprite->SetRect(scale * (r.x - 0.5f), scale * (offsetY + r.y - 0.5f), scale * (r.w + grow),
                    scale * (r.h + grow), 1.0f);
}

void menuBase::PlaceChipItem(ISprite* sprite, const ItemRect& r, float grow) {
    PlaceSprite(sprite, r, grow);
    SetChipRect(sprite, r.srcX, r.srcY, r.w, r.h);
}

void menuBase::CreateItemSprite(IFaceHolder<ISprite>& holder, const ItemRect& r, float grow) {
    holder.Assign(Create<ISprite>(kKindSprite));
    if (!holder) return;
    holder->Create(0, 1);
    PlaceChipItem(holder.Get(), r, grow);
}

int32_t menuBase::Term() {
    return ReleaseImages() ? 1 : 0;
}

// The textures are only invalidated and the frame buffers are kept for OnResetDevice. The click
// map is dropped here, and OnResetDevice below does not reload it; a derived menu's reset has to
// do that.
int32_t menuBase::OnLostDevice() {
    if (!loaded) return 1;
    clickMap.Reset();
    baseTexture->Invalidate();
    if (chipLoaded) chipTexture->Invalidate();
    return 1;
}

int32_t menuBase::OnResetDevice(IGfxDevice* newDevice) {
    if (!loaded) return 1;
    // A texture that cannot be rebuilt is only logged and loaded stays 1; the layout is worked out
    // again from the engine's current display state.
    if (!baseTexture->CreateFromFrameBuffer(baseBuffer.Get(), 1)) LogTextureError(false);
    if (chipLoaded && !chipTexture->CreateFromFrameBuffer(chipBuffer.Get(), 1)) LogTextureError(false);
    ComputeLayout();
    PlaceBaseQuad();
    device = newDevice;
    return 1;
}

int32_t menuBase::Render() {
    // Returns 1 even when it draws nothing, as every render hook here does.
    if (!loaded || !device) return 1;
    engine->ApplyRenderStates();
    IGfxTexture* texture = baseTexture->GetD3DTexture();
    ModulateStageZero(device);
    device->SetTexture(0, texture);
    DisableStageOne(device);
    BlendBySourceAlpha(device);
    baseSprite->Draw();
    if (texture) texture->Release();
    // DrawContents runs with the base quad's states still set; a derived menu rebinds stage 0 for
    // its own textures.
    DrawContents();
    // Unbinding stage 0 at the end leaves no menu texture set on the device after the frame.
    device->SetTexture(0, nullptr);
    return 1;
}

bool menuBase::BindChipTexture() {
    // With no chip picture nothing is bound and the result is false, so DrawContents can skip
    // every chip item.
    return chipLoaded && BindTexture(device, chipTexture.Get());
}

void menuBase::CursorStep() {
    // A moving mouse only ends key navigation; the highlight follows the hit test on the next
    // step, when the cursor has come to rest. Keys set keyNavigation, so a resting mouse cannot
    // override a highlight the keys moved.
    PollInput();
    if (!CursorStill())
        keyNavigation = 0;
    else if (!keyNavigation)
        hoverItem = HitTest();
}

bool menuBase::DecideStep() {
    if (!loaded && !PicksWithoutPicture()) return true;
    int item;
    // A click counts only over the item already highlighted. Because the highlight updates only
    // while the cursor rests, a click on another item is ignored and the menu keeps running.
    if (leftClick) {
        item = HitTest();
        keyNavigation = 0;
        if (item != hoverItem) return true;
    } else if (keyDecide) {
        item = hoverItem;
    } else {
        return true;
    }
    // Select is called even for an invalid item, including -1; only the sound depends on
    // IsItemValid.
    if (IsItemValid(item)) engine->PlaySystemSe(kSoundDecide);
    return Select(item) != 0;
}

bool menuBase::CancelStep() {
    // Either input plays the cancel sound; what the cancel does is left to the caller.
    if (!rightClick && !keyCancel) return false;
    engine->PlaySystemSe(kSoundCancel);
    return true;
}

}  // namespace MENU
