#pragma once
// What a choice needs of the engine and of the menu library's read flags. The
// engine object implements it; tests use fakes.

namespace FILM {

struct IChoiceHost {
    // The engine's choice-pending flag (setting it also remembers the current
    // script's name, under which the pick is recorded).
    virtual void SetSelectPending(int on) = 0;
    // The engine's choice-showing flag.
    virtual void SetSelectShowing(int on) = 0;
    virtual int GetScriptListMode() = 0;
    // The menu library works out which outcomes of the pending choice lead to
    // scripts already read, and answers per column: 0 no choice taken, 1 first,
    // 2 second.
    virtual void SelectReadCheck() = 0;
    virtual int GetSelectRead(int column) = 0;

protected:
    ~IChoiceHost() = default;
};

}  // namespace FILM
