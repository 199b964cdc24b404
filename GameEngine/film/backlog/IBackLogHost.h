#pragma once
// What the back log needs of the engine that owns it: the game flags, the main
// script slot, the route and menu libraries' answers, the English setting and
// the main window. The engine object implements it; tests use fakes.

#include <string_view>

namespace FILM {

class FlagsHash;

struct IBackLogHost {
    // Removes every game flag.
    virtual void ClearGameFlags() = 0;
    // Copies every flag of source over the game flags (flags that source lacks
    // stay); nonzero on success.
    virtual int CopyGameFlags(const FlagsHash* source) = 0;
    virtual void SetGameBool(std::u16string_view name, int value) = 0;

    // Loads name with version into the main script slot and waits for it;
    // nonzero when it loaded.
    virtual int RestoreScript(std::u16string_view name, float version) = 0;
    // Starts the replay that ends at name; nonzero on success.
    virtual int ReplayToScript(std::u16string_view name) = 0;
    // Has the main script slot log its script change (which comes back to
    // BackLog::AddScriptChange with the loaded layer's name, version and flags).
    virtual void LogMainScriptChange() = 0;

    // The script version the route library expects.
    virtual float GetRouteVersion() = 0;
    // Nonzero while a start from the route map is pending in the menu library.
    virtual int GetRouteLoad() = 0;
    // Whether a step back to the previous choice has been asked for.
    virtual bool IsBackSelectRequested() = 0;
    virtual bool UseEnglish() = 0;

    virtual void MinimizeMainWindow() = 0;
    virtual void RestoreMainWindow() = 0;
    virtual void SetWindowSubtitle(std::u16string_view text) = 0;

protected:
    ~IBackLogHost() = default;
};

}  // namespace FILM
