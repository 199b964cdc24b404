#pragma once
// What each library the tests preload into the real program shares: the real
// function behind one it stands in for, and an environment that does not pass
// it on. Only the program the test started gets the hook, not the programs it
// starts in turn (its message boxes, a checker's symbolizer).
#include <dlfcn.h>

#include <cstdlib>

namespace hook {

// The real function of that name, behind the preloaded library.
template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Taken out of the environment as the library loads.
[[maybe_unused]] inline const bool g_notInherited = [] {
    unsetenv("LD_PRELOAD");
    return true;
}();

}  // namespace hook
