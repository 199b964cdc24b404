/*
 * Runs the settings menu: sound levels, display and skip switches, and a motion device on numbered
 * serial ports, read from and written to an IConfig. It has three pages, each drawn from its own
 * pictures and layout. LoadSettings reads the values, clamping levels and turning flags into 0 or
 * 1, reads the port paths, and scans for a device when it is switched on. Switch and level changes
 * are written to the config as they are made, and SaveFile stores the file when the menu closes.
 * Init creates every sprite, then ShowPage loads a page's pictures and falls back to other pages
 * when they fail. Select dispatches items by page, and DrawContents overlays the tab, each group's
 * option in force, the level bars and the hovered item from the chip texture.
 */
#include "SystemMenu/ConfigMenu.h"

#include <algorithm>

#include "SystemMenu/EngineCodes.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {
// Volume kind 3 uses this level, so its volume is 9 times masterVolume.
constexpr int kFixedLevel = 2;  // the level of volume kind 3

// The level rows of the sound page: music, sound effects, voice.
constexpr int kRowMusic = 0, kRowSe = 1, kRowVoice = 2;
// Config keys by row, in the order music, sound effects, voice.
constexpr const char16_t* kLevelKeys[3] = {u"BgmVolume", u"SeVolume", u"VoiceVolume"};
// First level button of each row; a button's level is its offset from here plus one, so item 26
// sets the effects level to 3.
constexpr int kFirstLevelItem[3] = {14, 24, 34};

int Flag(int value) { return value ? 1 : 0; }
int ClampLevel(int level) { return std::clamp(level, 0, ConfigMenu::kMaxLevel); }

// The first port button of the motion device page.
constexpr int kFirstPortItem = 6;
// Move values sent to the device: 0 to check that an opened port answers, 150 to start the test.
constexpr int kMoveProbe = 0;
constexpr int kMoveTest = 150;
}  // namespace

// ---- settings -----------------------------------------------------------------

void ConfigMenu::LoadSettings(IConfig* newConfig) {
    config = newConfig;
    if (!config) return;
    // Levels outside 0..10 in a damaged file would index past the level
    // pictures; they are brought into range.
    voiceLevel = ClampLevel(config->GetInt(u"VoiceVolume", 5));
    bgmLevel = ClampLevel(config->GetInt(u"BgmVolume", 5));
    seLevel = ClampLevel(config->GetInt(u"SeVolume", 5));
    textView = Flag(config->GetBool(u"TextView", 1));
    menVoice = Flag(config->GetBool(u"MenVoice", 1));
    mute = Flag(config->GetBool(u"Mute", 0));
    skip = Flag(config->GetBool(u"Skip", 0));
    autoDraw = Flag(config->GetBool(u"AutoDraw", 1));
    superSkip = Flag(config->GetBool(u"SuperSkip", 0));
    useSom = Flag(config->GetBool(u"UseSOM", 0));
    // The device path of each port number may be set in the settings. A value
    // that does not name a serial device leaves that port without a device:
    // the player picked that port, so no other device is taken in its place.
    for (int i = 0; i < SomConPort::kPortCount; ++i) {
        // Keys are numbered from 1, so port index 0 reads SomConPort1.
        std::u16string key = u"SomConPort" + std::u16string(1, char16_t(u'1' + i));
        std::u16string value = config->GetString(key.c_str(), u"");
        if (value.empty()) continue;
        std::string path;
        // Each character is narrowed to one byte; any character at 0x80 or above makes the whole
        // value count as not naming a device.
        bool ascii = true;
        for (char16_t c : value) {
            if (c >= 0x80) ascii = false;
            path.push_back(char(c));
        }
        // A rejected path is cleared, so that port has no device.
        if (!ascii || !port.SetPortPath(i, path)) port.SetPortPath(i, "");
    }
    // With the device switched on in the settings, the ports are scanned as soon as they are read.
    if (useSom) ScanSomConPorts();
}

// Writes every value, including masterVolume and the wheel flag, when a target is given. It closes
// a device in use even when there is no target.
void ConfigMenu::SaveSettings(IConfig* target) {
    if (target) {
        target->SetFloat(u"MasterVolume", masterVolume);
        target->SetInt(u"VoiceVolume", voiceLevel);
        target->SetInt(u"BgmVolume", bgmLevel);
        target->SetInt(u"SeVolume", seLevel);
        target->SetBool(u"TextView", textView);
        target->SetBool(u"MenVoice", menVoice);
        target->SetBool(u"Mute", mute);
        target->SetBool(u"Skip", skip);
        target->SetBool(u"Wheel", wheel);
        target->SetBool(u"AutoDraw", autoDraw);
        target->SetBool(u"SuperSkip", superSkip);
        target->SetBool(u"UseSOM", useSom);
    }
    if (deviceInUse) {
        port.StopAndClose();
        deviceInUse = 0;
    }
}

void ConfigMenu::WriteBool(const char16_t* key, int value) {
    if (config) config->SetBool(key, value);
}

void ConfigMenu::WriteInt(const char16_t* key, int value) {
    if (config) config->SetInt(key, value);
}

void ConfigMenu::SaveFile() {
    if (config) config->Save();
}

float ConfigMenu::GetMasterVolume(int kind) const {
    int level = kFixedLevel;  // kind 3; the host passes nothing else
    if (kind == 0) level = voiceLevel;
    if (kind == 1) level = seLevel;
    if (kind == 2) level = bgmLevel;
    // Levels run inverted: level 5 gives 6 times masterVolume, level 10 gives 1 times, and level 0
    // gives 11 times.
    return float(11 - level) * masterVolume;
}

void ConfigMenu::SetMasterVolume(int up) {
    // Steps masterVolume by 1 within -10 to -1; stepping up from -1 keeps -1.
    masterVolume = up ? std::min(masterVolume + 1.0f, -1.0f) : std::max(masterVolume - 1.0f, -10.0f);
}

void ConfigMenu::SetDrawMessage(int value) {
    textView = value;
    WriteBool(u"TextView", value);
}

int ConfigMenu::SomMove(int value) {
    // Sends only while a device is in use, and returns 1 only when the send succeeds.
    return deviceInUse && port.SendMove(value) ? 1 : 0;
}

int ConfigMenu::SomStop() {
    return deviceInUse && port.SendStop() ? 1 : 0;
}

// Tries each port in order, and the first that reopens and answers the probe becomes the device in
// use. Each port that fails clears the device, the switch and the test, so with no answer all
// three are left off.
bool ConfigMenu::ScanSomConPorts() {
    for (int i = 0; i < SomConPort::kPortCount; ++i) {
        if (port.Reopen(i) && port.SendMove(kMoveProbe)) {
            portIndex = i;
            deviceInUse = 1;
            useSom = 1;
            return true;
        }
        deviceInUse = 0;
        useSom = 0;
        testRunning = 0;
    }
    return false;
}

// ---- screen -------------------------------------------------------------------

bool ConfigMenu::IsItemValid(int item) {
    // Items 0 to 3 are the page tabs and close on every page. The device page accepts 4 and 5
    // always, and 6 to 17 only while switched on with a device in use.
    if (item >= 0 && item <= 3) return true;
    if (page == kPageGeneral) return item >= 4 && item <= 13;
    if (page == kPageSound) return item >= 4 && item <= 43;
    if (item == 4 || item == 5) return true;
    return item >= 6 && item <= 17 && useSom && deviceInUse;
}

const char16_t* ConfigMenu::PagePicture() const {
    if (page == kPageSound) return u"System/Option/Option_Sound.png";
    if (page == kPageSomCon)
        return useSom ? u"System/Option/Option_SomCon_Set.png" : u"System/Option/Option_SomCon.png";
    return u"System/Option/Option_Def.png";
}

bool ConfigMenu::SetupPage() {
    // An out-of-range page is reset to the general page before its layout is read.
    if (page < 0 || page >= kPageCount) page = kPageGeneral;
    const ConfigPageLayout& layout = Layout();
    ReleaseImages();
    // Fails only when the page's pictures cannot be loaded; the earlier pictures are already
    // released at that point.
    if (!LoadImages(PagePicture(), layout.chipPath)) return false;
    LoadShapedClickMap(std::u16string(u"System/Option/Option_") + layout.clickMapName);
    for (int i = 0; i < layout.itemCount && i < kItemSprites; ++i) {
        PlaceSprite(itemSprites[i].Get(), layout.rows[i]);
        const ItemRect& r = layout.rows[i];
        SetChipRect(itemSprites[i].Get(), r.srcX, r.srcY, r.w, r.h);
    }
    for (int j = 0; j < layout.pressedCount && j < kItemSprites; ++j) {
        // Pressed sprites map onto the layout rows that start at firstPressed.
        const ItemRect& r = layout.rows[layout.firstPressed + j];
        PlaceChipItem(pressedSprites[j].Get(), r);
    }
    return true;
}

bool ConfigMenu::ShowPage(int wanted, int shown) {
    if (wanted < 0 || wanted >= kPageCount) wanted = kPageGeneral;
    // Tries the wanted page, then the one shown, then every page in order, each at most once; a
    // failing sound page with the general page shown loads the general page.
    const int order[] = {wanted, shown, kPageGeneral, kPageSound, kPageSomCon};
    bool tried[kPageCount] = {};
    for (const int candidate : order) {
        if (candidate < 0 || candidate >= kPageCount || tried[candidate]) continue;
        tried[candidate] = true;
        page = candidate;
        if (SetupPage()) return true;
        // Only a failure of the page asked for is reported.
        if (candidate == wanted) ReportPageFailure();
    }
    // No page loads: the screen has no pictures; the page asked for is not
    // kept for the next opening either.
    page = shown >= 0 && shown < kPageCount ? shown : kPageGeneral;
    return false;
}

void ConfigMenu::ReportPageFailure() {
    // A picture that is not there was named as the framework tried to open
    // it; one that is there but cannot be shown is named here.
    const char16_t* picture = PagePicture();
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(picture));
    if (!file) return;
    engine->LogError(engine->GetUseEnglish() ? u"Unable to display the settings page %s\n"
                                             : u"設定画面のページ「%s」を表示できません。\n",
                     picture);
}

int32_t ConfigMenu::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    // Sprites are created before ShowPage so SetupPage can place them.
    auto make = [this](IFaceHolder<ISprite>& holder) {
        holder.Assign(Create<ISprite>(kKindSprite));
        if (holder) holder->Create(0, 1);
    };
    for (auto& s : itemSprites) make(s);
    for (auto& s : pressedSprites) make(s);
    for (auto& s : barSprites) make(s);
    for (auto& s : stateSprites) make(s);
    make(tabSprite);
    // The page asked for (SetPageNo) or kept from the last visit; another
    // page when its pictures fail.
    if (!ShowPage(page, kPageGeneral)) return 0;
    closeRequest = 0;
    keepBgm = 0;
    device = newDevice;
    return 1;
}

int32_t ConfigMenu::Term() {
    // A running test is stopped before anything is released.
    if (testRunning) {
        port.SendStop();
        testRunning = 0;
    }
    // The sprites are released whether or not the pictures were, and Term reports the image
    // release.
    int32_t result = ReleaseImages() ? 1 : 0;
    fullRequest = 0;
    wideRequest = 0;
    for (auto& s : itemSprites) s.Reset();
    for (auto& s : pressedSprites) s.Reset();
    for (auto& s : barSprites) s.Reset();
    for (auto& s : stateSprites) s.Reset();
    tabSprite.Reset();
    return result;
}

int32_t ConfigMenu::OnResetDevice(IGfxDevice* newDevice) {
    // The base result is not checked. Once loaded, the click map and sprite positions of the
    // current page are rebuilt without reloading its pictures.
    menuBase::OnResetDevice(newDevice);
    if (!loaded) return 1;
    const ConfigPageLayout& layout = Layout();
    LoadShapedClickMap(std::u16string(u"System/Option/Option_") + layout.clickMapName);
    for (int i = 0; i < layout.itemCount && i < kItemSprites; ++i)
        PlaceSprite(itemSprites[i].Get(), layout.rows[i]);
    for (int j = 0; j < layout.pressedCount && j < kItemSprites; ++j)
        PlaceSprite(pressedSprites[j].Get(), layout.rows[layout.firstPressed + j]);
    return 1;
}

// Direction keys of the motion device page (0 up, 1 down, 2 left, 3 right).
// The device and test items are reached only while the device is switched on;
// the port buttons, like any item not listed, lead to close.
int ConfigMenu::SomConKeyTarget(int item, int dir) const {
    // The test pair leads to whichever of 16 and 17 can be pressed now. For example, up from 4
    // goes to that test item when switched on, and to tab 2 when off.
    const int test = testRunning ? 17 : 16;
    switch (item) {
        case 0:
        case 1:
            if (dir == 0) return 3;
            if (dir == 1) return useSom ? 16 : 4;
            if (dir == 2) return item == 0 ? 2 : 0;
            return item == 0 ? 1 : 2;
        case 2:
            if (dir == 0) return 3;
            if (dir == 1) return useSom ? 17 : 5;
            return dir == 2 ? 1 : 0;
        // Close moves up to the switch-on item, down to tab 2, and stays put for left and right.
        case 3: return dir == 0 ? 4 : dir == 1 ? 2 : 3;
        case 4:
        case 5:
            if (dir == 0) return useSom ? test : 2;
            if (dir == 1) return 3;
            return item == 4 ? 5 : 4;
        case 16:
        case 17:
            if (dir == 0) return useSom ? 2 : item;
            if (dir == 1) return useSom ? (item == 16 ? 4 : 5) : item;
            return item == 16 ? 17 : 16;
        default: return 3;
    }
}

int32_t ConfigMenu::Process() {
    CursorStep();
    // Only one direction is taken per step, in the order up, down, left, right.
    const int dir = keyUp ? 0 : keyDown ? 1 : keyLeft ? 2 : keyRight ? 3 : -1;
    if (dir >= 0) {
        keyNavigation = 1;
        hoverItem = page == kPageSomCon ? SomConKeyTarget(hoverItem, dir)
                                        : ConfigKeyTarget(page, hoverItem, dir);
    }
    if (!DecideStep()) return 0;
    if (CancelStep()) {
        // Cancel stores the file before handing back to the engine, as close does.
        SaveFile();
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    return closeRequest ? 0 : 1;
}

int32_t ConfigMenu::Select(int32_t item) {
    // An item not valid on this page does nothing and keeps the menu open.
    if (!IsItemValid(item)) return 1;
    if (item <= 2) {
        // A tab shows its page, falling back to the page now shown.
        ShowPage(item, page);
        return 1;
    }
    if (item == 3) {
        SaveFile();
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }
    if (page == kPageGeneral) SelectDefItem(item);
    if (page == kPageSound) SelectSoundItem(item);
    // A failed switch-on of the device ends the menu's processing with 0.
    if (page == kPageSomCon && !SelectSomConItem(item)) return 0;
    return 1;
}

void ConfigMenu::SelectDefItem(int item) {
    const int wide = engine->GetDisplayType();
    const int full = engine->IsFullScreen();
    // A display button acts only when it differs from the current state. The wide switch is
    // requested when windowed under the automatic display setting, and otherwise when the engine
    // allows the switch.
    if ((item == 4 && wide == 0) || (item == 5 && wide == 1)) {
        if (engine->GetAutoDisplaySetting() ? !full : engine->CanSwitchWide() != 0) wideRequest = 1;
    } else if ((item == 6 && full) || (item == 7 && !full)) {
        if (engine->CanSwitchFullScreen()) fullRequest = 1;
    } else if (item == 8 || item == 9) {
        skip = item == 8;
        WriteBool(u"Skip", skip);
        // Whether skipping is allowed is checked after the choice; when it is not, the speed is
        // set to 0.
        if (!engine->IsSkipAllowed()) engine->SetSpeed(0);
    } else if (item == 10 || item == 11) {
        superSkip = item == 10;
        WriteBool(u"SuperSkip", superSkip);
    } else if (item == 12 || item == 13) {
        textView = item == 12;
        WriteBool(u"TextView", textView);
    }
}

// Clamps and stores the level, writes it under the row's key, and pushes it to the engine: music
// uses volume kind 2, effects kind 1 and voice kind 0.
void ConfigMenu::SetLevel(int row, int level) {
    level = ClampLevel(level);
    int* levels[3] = {&bgmLevel, &seLevel, &voiceLevel};
    *levels[row] = level;
    WriteInt(kLevelKeys[row], level);
    if (row == kRowMusic) engine->SetBgmVolume(GetMasterVolume(2));
    if (row == kRowSe) engine->SetSeVolume(GetMasterVolume(1));
    if (row == kRowVoice) engine->SetVoiceVolume(GetMasterVolume(0));
}

void ConfigMenu::SelectSoundItem(int item) {
    int* levels[3] = {&bgmLevel, &seLevel, &voiceLevel};
    if (item >= 4 && item <= 9) {
        // Items 4 to 9 form minus and plus pairs per row: item 7 is row 1 with an odd offset, so
        // it raises the effects level by one.
        const int row = (item - 4) / 2;
        SetLevel(row, *levels[row] + ((item - 4) % 2 ? 1 : -1));
    } else if (item >= 14 && item <= 43) {
        const int row = (item - 14) / kLevelButtons;
        // The level is the button's offset from its row's first item plus one; SetLevel clamps any
        // result.
        SetLevel(row, item - kFirstLevelItem[row] + 1);
    } else if (item == 10 || item == 11) {
        menVoice = item == 10;
        WriteBool(u"MenVoice", menVoice);
    } else if (item == 12 || item == 13) {
        mute = item == 12;
        engine->SetMute(mute);
        WriteBool(u"Mute", mute);
    }
}

bool ConfigMenu::SelectSomConItem(int item) {
    if (item == 4) {
        // When the scan finds no device, deviceError is set and Select returns 0. On success the
        // page reloads to show its switched-on picture.
        ScanSomConPorts();
        if (!useSom && !deviceInUse) {
            deviceError = 1;
            return false;
        }
        ShowPage(page, page);
    } else if (item == 5) {
        useSom = 0;
        deviceInUse = 0;
        // Reloading the page switches its picture back to the one without the device.
        ShowPage(page, page);
    } else if (item >= kFirstPortItem && item <= kFirstPortItem + 9) {
        // The current port is closed first; the chosen port becomes current only if it opens and
        // answers the probe, and deviceInUse is left as it was.
        port.StopAndClose();
        if (port.Open(item - kFirstPortItem) && port.SendMove(kMoveProbe)) portIndex = item - kFirstPortItem;
    } else if (item == 16) {
        // The test starts only when it is not running and the move is sent, and it stops only
        // after a successful stop.
        if (!testRunning && port.SendMove(kMoveTest)) testRunning = 1;
    } else if (item == 17) {
        if (testRunning && port.SendStop()) testRunning = 0;
    }
    return true;
}

// ---- drawing ------------------------------------------------------------------

bool ConfigMenu::InForce(int item) {
    // Tells whether the item is the option now in force for its group on the current page; items
    // outside the groups are never in force.
    switch (page) {
        case kPageGeneral:
            switch (item) {
                case 4: return engine->GetDisplayType() != 0;
                case 5: return engine->GetDisplayType() == 0;
                case 6: return engine->IsFullScreen() == 0;
                case 7: return engine->IsFullScreen() != 0;
                case 8: return skip != 0;
                case 9: return skip == 0;
                case 10: return superSkip != 0;
                case 11: return superSkip == 0;
                case 12: return textView != 0;
                case 13: return textView == 0;
            }
            return false;
        case kPageSound:
            switch (item) {
                case 10: return menVoice != 0;
                case 11: return menVoice == 0;
                case 12: return mute != 0;
                case 13: return mute == 0;
            }
            return false;
        default:
            switch (item) {
                case 4: return useSom != 0;
                case 5: return useSom == 0;
                case 16: return testRunning != 0;
                case 17: return testRunning == 0;
            }
            return false;
    }
}

void ConfigMenu::DrawRowRect(ISprite* sprite, const ItemRect& r) {
    if (!sprite) return;
    PlaceChipItem(sprite, r);
    sprite->Draw();
}

void ConfigMenu::DrawRow(ISprite* sprite, int row) {
    const ConfigPageLayout& layout = Layout();
    // Rows outside the page layout are skipped.
    if (row >= 0 && row < int(layout.rows.size())) DrawRowRect(sprite, layout.rows[row]);
}

void ConfigMenu::DrawContents() {
    if (!BindChipTexture()) return;
    const ConfigPageLayout& layout = Layout();
    // The tab of the current page uses the state row of the page number, since tabs 0 to 2 are the
    // page items.
    DrawRow(tabSprite.Get(), layout.StateRow(page));

    // The option in force of each group of the page.
    int groups[kStateSprites];
    int groupCount = 0;
    if (page == kPageGeneral) {
        // The general page has five pairs, 4 to 13; with skip off, the skip group shows item 9.
        for (int first = 4; first <= 12; first += 2) groups[groupCount++] = InForce(first) ? first : first + 1;
    } else if (page == kPageSound) {
        groups[groupCount++] = InForce(10) ? 10 : 11;
        groups[groupCount++] = InForce(12) ? 12 : 13;
    } else {
        groups[groupCount++] = InForce(4) ? 4 : 5;
        groups[groupCount++] = InForce(16) ? 16 : 17;
        // The device page also marks the current port's button.
        groups[groupCount++] = kFirstPortItem + portIndex;
    }
    for (int g = 0; g < groupCount; ++g)
        if (IsItemValid(groups[g])) DrawRow(stateSprites[g].Get(), layout.StateRow(groups[g]));

    if (page == kPageSound) {
        const int levels[3] = {bgmLevel, seLevel, voiceLevel};
        for (int row = 0; row < 3; ++row) {
            ItemRect bar = layout.rows[kFirstLevelItem[row]];
            const int level = ClampLevel(levels[row]);
            // The bar spans from the first level button to the end of the button for this level;
            // level 0 draws an empty bar.
            bar.w = level == 0 ? 0.0f
                               : kLevelButtonSrcX[level - 1] + LevelButtonWidth(level - 1) - kLevelButtonSrcX[0];
            DrawRowRect(barSprites[row].Get(), bar);
        }
    }

    if (hoverItem < 0 || hoverItem >= layout.itemCount || !IsItemValid(hoverItem)) return;
    // The current port's button is already marked, so hovering it adds nothing.
    if (page == kPageSomCon && deviceInUse && hoverItem == kFirstPortItem + portIndex) return;
    const int pressed = layout.PressedRow(hoverItem);
    // The pressed picture is used for the current page's tab or for an option in force; otherwise
    // the plain item sprite is drawn if there is one.
    if (pressed >= 0 && (hoverItem == page || InForce(hoverItem)))
        DrawRow(pressedSprites[pressed - layout.firstPressed].Get(), pressed);
    else if (hoverItem < kItemSprites)
        DrawRow(itemSprites[hoverItem].Get(), hoverItem);
}

}  // namespace MENU
