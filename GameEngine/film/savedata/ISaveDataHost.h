#pragma once
// What the save slots need of the engine that owns them beyond the flag stores
// and the back log: the main script slot, the current script, the English
// setting, the two libraries' resets and the loading picture. The engine object
// implements it; tests use fakes.

#include <cstdint>
#include <string>
#include <string_view>

namespace FILM {

struct ISaveDataHost {
    // Gives up the main script slot's layer.
    virtual void ReleaseMainScript() = 0;
    // Starts loading name with version into the main script slot.
    virtual void LoadMainScript(int startFrame, std::u16string_view name, float version) = 0;
    // 1 once the main slot is loaded, 0 while it still loads, -1 when it failed
    // for good.
    virtual int PollMainScript() = 0;

    virtual std::u16string GetCurrentScriptName() = 0;
    virtual void SetCurrentScriptName(std::u16string_view name) = 0;
    // The engine's script version setting.
    virtual float GetScriptVersion() = 0;
    virtual bool UseEnglish() = 0;

    // The route library's new-game reset of its counters.
    virtual void RouteZeroReset() = 0;
    // Clears the menu library's pending start from the route map.
    virtual void ResetRouteLoad() = 0;
    // Ends the loading picture.
    virtual void ClearLoadingFlag() = 0;
    // The short pause after a load before play goes on.
    virtual void WaitAfterLoad(uint32_t milliseconds) = 0;

protected:
    ~ISaveDataHost() = default;
};

}  // namespace FILM
