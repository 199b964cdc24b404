#pragma once
// Turns script text into values: splits the argument text of a command line
// into its arguments, and makes a flag value from an argument.
//
// The splitters take the text that follows the command's opening delimiter and
// append the arguments to the record; they return the characters consumed, up
// to and including the closing delimiter, or -1 when the text ends before the
// closing delimiter (the record is then left as it was).

#include <cstddef>
#include <string>

#include "GameEngine/film/script/ScriptCommand.h"
#include "common/InterfaceBase.h"

namespace FILM {

class FlagBase;

class ScriptCoder : public InterfaceBase<IFace> {
public:
    ScriptCoder() = default;
    static ScriptCoder* Create();

    // A new string value holding text for the type word "STR" (any letter
    // case), with one reference for the caller; null for any other type word.
    FlagBase* CreateValue(const char16_t* typeWord, std::u16string_view text) const;

    // Quoted form: arguments separated by a comma and the one character after
    // it, ended by a double quote. The 8-bit form widens each argument from the
    // system code page.
    int SplitArgs(const char* text, size_t length, ScriptCommand& record) const;
    int SplitArgs(const char16_t* text, size_t length, ScriptCommand& record) const;
    // Tab form: arguments separated by TAB, ended by a semicolon.
    int SplitTabList(const char16_t* text, size_t length, ScriptCommand& record) const;

protected:
    ~ScriptCoder() override = default;
};

}  // namespace FILM
