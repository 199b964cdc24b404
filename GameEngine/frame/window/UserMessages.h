#pragma once
// Private window-message numbers handed out at run time (0x8100 to 0x84FF), for
// module-private messages and timer numbers.

#include <cstdint>

constexpr uint32_t kUserMessageFirst = 0x8100;
constexpr uint32_t kUserMessageCount = 1024;

// The lowest free number; false when all 1024 are in use.
bool AllocUserMessage(uint32_t* out);
// False for a number outside the range or not in use.
bool FreeUserMessage(uint32_t number);
// Frees every number (window creation and tests).
void ClearUserMessages();
