#pragma once
// Reading the arguments of one command as the dispatcher does: the string
// values of a FlagStack (argument 1 first) read as text, integer, truth value
// or timecode. A missing argument reads as empty text (0, false, frame 0).

#include <cstdint>
#include <string>

namespace FILM {

class FlagStack;

class CommandArgs {
public:
    explicit CommandArgs(FlagStack* stack) : m_stack(stack) {}

    int Count() const;
    // Positions count from 1.
    std::u16string Text(int position) const;
    int32_t Int(int position) const;
    // -1 for true, 0 for false.
    int32_t Bool(int position) const;
    uint32_t Frames(int position) const;

private:
    FlagStack* m_stack;
};

// Script text read as an integer by the value rules (0 when it is no number).
int32_t TextAsInt(const std::u16string& text);

}  // namespace FILM
