#pragma once
// What MERIDALUNE_HEADLESS asks of a run: no window, or a window. Only a value
// that says so asks for no window: 1, yes, true or on, in any case. 0, no,
// false, off (in any case), an empty value and no variable at all ask for a
// window. Any other value asks for neither: the window choice ends the start
// with HeadlessValueProblem's line rather than guess.

#include <string>
#include <string_view>

constexpr const char* kHeadlessVariable = "MERIDALUNE_HEADLESS";

enum class HeadlessChoice {
    Window,    // a window a person sees
    Headless,  // no window: scripted input, or a watching program
    Unknown,   // a value the variable does not take
};

// The choice a value of the variable makes (null: the variable is not set).
HeadlessChoice ParseHeadless(const char* value);

// The choice this process's MERIDALUNE_HEADLESS makes.
HeadlessChoice HeadlessAsked();

// The one line that says a value is not one the variable takes, and which
// values it takes. Control characters of the value are escaped.
std::string HeadlessValueProblem(std::string_view value);
