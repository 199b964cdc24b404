/*
 * Declares the engine's operations as one chain of single inheritance, BlockSelect to IInitF to
 * ISystem to IEngine, so a pointer to the engine converts to any layer and each library sees only
 * the leading slots it uses. Unlike the other interfaces, the root layer does not derive from
 * IFace: there are no AddRef and Release slots, and slot 0 is AddRoutePoint. The trailing number
 * on each operation is its vtable slot, counted from 0 across all four layers. The objects that
 * OpenFile and CreateObject return carry reference counts of their own, unlike the engine.
 */
#pragma once
// The engine interface: the one way in which the route library, the menu
// library and the program's script layers reach the engine. Both libraries call
// its operations by position, so the order below is fixed: nothing may be
// inserted, removed or moved. It is declared in four layers, each appending its
// operations to the one before. It is not reference-counted: the engine object
// lives until the process ends and nobody deletes it through this interface.

#include <cstdint>

#include "common/IFace.h"
#include "common/IFile.h"

struct ITexture;
struct ISprite;
struct IRenderTexture;
struct IFBuffer;
struct ISurface;
struct ICMap;
struct IMenuBase;

// A normalised cursor position (0 to 1 of the client area; -1 when unknown).
struct EngineCursorPos {
    // Returned by value from slot 81, so the order and type of these two floats are part of the
    // layout callers across the boundary read; adding or reordering fields changes what they see.
    float x;
    float y;
};

// What the route library needs (slots 0-15).
struct BlockSelect {
    // Slot 0: with no base and no virtual destructor, the first virtual declared here opens the
    // table.
    virtual int AddRoutePoint(int point, const char16_t* scriptPath) = 0;                  // 0
    virtual int GetSelectResult() = 0;                                                      // 1
    virtual int GetGameInt(const char16_t* name) = 0;                                       // 2
    virtual void SetGameInt(const char16_t* name, int value) = 0;                           // 3
    virtual int GetGameBool(const char16_t* name) = 0;                                      // 4
    virtual void SetGameBool(const char16_t* name, int value) = 0;                          // 5
    virtual int GetSystemBool(const char16_t* name) = 0;                                    // 6
    virtual void SetSystemBool(const char16_t* name, int value) = 0;                        // 7
    virtual int GetSystemInt(const char16_t* name) = 0;                                     // 8
    virtual void SetSystemInt(const char16_t* name, int value) = 0;                         // 9
    virtual void ClearGameFlags() = 0;                                                      // 10
    virtual void ClearBackLog() = 0;                                                        // 11
    virtual void SetFeelingChanged(int flag) = 0;                                           // 12
    virtual int GetEditionMode() = 0;                                                       // 13
    virtual void SetRouteEnd(int flag) = 0;                                                 // 14
    virtual void AddScriptChangeLog() = 0;                                                  // 15

protected:
    // Protected and non-virtual, so nobody can delete the engine through this layer and no
    // destructor entries enter the table; making it virtual would add entries and shift every slot
    // number after it. The same holds for the destructors of the three later layers.
    ~BlockSelect() = default;
};

// File opening for the route library's settings files (slot 16).
struct IInitF : BlockSelect {
    // The caller owns one reference to the returned file; null when it exists nowhere.
    virtual IFile* OpenFile(const char16_t* path) = 0;                                      // 16

protected:
    ~IInitF() = default;
};

// What the menus need (slots 17-60).
struct ISystem : IInitF {
    // Numbering carries on from IInitF's slot 16; ISystem declares nothing before this operation.
    virtual int GetStartRequest() = 0;                                                      // 17
    virtual void SetStartRequest(int request) = 0;                                          // 18
    virtual void SetMenuRequest(int code) = 0;                                              // 19
    virtual void PlaySystemSe(int kind) = 0;                                                // 20
    virtual void PlaySe(const char16_t* file) = 0;                                          // 21
    virtual void DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) = 0;           // 22
    virtual int GetUseEnglish() = 0;                                                        // 23
    virtual int GetUseAgate() = 0;                                                          // 24
    virtual int GetBackLogType() = 0;                                                       // 25
    virtual int GetBackLogKind(int index) = 0;                                              // 26
    virtual int GetBackLogCount() = 0;                                                      // 27
    virtual int GetBackLogText(int index, char16_t* name, int nameCapacity, char16_t* text,
                               int textCapacity) = 0;                                       // 28
    virtual void SetVoiceVolume(float volume) = 0;                                          // 29
    virtual void SetCommentaryVolume(float volume) = 0;                                     // 30
    virtual void SetSeVolume(float volume) = 0;                                             // 31
    virtual void SetBgmVolume(float volume) = 0;                                            // 32
    virtual void SetMute(int mute) = 0;                                                     // 33
    virtual int IsSkipAllowed() = 0;                                                        // 34
    virtual int SetSpeed(int index) = 0;                                                    // 35
    virtual void SetScriptListMode(int on) = 0;                                             // 36
    virtual void SetReplayMode(int on) = 0;                                                 // 37
    virtual int GetReplayMode() = 0;                                                        // 38
    // The three caller buffers, each followed by its capacity, correspond to the date, chapter and
    // comment texts that SaveGame in slot 40 takes.
    virtual int GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter,
                            int chapterCapacity, char16_t* comment, int commentCapacity) = 0;  // 39
    virtual int SaveGame(int slot, const char16_t* date, const char16_t* chapter,
                         const char16_t* comment) = 0;                                      // 40
    virtual int AddScriptList(const char16_t* script) = 0;                                  // 41
    // To the language the array parameter is a plain float pointer, so nothing checks that the
    // caller really passes two floats.
    virtual int GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up,
                         int* down, int* left, int* right, int* decide, int* cancel) = 0;   // 42
    // 0 texture, 1 render texture, 2 surface, 3 sprite, 4 frame buffer, 5 click
    // map. Returned without a reference: the caller takes the first one (an
    // IFaceHolder's Assign), never Attach. Null for other kinds.
    virtual IFace* CreateObject(int kind) = 0;                                              // 43
    virtual void LogError(const char16_t* format, const char16_t* argument) = 0;            // 44
    virtual int IsSamePoint(const float* a, const float* b) = 0;                            // 45
    virtual int GetDisplayType() = 0;                                                       // 46
    virtual int IsFullScreen() = 0;                                                         // 47
    virtual int GetScreenWidth() = 0;                                                       // 48
    virtual int GetContentHeight() = 0;                                                     // 49
    virtual int GetTypeMiniNote() = 0;                                                      // 50
    virtual int GetAutoDisplaySetting() = 0;                                                // 51
    virtual int CanSwitchWide() = 0;                                                        // 52
    virtual int CanSwitchFullScreen() = 0;                                                  // 53
    virtual int GetTextInput() = 0;                                                         // 54
    virtual int OpenCommentDialog(const char16_t* oldComment) = 0;                          // 55
    virtual void SetCommentaryMode(int on) = 0;                                             // 56
    virtual int GetCommentaryMode() = 0;                                                    // 57
    virtual int GetEditionValue() = 0;                                                      // 58
    virtual int IsEndClear(int which) = 0;                                                  // 59
    // Last slot of ISystem; IEngine's first operation takes slot 61 right after it.
    virtual int ApplyRenderStates() = 0;                                                    // 60

protected:
    ~ISystem() = default;
};

// Engine control for the menu bar and the script layers (slots 61-85).
struct IEngine : ISystem {
    // Slot 61 follows ISystem's slot 60; an operation added to this layer can go only after slot
    // 85, where it leaves every earlier position unchanged.
    virtual int TogglePause() = 0;                                                          // 61
    virtual int OpenMenu(int type) = 0;                                                     // 62
    virtual int ChangeScript(int kind) = 0;                                                 // 63
    virtual int OpenReturnDialog(int kind) = 0;                                             // 64
    virtual int GetScriptListMode() = 0;                                                    // 65
    virtual int IsPaused() = 0;                                                             // 66
    // This layer mixes bool and int: slots 67, 68, 73, 75, 77 and 79 use bool. A caller by
    // position relies on these types as well as on the order, so switching one between bool and
    // int changes the shared contract even when no slot moves.
    virtual void SetSkipMode(bool on) = 0;                                                  // 67
    virtual bool IsSkipBlocked() = 0;                                                       // 68
    virtual int GetState() = 0;                                                             // 69
    virtual float GetSpeed() = 0;                                                           // 70
    virtual int GetSpeedIndex() = 0;                                                        // 71
    virtual void ToggleAutoMode() = 0;                                                      // 72
    virtual void RequestBackSelect(bool search) = 0;                                        // 73
    virtual int SetScriptName(const char16_t* name) = 0;                                    // 74
    virtual void SetSuperSkip(bool on) = 0;                                                 // 75
    virtual const char16_t* GetLayerText() = 0;                                             // 76
    virtual bool GetAutoMode() = 0;                                                         // 77
    virtual int GetAutoModeStart() = 0;                                                     // 78
    virtual bool IsSelectPending() = 0;                                                     // 79
    virtual int IsSelectShowing() = 0;                                                      // 80
    // Returns the position as a struct by value, where GetInput in slot 42 writes its position
    // through a pointer instead.
    virtual EngineCursorPos GetCursorPos() = 0;                                             // 81
    virtual int GetInputState(int index) = 0;                                               // 82
    virtual int IsCancelInput() = 0;                                                        // 83
    virtual int GetUseMusicBox() = 0;                                                       // 84
    virtual int GetFeelingChanged() = 0;                                                    // 85

protected:
    ~IEngine() = default;
};
