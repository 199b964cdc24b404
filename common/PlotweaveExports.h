#pragma once
// Exported functions of the route library (libplotweave): the pack names the
// file system opens, and the story routing over the engine's flags. Text is
// UTF-16; every buffer is caller-owned with its capacity in characters.

#include <cstdint>

struct IEngine;

#define PLOTWEAVE_API __attribute__((visibility("default")))

// Receiver of the development script list (a combo box on the tool's side).
// Texts are 8-bit (UTF-8 here).
struct IScriptListSink {
    virtual void ResetContent(int controlId) = 0;
    virtual int InsertString(int controlId, int position, const char* text) = 0;
    // Selects an item and returns the receiver's reply to the selection.
    virtual int SetCurSel(int controlId, int index) = 0;

protected:
    ~IScriptListSink() = default;
};

extern "C" {

// ---- Pack names ----------------------------------------------------------
// Number of packs the file system opens (40).
PLOTWEAVE_API int GetPackMax();
// Base name of pack index 0..GetPackMax()-1 ("Ini", ..., "Ex01".."Ex10"); the
// extension-pack names share one text that the next such call overwrites.
// An index outside the table gives the empty text.
PLOTWEAVE_API const char16_t* GetPackFile(int index);
// Number of patch packs tried for every pack (10, numbers 0 to 9).
PLOTWEAVE_API int GetPatchMax();
// Writes "<base>.<number as three digits>" into out (never past capacity, always
// terminated when capacity > 0); returns the characters written, 0 when the
// name does not fit.
PLOTWEAVE_API int SetPackName(char16_t* out, int capacity, const char16_t* base, int number);

// ---- Story routing -------------------------------------------------------
// Decides the script after the current scene and moves the route state on.
// 1: out holds the path (empty after an ending); 0: no next script.
PLOTWEAVE_API int GetNextScriptFile(IEngine* engine, char16_t* out, int capacity);
// Steps back one scene, reverting its feelings and decisions; 1 with the path.
PLOTWEAVE_API int GetBackScriptFile(IEngine* engine, char16_t* out, int capacity);
// Places "ROUTE" and "SCENE" on the script of that path, searching every route
// from start round to start - 1; nonzero when found. A start outside 0..54 sets
// the position to route 0, scene 0; a path no route holds leaves it unchanged.
PLOTWEAVE_API int searchRoot(const char16_t* path, int start, IEngine* engine);
// Applies (apply != 0) or reverts the feeling changes of the pick just made;
// returns "SCENE".
PLOTWEAVE_API int SetFeeling(IEngine* engine, int apply);
// 1 when the current position is the chapter opening of its route.
PLOTWEAVE_API int CheckScriptNo(IEngine* engine);
// The script version the route data expects (1.0).
PLOTWEAVE_API float GetVersionToRoute(IEngine* engine);
// Reads the feeling and threshold settings once per process.
PLOTWEAVE_API void LoadInitScript(IEngine* engine);
// New-game reset of the listed counters and of the position.
PLOTWEAVE_API void ZeroReset(IEngine* engine);
// Current story 1..6 (6 or 0 after the story has ended).
PLOTWEAVE_API int GetStory(IEngine* engine);
// Map marker of the current position when the story index (0..5) is current.
PLOTWEAVE_API int CheckScript(IEngine* engine, int storyIndex);
// Route-map page 0..3 that shows the current position.
PLOTWEAVE_API int GetRouteMapPage(IEngine* engine, int storyIndex);
// Countable scripts already read, and their total (1825).
PLOTWEAVE_API int GetReadScriptCount(IEngine* engine);
PLOTWEAVE_API int GetScriptMax();

// ---- Development ---------------------------------------------------------
PLOTWEAVE_API void SetRoot(int route, int scene, IEngine* engine);
// Copies entry index of the route's full script table; 1 when copied.
PLOTWEAVE_API int SetScript(int route, int index, char16_t* out, int capacity);
// Fills the list with the route's display names (route -1: the route codes).
PLOTWEAVE_API int SetDigScript(IScriptListSink* sink, int controlId, int route);
// 1 when any route's countable part holds the path.
PLOTWEAVE_API int CheckInputScript(const char16_t* path);

}  // extern "C"
