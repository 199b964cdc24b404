#pragma once
// Hooks of the window-message layer for its backends (not for the program).

#include "platform/window/WindowTypes.h"

namespace wnd::internal {

// The native window moved on its own (the user dragged it): record it without
// moving the native window again.
void NoteNativeMove(Handle h, int x, int y);

// True when the windows have an owner thread and the caller is another one.
bool OnOtherThread();

}  // namespace wnd::internal
