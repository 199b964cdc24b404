/*
 * Keeps two tables keyed by message number in one function-local Registry: a single handler per
 * number, and an ordered, duplicate-free list of listeners per number. The register, add and
 * remove calls take the registry mutex. The dispatch and broadcast calls made from MainWindowProc
 * read the tables without it. The batch functions call the single-number versions for each number.
 * ClearMessageRegistry empties both tables at once.
 */
#include "GameEngine/frame/window/MessageRegistry.h"

#include <map>
#include <vector>

#include "platform/core/Sync.h"

namespace {

struct Registry {
    Mutex lock;
    std::map<uint32_t, WinMessInterface*> handlers;
    // Listeners of one message in the order they were added.
    std::map<uint32_t, std::vector<WinMessInterface*>> listeners;
};

Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

bool RegisterMessageHandler(WinMessInterface* handler, uint32_t message) {
    if (!handler) return false;
    Registry& r = R();
    MutexLock lock(r.lock);
    // emplace never overwrites. For a number already present, .second is false and the earlier
    // handler stays.
    return r.handlers.emplace(message, handler).second;
}

bool RegisterMessageHandlers(WinMessInterface* handler, int count, const uint32_t* messages) {
    bool all = true;
    // The call stands before && so every number is still tried after a failure. For example, {10,
    // 20, 30} with 20 already taken registers 10 and 30 and returns false.
    for (int i = 0; i < count; ++i) all = RegisterMessageHandler(handler, messages[i]) && all;
    return all;
}

bool RegisterMessageHandlers(WinMessInterface* handler, std::initializer_list<uint32_t> messages) {
    return RegisterMessageHandlers(handler, static_cast<int>(messages.size()), messages.begin());
}

bool UnregisterMessageHandler(WinMessInterface* handler, uint32_t message) {
    Registry& r = R();
    MutexLock lock(r.lock);
    auto it = r.handlers.find(message);
    // A different handler's entry is left alone.
    if (it == r.handlers.end() || it->second != handler) return false;
    r.handlers.erase(it);
    return true;
}

bool UnregisterMessageHandlers(WinMessInterface* handler, int count, const uint32_t* messages) {
    bool all = true;
    // Every number is tried here too, and the result is true only when each removal succeeded.
    for (int i = 0; i < count; ++i) all = UnregisterMessageHandler(handler, messages[i]) && all;
    return all;
}

bool UnregisterMessageHandlers(WinMessInterface* handler, std::initializer_list<uint32_t> messages) {
    return UnregisterMessageHandlers(handler, static_cast<int>(messages.size()), messages.begin());
}

bool AddMessageListener(WinMessInterface* listener, uint32_t message) {
    if (!listener) return false;
    Registry& r = R();
    MutexLock lock(r.lock);
    // operator[] makes an empty list for a new number. The scan below then keeps each listener at
    // most once per message.
    auto& list = r.listeners[message];
    for (auto* l : list)
        if (l == listener) return false;
    list.push_back(listener);
    return true;
}

bool RemoveMessageListener(WinMessInterface* listener, uint32_t message) {
    Registry& r = R();
    MutexLock lock(r.lock);
    auto it = r.listeners.find(message);
    if (it == r.listeners.end()) return false;
    auto& list = it->second;
    for (auto l = list.begin(); l != list.end(); ++l) {
        if (*l == listener) {
            list.erase(l);
            // An emptied list is dropped from the map, so each list in the map holds at least one
            // listener.
            if (list.empty()) r.listeners.erase(it);
            return true;
        }
    }
    return false;
}

// Dispatch runs inside the window procedure on the main thread, where the tables
// are also changed, so it reads them without the registry lock. The handler is
// looked up before the call and may unregister itself while it runs.
bool DispatchToMessageHandler(wnd::LResult* result, wnd::Handle hwnd, uint32_t message, wnd::WParam wParam,
                              wnd::LParam lParam) {
    Registry& r = R();
    auto it = r.handlers.find(message);
    if (it == r.handlers.end()) return false;
    wnd::LResult v = it->second->OnMessage(hwnd, message, wParam, lParam);
    // A null result pointer still runs the handler, and its answer is then discarded.
    if (result) *result = v;
    return true;
}

bool BroadcastToMessageListeners(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    Registry& r = R();
    auto it = r.listeners.find(message);
    if (it == r.listeners.end()) return false;
    // A copy: a listener may add or remove listeners while it runs.
    std::vector<WinMessInterface*> list = it->second;
    for (auto* l : list) l->OnMessage(hwnd, message, wParam, lParam);
    // An entry that was found is never empty, so this is true whenever the message had listeners.
    return !list.empty();
}

void ClearMessageRegistry() {
    Registry& r = R();
    MutexLock lock(r.lock);
    r.handlers.clear();
    r.listeners.clear();
}
