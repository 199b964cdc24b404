#pragma once
// The settings screen and the keeper of the library's user settings. Three
// pages chosen by tabs: general (display shape, window or full screen, skip,
// super skip, message window), sound (levels, male voices, mute) and motion
// device (on or off, port, test). Every change goes to the user settings
// object at once; the file is saved when the screen is closed or cancelled.

#include <atomic>

#include "SystemMenu/ConfigPages.h"
#include "SystemMenu/MenuBase.h"
#include "SystemMenu/SomConPort.h"
#include "common/IConfig.h"

namespace MENU {

class ConfigMenu : public menuBase {
public:
    static constexpr int kMaxLevel = 10;

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    // Settings hand-over (SystemMenuInit / SystemMenuExit).
    void LoadSettings(IConfig* config);
    void SaveSettings(IConfig* config);
    // Tries ports 0..8 in turn with a move to 0; the first that answers is used.
    bool ScanSomConPorts();

    float GetMasterVolume(int kind) const;
    void SetMasterVolume(int up);
    void SetDrawMessage(int value);
    int SomMove(int value);
    int SomStop();

    SomConPort& Port() { return port; }
    int Page() const { return page; }

    // Settings, in the order the library keeps them.
    float masterVolume = -1.0f;
    int voiceLevel = 5;
    int bgmLevel = 5;
    int seLevel = 5;
    int textView = 1;
    int menVoice = 1;
    // The host's main thread polls and clears these while the screen may run on
    // the engine thread.
    std::atomic<int> fullRequest{0};
    std::atomic<int> wideRequest{0};
    int page = 0;
    int skip = 0;
    int mute = 0;
    std::atomic<int> displayFlag{0};
    int wheel = 0;
    int autoDraw = 1;
    int superSkip = 0;
    IConfig* config = nullptr;
    int deviceInUse = 0;
    int testRunning = 0;
    int portIndex = 0;
    int useSom = 0;
    int deviceError = 0;

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override;

private:
    // Loads the current page's pictures and click map and places its sprites.
    bool SetupPage();
    // The base picture of the current page.
    const char16_t* PagePicture() const;
    // Shows the page wanted; when its pictures fail, the page shown before
    // (else the first page that loads) is shown instead, so the screen stays
    // usable and its tabs reachable, and the failure is told once. False when
    // no page loads.
    bool ShowPage(int wanted, int shown);
    void ReportPageFailure();
    void SelectDefItem(int item);
    void SelectSoundItem(int item);
    // False when the screen ends (no device found).
    bool SelectSomConItem(int item);
    void SetLevel(int row, int level);
    // Whether item is the option in force on the current page.
    bool InForce(int item);
    int SomConKeyTarget(int item, int dir) const;
    void DrawRow(ISprite* sprite, int row);
    void DrawRowRect(ISprite* sprite, const ItemRect& r);
    void WriteBool(const char16_t* key, int value);
    void WriteInt(const char16_t* key, int value);
    void SaveFile();
    const ConfigPageLayout& Layout() const { return GetConfigPage(page); }

    static constexpr int kItemSprites = 20;
    static constexpr int kStateSprites = 5;
    IFaceHolder<ISprite> itemSprites[kItemSprites];
    IFaceHolder<ISprite> pressedSprites[kItemSprites];
    IFaceHolder<ISprite> barSprites[3];
    IFaceHolder<ISprite> stateSprites[kStateSprites];
    IFaceHolder<ISprite> tabSprite;
    SomConPort port;
};

}  // namespace MENU
