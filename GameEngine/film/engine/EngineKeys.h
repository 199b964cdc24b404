#pragma once
// The engine's keys and the thread messages they become. Keys are pressed on
// the main thread; the engine thread receives the message.

#include <cstdint>
#include <optional>

namespace FILM {

// Thread messages of the engine thread.
enum EngineMessage : uint32_t {
    kMsgStop = 0x8000,
    kMsgPause = 0x8001,
    kMsgSpeed = 0x8002,
    kMsgSave = 0x8003,
    kMsgLoad = 0x8004,
    kMsgMessageWindow = 0x8005,
    kMsgBackLog = 0x8006,
    kMsgAutoMode = 0x8007,
    kMsgSettings = 0x8008,
    kMsgRewind = 0x8009,
    kMsgSkip = 0x800A,
    kMsgTitle = 0x800B,
    kMsgRouteMap = 0x800C,
    kMsgSettingsMotion = 0x800D,
    kMsgSuperSkip = 0x800E,
    kMsgSettingsSound = 0x800F,
    kMsgFullScreen = 0x8010,
    kMsgLeaveFullScreen = 0x8011,
};

struct EngineKey {
    uint32_t code;
    uint32_t message;
    intptr_t param;
};

// The key table, in the order the keys are registered.
const EngineKey* EngineKeys(int* count);
// The message of a key code, or nothing for a code not in the table.
std::optional<EngineKey> FindEngineKey(uint32_t code);

}  // namespace FILM
