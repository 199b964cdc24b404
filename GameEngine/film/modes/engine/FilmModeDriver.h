#pragma once
// The mode driver of the program: ExecModule bound to the one engine object,
// with the engine's in-game menu states, its sounds, its chapter title, the
// screen services and the comment dialog installed. Start-up installs it with
// SetModeDriver (frame/app/ModeDriver.h).

#include "GameEngine/frame/app/ModeDriver.h"

namespace FILM {

class IGameControl;

IModeDriver& FilmModeDriver();
// The in-game menu states' binding to the engine object (the driver installs
// it; tests drive the states over it).
IGameControl& FilmGameControl();

}  // namespace FILM
