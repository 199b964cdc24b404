#pragma once
// Fixtures of the message window tests: an engine that draws glyphs from a font
// made in the test and reports scripted cursor and input, and the font itself
// (every glyph a solid block in a grey level of its own).

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/film/font/FontData.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"

namespace msgtest {

// Glyph cells are 48 x 48; the ink of each glyph is this block.
constexpr int kInkLeft = 3, kInkRight = 33, kInkTop = 6, kInkBottom = 42;

// The grey level of ch's glyph (even, as the font keeps it), 0 for characters without one.
uint8_t GreyOf(char16_t ch);
// The font file: glyphs for printable ASCII (the space is blank) and a few kana.
std::vector<uint8_t> MakeFontFile();

class TestEngine final : public IEngine {
public:
    TestEngine();

    // ---- What the window uses ----
    void DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) override;
    int GetUseEnglish() override { return english; }
    int GetUseAgate() override { return agate; }
    void LogError(const char16_t* format, const char16_t* argument) override;
    int ApplyRenderStates() override { return 1; }
    bool GetAutoMode() override { return autoMode; }
    int GetScriptListMode() override { return listMode; }
    EngineCursorPos GetCursorPos() override { return cursor; }
    int GetInputState(int index) override { return index >= 0 && index < 8 ? input[size_t(index)] : 0; }

    // Sets the cursor and clears every input.
    void MoveTo(float x, float y) {
        cursor = {x, y};
        input.fill(0);
    }
    // One input held for the next poll (0 left click, 1 right click, 4 left, 5 right, 6 decide, 7 cancel).
    void Press(int index) {
        input.fill(0);
        input[size_t(index)] = 1;
    }

    int english = 0;
    int agate = 0;
    bool autoMode = false;
    int listMode = 0;
    EngineCursorPos cursor{-1.0f, -1.0f};
    std::array<int, 8> input{};
    std::vector<std::u16string> errors;
    IFaceHolder<FILM::FontData> font;

    // ---- The rest of the interface: inert ----
    int AddRoutePoint(int, const char16_t*) override { return 0; }
    int GetSelectResult() override { return 0; }
    int GetGameInt(const char16_t*) override { return 0; }
    void SetGameInt(const char16_t*, int) override {}
    int GetGameBool(const char16_t*) override { return 0; }
    void SetGameBool(const char16_t*, int) override {}
    int GetSystemBool(const char16_t*) override { return 0; }
    void SetSystemBool(const char16_t*, int) override {}
    int GetSystemInt(const char16_t*) override { return 0; }
    void SetSystemInt(const char16_t*, int) override {}
    void ClearGameFlags() override {}
    void ClearBackLog() override {}
    void SetFeelingChanged(int) override {}
    int GetEditionMode() override { return 0; }
    void SetRouteEnd(int) override {}
    void AddScriptChangeLog() override {}
    IFile* OpenFile(const char16_t*) override { return nullptr; }
    int GetStartRequest() override { return 0; }
    void SetStartRequest(int) override {}
    void SetMenuRequest(int) override {}
    void PlaySystemSe(int) override {}
    void PlaySe(const char16_t*) override {}
    int GetBackLogType() override { return 0; }
    int GetBackLogKind(int) override { return 0; }
    int GetBackLogCount() override { return 0; }
    int GetBackLogText(int, char16_t*, int, char16_t*, int) override { return 0; }
    void SetVoiceVolume(float) override {}
    void SetCommentaryVolume(float) override {}
    void SetSeVolume(float) override {}
    void SetBgmVolume(float) override {}
    void SetMute(int) override {}
    int IsSkipAllowed() override { return 0; }
    int SetSpeed(int) override { return 0; }
    void SetScriptListMode(int on) override { listMode = on; }
    void SetReplayMode(int) override {}
    int GetReplayMode() override { return 0; }
    int GetSaveInfo(int, char16_t*, int, char16_t*, int, char16_t*, int) override { return 0; }
    int SaveGame(int, const char16_t*, const char16_t*, const char16_t*) override { return 0; }
    int AddScriptList(const char16_t*) override { return 0; }
    int GetInput(float*, int*, int*, int*, int*, int*, int*, int*, int*, int*) override { return 0; }
    IFace* CreateObject(int) override { return nullptr; }
    int IsSamePoint(const float*, const float*) override { return 0; }
    int GetDisplayType() override { return 0; }
    int IsFullScreen() override { return 0; }
    int GetScreenWidth() override { return 800; }
    int GetContentHeight() override { return 600; }
    int GetTypeMiniNote() override { return 0; }
    int GetAutoDisplaySetting() override { return 0; }
    int CanSwitchWide() override { return 0; }
    int CanSwitchFullScreen() override { return 0; }
    int GetTextInput() override { return 0; }
    int OpenCommentDialog(const char16_t*) override { return 0; }
    void SetCommentaryMode(int) override {}
    int GetCommentaryMode() override { return 0; }
    int GetEditionValue() override { return 0; }
    int IsEndClear(int) override { return 0; }
    int TogglePause() override { return 0; }
    int OpenMenu(int) override { return 0; }
    int ChangeScript(int) override { return 0; }
    int OpenReturnDialog(int) override { return 0; }
    int IsPaused() override { return 0; }
    void SetSkipMode(bool) override {}
    bool IsSkipBlocked() override { return false; }
    int GetState() override { return 1; }
    float GetSpeed() override { return 1.0f; }
    int GetSpeedIndex() override { return 0; }
    void ToggleAutoMode() override {}
    void RequestBackSelect(bool) override {}
    int SetScriptName(const char16_t*) override { return 0; }
    void SetSuperSkip(bool) override {}
    const char16_t* GetLayerText() override { return u""; }
    int GetAutoModeStart() override { return 0; }
    bool IsSelectPending() override { return false; }
    int IsSelectShowing() override { return 0; }
    int IsCancelInput() override { return 0; }
    int GetUseMusicBox() override { return 0; }
    int GetFeelingChanged() override { return 0; }
};

}  // namespace msgtest

namespace msgtest {

// A temporary program folder whose loose files the game file system finds.
class LooseFolder {
public:
    LooseFolder();
    ~LooseFolder();
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Builds the pack "<base>.GPK" in the pack folder with the pack builder and
    // opens it; false when either fails.
    bool WritePack(const std::u16string& base, const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& files);

private:
    std::string m_root;
};

// A ".cmap" file of width x height regions, row by row.
std::vector<uint8_t> MakeClickMap(int width, int height, const std::vector<uint8_t>& regions);

}  // namespace msgtest
