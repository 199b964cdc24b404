/*
 * Maps key codes to engine thread messages and their parameter in one fixed table, which is handed
 * out whole or searched by code.
 */
#include "GameEngine/film/engine/EngineKeys.h"

namespace FILM {

namespace {
// Bit OR'd into a key's character to form the Ctrl codes of the table.
constexpr uint32_t kCtrl = 0x40000000;

// Ctrl+1, 2, 4, 6 and 8 send kMsgSpeed with parameters 0 to 4, and a bare 0x20 also pauses.
constexpr EngineKey kKeys[] = {
    {kCtrl | 'P', kMsgPause, 0},         {kCtrl | '1', kMsgSpeed, 0},       {kCtrl | '2', kMsgSpeed, 1},
    {kCtrl | '4', kMsgSpeed, 2},         {kCtrl | '6', kMsgSpeed, 3},       {kCtrl | '8', kMsgSpeed, 4},
    {0x20, kMsgPause, 0},                {kCtrl | 'L', kMsgLoad, 0},        {kCtrl | 'S', kMsgSave, 0},
    {kCtrl | 'C', kMsgMessageWindow, 0}, {kCtrl | 'B', kMsgBackLog, 0},     {kCtrl | 'A', kMsgAutoMode, 0},
    {kCtrl | 'O', kMsgSettings, 0},      {kCtrl | 'R', kMsgRewind, 0},      {kCtrl | 'K', kMsgSkip, 0},
    {kCtrl | 'T', kMsgTitle, 0},         {kCtrl | 'M', kMsgRouteMap, 0},    {kCtrl | 'E', kMsgSettingsMotion, 0},
    {kCtrl | 'V', kMsgSettingsSound, 0}, {kCtrl | 'F', kMsgSuperSkip, 0},
};
}  // namespace

const EngineKey* EngineKeys(int* count) {
    *count = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
    return kKeys;
}

std::optional<EngineKey> FindEngineKey(uint32_t code) {
    // Linear search; each code appears once, so the first match is the only one.
    for (const EngineKey& k : kKeys)
        if (k.code == code) return k;
    return std::nullopt;
}

}  // namespace FILM
