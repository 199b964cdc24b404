#pragma once
// One place that puts the program together: before start-up references the
// engine's modules it installs the mode driver, the script layers' factory and
// host, the message window, the installer's values and the menu library's sound
// settings for the script objects; after the shut-down it takes them out again.
// Both run on the main thread, with no engine thread running.

namespace FILM {

// Installs every part; calling it again while installed does nothing.
void InstallEngineParts();
// Removes what InstallEngineParts installed (the engine's silent stand-ins and
// the start-up's stand-in mode driver come back). Safe when nothing is installed.
void RemoveEngineParts();
bool AreEnginePartsInstalled();

}  // namespace FILM
