#pragma once
// The numbers the menus hand to the engine: the kinds of object that
// IEngine::CreateObject makes and the kinds of system sound that
// IEngine::PlaySystemSe plays. Every screen and the menu bar use these.

namespace MENU {

// Objects made by IEngine::CreateObject.
constexpr int kKindTexture = 0;
constexpr int kKindSprite = 3;
constexpr int kKindFrameBuffer = 4;
constexpr int kKindClickMap = 5;

// System sounds played by IEngine::PlaySystemSe.
constexpr int kSoundCancel = 0;
constexpr int kSoundDecide = 2;  // a chosen item (the menu bar's click too)
constexpr int kSoundRise = 3;    // the feeling gauge sliding up
constexpr int kSoundFall = 4;    // the feeling gauge sliding down
constexpr int kSoundOpen = 6;    // a comment popup opening over a save row

}  // namespace MENU
