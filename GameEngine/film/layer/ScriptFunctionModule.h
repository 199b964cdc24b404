#pragma once
// The command dispatcher of a script layer: one due command with its
// arguments, as string values, argument 1 first. Its operations keep this
// slot order: Execute, AddRef, Release (the counting is the layer's own).

#include <cstdint>

namespace FILM {

class FlagStack;

struct ScriptFunctionModule {
    // reserved is not used. 1 when the command ran, was ignored or did not
    // apply; 0 when a file it names could not be opened.
    virtual int Execute(int reserved, const char16_t* command, FlagStack* arguments) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~ScriptFunctionModule() = default;
};

}  // namespace FILM
