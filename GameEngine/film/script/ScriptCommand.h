#pragma once
// One command of a script: its bracketed name exactly as written (for example
// "[PrintText]") and its text arguments, in file order. A command written with
// nothing between its delimiters has one empty argument.

#include <string>
#include <vector>

namespace FILM {

struct ScriptCommand {
    std::u16string name;
    std::vector<std::u16string> args;

    bool operator==(const ScriptCommand&) const = default;
};

}  // namespace FILM
