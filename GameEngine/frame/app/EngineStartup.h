#pragma once
// Start-up and shut-down of the engine: the settings, the modules in their fixed
// order, the mode driver, and the services that start and stop with them.

#include <cstdint>
#include <string>

class InstallInfo;

// The installer's values, read at start-up (the mode driver and the engine read them).
extern std::u16string InstallVersion;
extern std::u16string InstallScript;

// Loads the engine settings (once), opens the file system (pack folders, packs,
// prefetch thread) and loads the user settings. False when the default settings
// or the "[ConfigFile]" key are missing.
bool LoadEngineSettings(void* instance);
// References the modules in their order (key accelerators, keyboard, mouse, the
// graphic base, the mode driver), initialises the mode driver and starts the
// services; the pump stops blocking. False when any of it fails.
bool InitializeEngine(InstallInfo* install);
// Once after a successful start (later calls do nothing): stops the mode driver
// if the loop did not, saves the user settings, stops the threads, closes the
// packs and releases the modules in their order, then the user settings module.
void TerminateEngine();
// Start-up failed part-way: stops every thread that started and releases what
// was referenced, without saving anything. Safe to call at any point. Once the
// engine started, the same as TerminateEngine; run by the shut-down of a
// process that ends from inside a call (WindowSystem.h, EndAtOnce), it also
// has a mode driver's exit that was cut short there finish (ModeDriver.h).
void AbandonStartup();
bool IsEngineStarted();

// Derives the processor features and starts the deferred-release thread.
bool StartEngineServices();
// Saves the user settings, stops the prefetch thread, closes the packs and stops
// the deferred-release thread.
void StopEngineServices();
// One step of the mode driver; 0 when the program is finished (the driver has
// then been taken down).
int TickEngine();
