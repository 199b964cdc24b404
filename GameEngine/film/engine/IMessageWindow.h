#pragma once
// The message window as the engine and its script slots drive it: the text page
// and the choice display, drawn as the render module at key 8500.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/DXGraphicModule.h"

namespace FILM {

struct IMessageWindow : DXGraphicModule {
    // The two choice button texts of the engine settings ("[Select1]", "[Select2]").
    virtual void SetSelectTexts(std::u16string_view first, std::u16string_view second) = 0;
    // The running script's frame: times the choice fade-out and the chosen flash.
    virtual void SetClock(uint32_t t) = 0;
    virtual void SetVisible(int visible) = 0;
    // Places the window for the current display (window or full screen, shape).
    virtual void UpdateLayout() = 0;
    virtual void BeginPage() = 0;
    virtual void RenderLine(std::u16string_view text, std::u16string_view ruby, int value) = 0;

    virtual void ClearSelectPage() = 0;
    virtual void SetSelectMapsOne(std::u16string_view option) = 0;
    virtual void SetSelectMapsTwo(std::u16string_view first, std::u16string_view second) = 0;
    virtual void ShowSelect() = 0;
    // The option picked by the player, -2 while none.
    virtual int PollSelect() = 0;
    virtual void FadeOutSelect() = 0;
    virtual void FlashChosen(int option) = 0;

protected:
    ~IMessageWindow() = default;
};

}  // namespace FILM
