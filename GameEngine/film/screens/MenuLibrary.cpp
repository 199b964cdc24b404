/*
 * Keeps one table of the libraries' exported functions and lets a replacement table take its
 * place; MenuLib answers the replacement when one is set, otherwise the built-in one.
 */
#include "GameEngine/film/screens/MenuLibrary.h"

#include <atomic>

#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"

namespace FILM {

const MenuLibrary& DefaultMenuLibrary() {
    // The entries are positional, so they must stay in the order of MenuLibrary's fields.
    static const MenuLibrary lib = {
        &::SystemInit,     &::setSystemInit, &::getNextMode,     &::GetResFlag,       &::ResetFlag,
        &::SetReMenu,      &::GetReplay,     &::GetErrorFlag,    &::ResetError,       &::GetFullFlag,
        &::SetFullFlag,    &::GetWideFlag,   &::SetWideFlag,     &::SetVistaDisplay,
        &::GetMasterVolume, &::GetMute,      &::SomMove,         &::SomStop,          &::GetSomFlag,
        &::CommentSet,     &::GetStory,      &::CheckScriptNo,
    };
    return lib;
}

namespace {
std::atomic<const MenuLibrary*> g_library{nullptr};
}

const MenuLibrary& MenuLib() {
    const MenuLibrary* lib = g_library.load();
    return lib ? *lib : DefaultMenuLibrary();
}

// Only the pointer is kept, so a replacement must outlive its use; null falls back to the default
// table.
void SetMenuLibrary(const MenuLibrary* library) { g_library = library; }

}  // namespace FILM
