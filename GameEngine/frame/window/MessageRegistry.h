#pragma once
// The window-message registry: per message number one handler, whose result the
// window procedure returns, and any number of listeners, called first in the
// order they were added. Registration happens on the main thread (module start
// and stop hooks); dispatch runs inside the window procedure.

#include <cstdint>
#include <initializer_list>

#include "GameEngine/frame/window/WinMessInterface.h"

// False when the message has a handler already (that one stays).
bool RegisterMessageHandler(WinMessInterface* handler, uint32_t message);
// Each number in turn; true only when all succeeded (every number is tried).
bool RegisterMessageHandlers(WinMessInterface* handler, int count, const uint32_t* messages);
bool RegisterMessageHandlers(WinMessInterface* handler, std::initializer_list<uint32_t> messages);
// False when the message has no handler or a different one.
bool UnregisterMessageHandler(WinMessInterface* handler, uint32_t message);
bool UnregisterMessageHandlers(WinMessInterface* handler, int count, const uint32_t* messages);
bool UnregisterMessageHandlers(WinMessInterface* handler, std::initializer_list<uint32_t> messages);

// False when this listener is listed for the message already.
bool AddMessageListener(WinMessInterface* listener, uint32_t message);
// False when it is not listed.
bool RemoveMessageListener(WinMessInterface* listener, uint32_t message);

// False when the message has no handler; else *result holds the handler's answer.
bool DispatchToMessageHandler(wnd::LResult* result, wnd::Handle hwnd, uint32_t message, wnd::WParam wParam,
                              wnd::LParam lParam);
// True when at least one listener was called.
bool BroadcastToMessageListeners(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam);

// Empties both tables (process end and tests).
void ClearMessageRegistry();
