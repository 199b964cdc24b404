// The engine interface: the operations that the route library, the menu
// library and the script layers call, in their fixed slot order.

#include <functional>

#include "GameEngine/film/engine/EngineKeys.h"
#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/input/InputKeybord.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9RenderTexture.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Surface.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/PanelryExports.h"
#include "platform/core/Format.h"
#include "platform/core/WorkProgress.h"

namespace FILM {

namespace {
// Get-or-create the flag of a store and hand it to use; the reference is
// dropped afterwards. A null name or store touches nothing.
template <class F>
auto WithFlag(FlagsHash* store, const char16_t* name, F use) -> decltype(use(std::declval<FlagBase&>())) {
    using R = decltype(use(std::declval<FlagBase&>()));
    if (!store || !name) return R();
    FlagBase* flag = store->Get(name);
    if (!flag) return R();
    if constexpr (std::is_void_v<R>) {
        use(*flag);
        flag->Release();
    } else {
        R result = use(*flag);
        flag->Release();
        return result;
    }
}

// Booleans of the interface are -1 for true and 0 for false.
int AsInterfaceBool(int value) { return value ? -1 : 0; }
}  // namespace

// ---- Route library (0-15) ----

int FILMEngine::AddRoutePoint(int point, const char16_t* scriptPath) {
    if (GetScriptListMode()) return 0;
    std::u16string name = FormatLimited(11, u"SP%03d", point);
    m_backLog.AddRoutePoint(scriptPath ? scriptPath : u"", name, m_gameFlags.Get());
    SetGameBool(name.c_str(), 1);
    SetSystemBool(name.c_str(), 1);
    return 1;
}

int FILMEngine::GetSelectResult() { return m_mainSlot.GetSelectResult(); }

int FILMEngine::GetGameInt(const char16_t* name) {
    return WithFlag(m_gameFlags.Get(), name, [](FlagBase& f) { return f.GetInt(); });
}
void FILMEngine::SetGameInt(const char16_t* name, int value) {
    WithFlag(m_gameFlags.Get(), name, [value](FlagBase& f) { f.SetInt(value); });
}
int FILMEngine::GetGameBool(const char16_t* name) {
    return WithFlag(m_gameFlags.Get(), name, [](FlagBase& f) { return AsInterfaceBool(f.GetBool()); });
}
void FILMEngine::SetGameBool(const char16_t* name, int value) {
    WithFlag(m_gameFlags.Get(), name, [value](FlagBase& f) { f.SetBool(value); });
}
int FILMEngine::GetSystemBool(const char16_t* name) {
    return WithFlag(m_systemFlags.Get(), name, [](FlagBase& f) { return AsInterfaceBool(f.GetBool()); });
}
void FILMEngine::SetSystemBool(const char16_t* name, int value) {
    WithFlag(m_systemFlags.Get(), name, [value](FlagBase& f) { f.SetBool(value); });
}
int FILMEngine::GetSystemInt(const char16_t* name) {
    return WithFlag(m_systemFlags.Get(), name, [](FlagBase& f) { return f.GetInt(); });
}
void FILMEngine::SetSystemInt(const char16_t* name, int value) {
    WithFlag(m_systemFlags.Get(), name, [value](FlagBase& f) { f.SetInt(value); });
}

void FILMEngine::ClearGameFlags() {
    if (m_gameFlags) m_gameFlags->Clear();
}
// The route library clears the log when the story moves into another route or
// ends. Only the messages and the script start positions go: the route points
// of the play stay, since the route map restarts the game at any point passed
// so far (earlier routes included) and every later save carries them.
void FILMEngine::ClearBackLog() { m_backLog.ClearMessages(); }
void FILMEngine::SetFeelingChanged(int flag) { m_feelingChanged = flag; }
int FILMEngine::GetEditionMode() { return 0; }
void FILMEngine::SetRouteEnd(int flag) { m_routeEnd = flag; }
void FILMEngine::AddScriptChangeLog() {
    m_backLog.AddScriptChange(GetScriptName(), m_scriptVersion, m_gameFlags.Get());
}

// ---- Files (16) ----

IFile* FILMEngine::OpenFile(const char16_t* path) { return path ? OpenGameFile(path) : nullptr; }

// ---- Menus (17-60) ----

int FILMEngine::GetStartRequest() { return m_startRequest.load(); }
void FILMEngine::SetStartRequest(int request) {
    // A save slot that cannot be loaded is named to the player now, while the
    // screen that asked for it is open; the screen learns of it from
    // GetSaveInfo and stays.
    if (request >= 0 && request < SaveData::kSlotCount && m_saveData) m_saveData->ConfirmLoadable(request);
    m_startRequest = request;
    m_wake.Set();
}
void FILMEngine::SetMenuRequest(int code) {
    // The quit question answered yes: from here the program ends, flags and
    // settings saved on the way, and is given its time for it however it is
    // held up (a disk that does not answer, a display gone).
    if (code == REQ_QUIT) NoteProgramEnding();
    m_menuRequest = code;
}

void FILMEngine::PlaySystemSe(int kind) {
    if (m_sounds && kind >= 0 && kind <= 6) m_sounds->PlaySystemSe(kind);
}
void FILMEngine::PlaySe(const char16_t* file) {
    if (m_sounds && file) m_sounds->PlaySe(file);
}

void FILMEngine::DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) {
    FontData* font = m_font.Get();
    if (!font || !bits || x < 0 || y < 0) return;
    // The caller's buffer holds the whole cell at (x, y).
    GlyphTarget target{bits, pitch, x + font->GetWidth(), y + font->GetHeight()};
    font->DrawGlyph(target, x, y, ch);
}

int FILMEngine::GetUseEnglish() { return m_settings.useEnglish ? 1 : 0; }
int FILMEngine::GetUseAgate() { return m_agate; }
int FILMEngine::GetBackLogType() { return m_settings.backLogType ? 1 : 0; }
int FILMEngine::GetBackLogKind(int index) { return m_backLog.GetKind(index); }
int FILMEngine::GetBackLogCount() { return m_backLog.GetCount(); }
int FILMEngine::GetBackLogText(int index, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) {
    return m_backLog.GetText(index, name, nameCapacity, text, textCapacity);
}

void FILMEngine::SetVoiceVolume(float volume) { m_mainSlot.SetVoiceVolume(volume); }
void FILMEngine::SetCommentaryVolume(float volume) { m_mainSlot.SetCommentaryVolume(volume); }
void FILMEngine::SetSeVolume(float volume) { m_mainSlot.SetSeVolume(volume); }
void FILMEngine::SetBgmVolume(float volume) {
    if (m_sounds) m_sounds->SetBgmVolume(volume);
}
void FILMEngine::SetMute(int mute) {
    if (m_sounds) m_sounds->SetMute(mute);
    m_mainSlot.SetMute(mute);
}

void FILMEngine::SetScriptListMode(int on) { m_listMode = on; }
void FILMEngine::SetReplayMode(int on) { m_replayMode = on; }
int FILMEngine::GetReplayMode() { return m_replayMode.load(); }

int FILMEngine::GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                            char16_t* comment, int commentCapacity) {
    if (!m_saveData) return 0;
    return m_saveData->GetSaveInfo(slot, date, dateCapacity, chapter, chapterCapacity, comment, commentCapacity);
}

int FILMEngine::SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) {
    if (!m_saveData) return 0;
    return m_saveData->SaveGame(slot, date, chapter, comment);
}

int FILMEngine::AddScriptList(const char16_t* script) {
    if (!script) return 0;
    m_playList.emplace_back(std::u16string(script).substr(0, kScriptNameChars - 1));
    m_listMode = 1;
    return 1;
}

int FILMEngine::GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up, int* down,
                         int* left, int* right, int* decide, int* cancel) {
    float pos[2] = {-1.0f, -1.0f};
    if (!InputMouse::GetCursorPosNormalized(pos)) pos[0] = pos[1] = -1.0f;
    if (position) {
        position[0] = pos[0];
        position[1] = pos[1];
    }
    auto put = [](int* out, int value) {
        if (out) *out = value;
    };
    put(leftClick, InputMouse::GetClick(0));
    put(rightClick, InputMouse::GetClick(1));
    put(wheel, InputMouse::GetWheel());
    put(up, InputKeybord::GetDirectionPressed(0));
    put(down, InputKeybord::GetDirectionPressed(1));
    put(left, InputKeybord::GetDirectionPressed(2));
    put(right, InputKeybord::GetDirectionPressed(3));
    put(decide, InputKeybord::GetButtonPressed(0));
    put(cancel, InputKeybord::GetButtonPressed(1));
    return 1;
}

IFace* FILMEngine::CreateObject(int kind) {
    IFace* object = nullptr;
    switch (kind) {
    case 0: object = new DX9Texture; break;
    case 1: object = new DX9RenderTexture; break;
    case 2: object = new DX9Surface; break;
    case 3: object = new DX9Sprite2D; break;
    case 4: object = new FrameBuffer; break;
    case 5: object = new ClickableMap; break;
    default: return nullptr;
    }
    // Returned without a reference: the caller takes the first one.
    return object;
}

void FILMEngine::LogError(const char16_t* format, const char16_t* argument) {
    if (!format) return;
    // What the libraries could not use goes where the program's own problems
    // go (stderr and the error log), once a run: a screen opened again, or a
    // file tried again at each new game, does not say it again.
    const std::u16string line = FormatLimited(1024, format, argument ? argument : u"");
    ReportFileProblem(line, line);
}

int FILMEngine::IsSamePoint(const float* a, const float* b) {
    if (!a || !b) return 0;
    return InputMouse::IsSamePointF(a, b) ? 1 : 0;
}

int FILMEngine::GetDisplayType() { return DX9GraphicBase::GetDisplayType(); }
int FILMEngine::IsFullScreen() { return DX9GraphicBase::IsFullScreen(); }
int FILMEngine::GetScreenWidth() { return DX9GraphicBase::GetScreenWidth(); }
int FILMEngine::GetContentHeight() {
    const double shape = DX9GraphicBase::GetDisplayType() == 1 ? 0.5625 : 0.75;
    return static_cast<int>(DX9GraphicBase::GetScreenWidth() * shape);
}
int FILMEngine::GetTypeMiniNote() { return DX9GraphicBase::IsTypeMiniNote(); }
int FILMEngine::GetAutoDisplaySetting() { return DX9GraphicBase::IsAutoDisplaySetting(); }
int FILMEngine::CanSwitchWide() { return DX9GraphicBase::IsWideModeSelectable(); }
int FILMEngine::CanSwitchFullScreen() { return DX9GraphicBase::CanToggleFullScreen(); }
int FILMEngine::GetTextInput() { return m_settings.textInput ? 1 : 0; }

int FILMEngine::OpenCommentDialog(const char16_t* oldComment) {
    m_comment = oldComment ? oldComment : u"";
    return m_inGame ? m_inGame->OpenCommentDialog(m_comment.c_str()) : 1;
}

void FILMEngine::SetCommentaryMode(int on) { m_commentaryMode = on; }
int FILMEngine::GetCommentaryMode() { return m_commentaryMode; }
int FILMEngine::GetEditionValue() { return 0; }

int FILMEngine::IsEndClear(int which) {
    if (which == 0 && !m_endingBackground) return 0;
    return GetSystemBool(u"EndClear");
}

int FILMEngine::ApplyRenderStates() { return FILM::ApplyRenderStates() ? 1 : 0; }

// ---- Engine control (61-85) ----

int FILMEngine::OpenMenu(int type) {
    if (m_state.load() == kStateMenu) return 0;
    Pause();
    EndOpeningFade();
    m_menuRequest = type;
    m_menuType = type;
    m_substate = 0;
    m_popupFromMenu = 0;
    m_state = kStateMenu;
    SetReMenu(type);
    return 1;
}

int FILMEngine::ChangeScript(int kind) {
    if (m_state.load() == kStateScriptChange) return 0;
    Pause();
    m_changeKind = kind;
    m_substate = 0;
    m_state = kStateScriptChange;
    return 1;
}

int FILMEngine::OpenReturnDialog(int kind) {
    // Asked from another thread (the close button on the main thread): the
    // engine thread owns the clock and the layers that the pause stops, so it
    // opens the question itself at its next message pass.
    if (Thread::IsStarted() && Thread::Current() != static_cast<Thread*>(this))
        return m_state.load() != kStateMenu && PostMessage(kMsgTitle, 0, kind) ? 1 : 0;
    if (m_state.load() == kStateMenu) return 0;
    Pause();
    EndOpeningFade();
    // Asked again while the question is up, the popup starts over with the
    // new kind: the state's own step is the popup step.
    m_popupKind = kind;
    m_popupStep = 0;
    m_state = kStateReturnDialog;
    SetReMenu(0);
    return 1;
}

int FILMEngine::GetScriptListMode() { return m_listMode.load(); }
int FILMEngine::GetState() { return m_state.load(); }

void FILMEngine::RequestBackSelect(bool search) {
    m_backSelect = true;
    m_nextChosen = 0;
    m_backSearch = search;
}

int FILMEngine::SetScriptName(const char16_t* name) {
    if (!name) return 0;
    SetScriptNameText(name);
    return 1;
}

void FILMEngine::SetSuperSkip(bool on) { m_superSkip = on; }
const char16_t* FILMEngine::GetLayerText() { return nullptr; }
bool FILMEngine::IsSelectPending() { return m_selectPending.load(); }
int FILMEngine::IsSelectShowing() { return m_selectShowing.load(); }

EngineCursorPos FILMEngine::GetCursorPos() {
    CriticalSectionLock lock(m_inputLock);
    return EngineCursorPos{m_cursor[0], m_cursor[1]};
}

int FILMEngine::GetInputState(int index) {
    if (index < 0 || index > 7) return 0;
    CriticalSectionLock lock(m_inputLock);
    // The snapshot holds the wheel after the two clicks.
    return m_input[index < 2 ? index : index + 1];
}

int FILMEngine::IsCancelInput() {
    CriticalSectionLock lock(m_inputLock);
    return m_input[1] || m_input[8] ? 1 : 0;
}

int FILMEngine::GetUseMusicBox() { return m_settings.useMusicBox ? 1 : 0; }
int FILMEngine::GetFeelingChanged() { return m_feelingChanged.load(); }

}  // namespace FILM
