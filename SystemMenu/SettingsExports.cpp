// The settings the engine reads from the settings screen, and the motion
// device.

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"

namespace {
// Every export below reads or writes the single config menu held by Menus(), so values set here
// are what the settings screen sees.
MENU::ConfigMenu& Config() { return MENU::Menus().config; }
}  // namespace

extern "C" {

PANELRY_API int GetMute() { return Config().mute; }
PANELRY_API int GetMenVoice() { return Config().menVoice; }
PANELRY_API int GetSkipFlag() { return Config().skip; }
PANELRY_API int GetSuperSkipFlag() { return Config().superSkip; }
PANELRY_API int GetAutoDraw() { return Config().autoDraw; }
PANELRY_API int GetMouseWheel() { return Config().wheel; }
PANELRY_API int GetDrawMessage() { return Config().textView; }
PANELRY_API void SetDrawMessage(int value) { Config().SetDrawMessage(value); }
// The full-screen and wide requests are plain stored flags that the other side reads back; nothing
// here acts on them.
PANELRY_API void SetFullFlag(int value) { Config().fullRequest = value; }
PANELRY_API int GetFullFlag() { return Config().fullRequest; }
PANELRY_API void SetWideFlag(int value) { Config().wideRequest = value; }
PANELRY_API int GetWideFlag() { return Config().wideRequest; }
PANELRY_API void SetVistaDisplay(int value) { Config().displayFlag = value; }
PANELRY_API int CheckVistaDisplay() { return Config().displayFlag; }
PANELRY_API void SetPageNo(int page) { Config().page = page; }
PANELRY_API int GetErrorFlag() { return Config().deviceError; }
PANELRY_API void ResetError(int value) { Config().deviceError = value; }
PANELRY_API float GetMasterVolume(int kind) { return Config().GetMasterVolume(kind); }
PANELRY_API void SetMasterVolume(int up) { Config().SetMasterVolume(up); }

// Motion-device calls go through the config menu, and GetSomFlag reports its deviceInUse flag.
PANELRY_API int SomMove(int value) { return Config().SomMove(value); }
PANELRY_API int SomStop() { return Config().SomStop(); }
PANELRY_API int GetSomFlag() { return Config().deviceInUse; }

}  // extern "C"
