#pragma once
// Keyboard latches for the direction and button keys that are not accelerators.
// Set on the main thread from key messages (as the accelerators' key-down
// fallback), read and cleared by the game once per tick.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "GameEngine/frame/input/LatchClock.h"
#include "GameEngine/frame/window/WinMessInterface.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

class InputKeybord : public InterfaceBaseNoRef<WinMessInterface> {
public:
    static constexpr int kDirections = 4;  // 0 up, 1 down, 2 left, 3 right
    static constexpr int kButtons = 5;

    static InputKeybord& Instance();

    // The latch, read and cleared; 0 out of range.
    static int32_t GetDirectionPressed(int direction);
    static int32_t GetButtonPressed(int button);
    // Maps each key of the 0-terminated list to the action; false when a key was
    // mapped already (it keeps its old action).
    static bool SetDirectionKeys(int direction, const uint32_t* keys);
    static bool SetButtonKeys(int button, const uint32_t* keys);

    wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;

protected:
    void Start() override;
    void Stop() override;

private:
    InputKeybord() = default;
    // Action: a button as 0..4, a direction d as ~d (-1..-4).
    bool MapKeys(std::vector<uint32_t>& list, const uint32_t* keys, int32_t action);
    void ClearLatches();

    CriticalSection m_lock;
    std::array<int32_t, kDirections> m_direction{};
    std::array<int32_t, kButtons> m_button{};
    std::array<std::vector<uint32_t>, kDirections> m_directionKeys;
    std::array<std::vector<uint32_t>, kButtons> m_buttonKeys;
    std::map<uint32_t, int32_t> m_actions;
    LatchClock m_clock;
};
