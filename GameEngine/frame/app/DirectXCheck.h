#pragma once
// The start-up check of the drawing runtime's version. The drawing device here is
// the program's own, always of the version the program needs, so the check
// passes; the rule is kept for the version numbers the settings name.

#include <cstdint>
#include <string>

// The version the program's own device reports (4.09, revision 0).
constexpr uint32_t kDrawingRuntimeVersion = 0x00040009;
constexpr uint32_t kDrawingRuntimeRevision = 0;

// True when the installed version is above version, or equal with a revision of
// at least revision.
bool IsDirectXVersionAtLeast(uint32_t version, uint32_t revision);
// False (with the start-up error text set) when the runtime is older than 4.09.
bool CheckDirectX();
// The text a failing start-up check leaves for its message box.
const std::u16string& GetStartupErrorText();
void SetStartupErrorText(std::u16string text);
