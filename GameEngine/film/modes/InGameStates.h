#pragma once
// The engine thread's passes while a screen of the menu library runs over the
// game: state 3 an in-game menu (save, load, back log, settings, route map and
// the screens they lead to), state 5 a popup over the game (return to the
// title, quit), state 6 the switch between window and full screen. Each fades
// the game out, hides the menu bar and the message window, runs the screen one
// call per pass and fades back into the game or leaves it. The fades use their
// own sprite at key 10000 on the multimedia timer.

#include <cstdint>
#include <string_view>

#include "GameEngine/film/engine/EngineParts.h"
#include "GameEngine/film/screens/FadeSprite.h"
#include "common/DXGraphicModule.h"
#include "common/InterfaceBase.h"

namespace FILM {

class IGameControl;
class ScreenServices;
class EngineSounds;
class CommentDialog;

class InGameStates final : public IInGameStates {
public:
    static constexpr uint32_t kFadeMs = 500;
    static constexpr uint32_t kPopupRevealMs = 750;
    static constexpr uint32_t kScreenPassSleepMs = 10;
    static constexpr uint32_t kSwitchSettleMs = 500;
    // How long state 6 waits for a display switch the main thread never makes.
    static constexpr uint32_t kSwitchGiveUpMs = 5000;

    InGameStates(IGameControl* game, ScreenServices* screens, EngineSounds* sounds, CommentDialog* comments);
    ~InGameStates() override;

    bool MenuTick() override;
    bool PopupTick() override;
    bool ScreenSwitchTick() override;
    int OpenCommentDialog(const char16_t* oldComment) override;
    void CloseOpenMenus() override;

    // One pass of a popup: in game from state 5, or over an open menu.
    bool PopupPass(bool inGame);

    // Observer (tests).
    const FadeSprite& GetFade() const { return m_fade; }

private:
    // The fade's render module.
    class FadeModule final : public InterfaceBaseNoRef<DXGraphicModule> {
    public:
        explicit FadeModule(FadeSprite& fade) : m_fade(fade) {}
        int32_t OnLostDevice() override { return 1; }
        int32_t OnResetDevice(IGfxDevice*) override {
            m_fade.Place();
            return 1;
        }
        int32_t PreRender() override { return 1; }
        int32_t Render() override {
            m_fade.Draw();
            return 1;
        }
        int32_t PostRender() override { return 1; }

    protected:
        void Start() override {}
        void Stop() override {}

    private:
        FadeSprite& m_fade;
    };

    // A fade step: sets the fade for now and renders a frame; true (and the
    // step moved on) once complete.
    bool FadeStep(bool out, int* step, uint32_t ms, bool white);
    void BeginFade();
    void EnsureFade();
    void RenderFrame();
    void ResumeUnlessUserPaused();
    void LeaveToIdle();

    IGameControl* m_game;
    ScreenServices* m_screens;
    EngineSounds* m_sounds;
    CommentDialog* m_comments;
    FadeSprite m_fade;
    FadeModule m_fadeModule{m_fade};
    bool m_fadeRegistered = false;
    uint32_t m_fadeStart = 0;
    bool m_switchFullScreen = false;
    uint32_t m_switchStart = 0;
};

}  // namespace FILM
