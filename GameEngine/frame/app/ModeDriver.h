#pragma once
// The mode driver as start-up sees it: the module that runs the program's
// behaviour on the main thread, one step per pass of the main loop. Start-up
// references its render-module side with the other modules, initialises it,
// steps it until it reports the end, and takes it down. The script engine
// installs its driver here; until then a minimal stand-in runs (StandInModeDriver.h).

class IModeDriver {
public:
    virtual ~IModeDriver() = default;
    // First and last reference of its render-module side (start and stop hooks).
    virtual void Reference() = 0;
    virtual void Unreference() = 0;
    // Brings up the sound and graphic bases and registers its messages and keys;
    // false (after its own message box) when that fails.
    virtual bool Init() = 0;
    // One step; false when the program is finished.
    virtual bool Step() = 0;
    // Takes down what Init brought up. Called once after Init succeeded, and
    // again (on the same thread) when the process ends from inside a call of
    // that run: it then finishes what it left, where that is safe.
    virtual void Exit() = 0;
};

// The driver start-up uses (the stand-in unless another was installed).
IModeDriver& GetModeDriver();
// Installs a driver (null restores the stand-in); before start-up only.
void SetModeDriver(IModeDriver* driver);
