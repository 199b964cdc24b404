#pragma once
// The calls the screens and the mode driver make into the two libraries, as one
// table of plain functions. It holds the libraries' own exports unless a test
// replaces some of them (a stand-in menu library or motion device).

#include <cstdint>

struct IEngine;
struct IMenuBase;

namespace FILM {

struct MenuLibrary {
    // Title side and mode protocol.
    int (*systemInit)(int mode, IMenuBase** out);
    void (*setSystemInit)(int request, IMenuBase** out);
    int (*getNextMode)(int mode, IEngine* engine);
    int (*getResFlag)();
    void (*resetFlag)();
    void (*setReMenu)(int value);
    int (*getReplay)();
    int (*getErrorFlag)();
    void (*resetError)(int value);
    // Display requests.
    int (*getFullFlag)();
    void (*setFullFlag)(int value);
    int (*getWideFlag)();
    void (*setWideFlag)(int value);
    void (*setVistaDisplay)(int value);
    // Sound levels.
    float (*getMasterVolume)(int kind);
    int (*getMute)();
    // Motion device.
    int (*somMove)(int value);
    int (*somStop)();
    int (*getSomFlag)();
    // Save comment.
    void (*commentSet)(const char16_t* text);
    // Route library: the story number and whether the scene opens a chapter.
    int (*getStory)(IEngine* engine);
    int (*checkScriptNo)(IEngine* engine);
};

// The libraries' own functions.
const MenuLibrary& DefaultMenuLibrary();
// The table in use.
const MenuLibrary& MenuLib();
// Replaces the table (null restores the libraries' own); tests only.
void SetMenuLibrary(const MenuLibrary* library);

}  // namespace FILM
