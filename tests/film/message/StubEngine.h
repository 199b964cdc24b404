/*
 * An IEngine for choice tests in which nearly every method is an inert override, so a test can
 * hand it to any code that needs an engine and afterwards inspect what that code asked. A test
 * points choice at the ChoiceState under test before anything asks for the select result.
 * selectReads counts those requests, and gameIntReads keeps each requested name in call order. The
 * class is final and holds no other state, so two stubs never share anything.
 */
#pragma once
// An engine interface that answers every call with a neutral value, except the
// two a choice's feeling call reaches: the pick (taken from the choice under
// test) and game integers (recorded, read as 0).

#include <string>
#include <vector>

#include "GameEngine/film/message/ChoiceState.h"
#include "common/IEngine.h"

namespace FILM::test {

// The getters answer 0, false, 0.0f or null. They write through no pointer they are given, so the
// buffers and out-parameters of callers keep their own contents.
class StubEngine final : public IEngine {
public:
    // The stub does not own this. It is dereferenced on every select-result request, so it must
    // stay valid for as long as such requests can come. When it is left null, the answer is -2.
    const ChoiceState* choice = nullptr;
    // Counts every GetSelectResult call, whether or not a choice is attached.
    int selectReads = 0;
    // Holds the names in call order. A null name is stored as an empty string, so the vector never
    // holds a null.
    std::vector<std::u16string> gameIntReads;

    // Route points are dropped and reported as 0. Of the calls made along the feeling path, only
    // the pick read and the game-integer read leave a trace.
    int AddRoutePoint(int, const char16_t*) override { return 0; }
    // The pick is read at call time, so a pick made after the stub was set up is still seen. With
    // no choice attached, the fixed answer is -2.
    int GetSelectResult() override { ++selectReads; return choice ? choice->GetPick() : -2; }
    // Every game integer reads as 0, whatever its name, so code that branches on the ROUTE value
    // takes its zero branch.
    int GetGameInt(const char16_t* name) override { gameIntReads.emplace_back(name ? name : u""); return 0; }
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
    // Returns null for every name, so no file reaches the code under test through this engine.
    IFile* OpenFile(const char16_t*) override { return nullptr; }
    int GetStartRequest() override { return 0; }
    void SetStartRequest(int) override {}
    void SetMenuRequest(int) override {}
    void PlaySystemSe(int) override {}
    void PlaySe(const char16_t*) override {}
    void DrawGlyph(void*, int, int, int, char16_t) override {}
    int GetUseEnglish() override { return 0; }
    int GetUseAgate() override { return 0; }
    int GetBackLogType() override { return 0; }
    int GetBackLogKind(int) override { return 0; }
    int GetBackLogCount() override { return 0; }
    // Fills neither buffer and reports 0, which matches GetBackLogCount reporting no entries.
    int GetBackLogText(int, char16_t*, int, char16_t*, int) override { return 0; }
    void SetVoiceVolume(float) override {}
    void SetCommentaryVolume(float) override {}
    void SetSeVolume(float) override {}
    void SetBgmVolume(float) override {}
    void SetMute(int) override {}
    int IsSkipAllowed() override { return 0; }
    int SetSpeed(int) override { return 0; }
    void SetScriptListMode(int) override {}
    void SetReplayMode(int) override {}
    int GetReplayMode() override { return 0; }
    int GetSaveInfo(int, char16_t*, int, char16_t*, int, char16_t*, int) override { return 0; }
    int SaveGame(int, const char16_t*, const char16_t*, const char16_t*) override { return 0; }
    int AddScriptList(const char16_t*) override { return 0; }
    // Leaves all ten out-parameters untouched, so whatever the caller put in them before the call
    // passes through.
    int GetInput(float*, int*, int*, int*, int*, int*, int*, int*, int*, int*) override { return 0; }
    // Creates no object of any kind; every caller gets null.
    IFace* CreateObject(int) override { return nullptr; }
    void LogError(const char16_t*, const char16_t*) override {}
    int IsSamePoint(const float*, const float*) override { return 0; }
    int GetDisplayType() override { return 0; }
    int IsFullScreen() override { return 0; }
    int GetScreenWidth() override { return 0; }
    int GetContentHeight() override { return 0; }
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
    int ApplyRenderStates() override { return 0; }
    int TogglePause() override { return 0; }
    int OpenMenu(int) override { return 0; }
    int ChangeScript(int) override { return 0; }
    int OpenReturnDialog(int) override { return 0; }
    int GetScriptListMode() override { return 0; }
    int IsPaused() override { return 0; }
    void SetSkipMode(bool) override {}
    bool IsSkipBlocked() override { return false; }
    int GetState() override { return 0; }
    float GetSpeed() override { return 0.0f; }
    int GetSpeedIndex() override { return 0; }
    void ToggleAutoMode() override {}
    void RequestBackSelect(bool) override {}
    int SetScriptName(const char16_t*) override { return 0; }
    void SetSuperSkip(bool) override {}
    // Layer text is null rather than an empty string, so a caller that reads it must handle null.
    const char16_t* GetLayerText() override { return nullptr; }
    bool GetAutoMode() override { return false; }
    int GetAutoModeStart() override { return 0; }
    bool IsSelectPending() override { return false; }
    int IsSelectShowing() override { return 0; }
    // The cursor is reported at (-1, -1) rather than at the origin.
    EngineCursorPos GetCursorPos() override { return {-1.0f, -1.0f}; }
    int GetInputState(int) override { return 0; }
    int IsCancelInput() override { return 0; }
    int GetUseMusicBox() override { return 0; }
    int GetFeelingChanged() override { return 0; }
};

}  // namespace FILM::test
