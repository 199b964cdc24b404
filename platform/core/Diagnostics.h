#pragma once
// Trace lines and message boxes.
//
// Trace lines are debugger output: nobody sees them unless they ask. With the
// environment variable MERIDALUNE_TRACE set to a value other than "0" they go
// to stderr as UTF-8, one line each; otherwise they go nowhere. Message boxes
// are for the user and go to a sink: stderr when nothing else is installed
// (headless runs and tests); the window layer installs one that shows a real
// box. Both can be redirected, for tests.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

// Longest trace line or message text, in UTF-16 units.
constexpr size_t kMaxDiagnosticChars = 1024;

// Message-box flags and answers (the values of the original platform).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconError = 0x10;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

void DebugOutput(std::u16string_view text);

// Whether a trace line written now goes anywhere (a sink is installed, or
// MERIDALUNE_TRACE asks for them); when not, it is not even formatted.
bool IsTraceWanted();

template <class... A>
void DebugPrintf(std::u16string_view pattern, const A&... args) {
    if (IsTraceWanted()) DebugOutput(FormatLimited(kMaxDiagnosticChars, pattern, args...));
}

// Whether trace lines reach stderr when no sink is installed (MERIDALUNE_TRACE,
// read once).
bool IsTraceOutputOn();

// Redirects trace lines (null restores the default: stderr when MERIDALUNE_TRACE
// asks for them, else nowhere). Returns the previous sink.
using DebugSink = std::function<void(std::u16string_view line)>;
DebugSink SetDebugSink(DebugSink sink);

class IMessageBoxSink {
public:
    virtual ~IMessageBoxSink() = default;
    // Shows the box and returns the button pressed (kIdOk ...).
    virtual int Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) = 0;
};

// Installs a sink (null restores the stderr sink). The caller keeps it alive
// while installed. Returns the previous one (null for the stderr sink).
IMessageBoxSink* SetMessageBoxSink(IMessageBoxSink* sink);

// Shows a message box through the sink; the texts are cut to kMaxDiagnosticChars.
int ShowMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t flags);

template <class... A>
int ShowFormattedMessageBox(std::u16string_view caption, std::u16string_view pattern, const A&... args) {
    return ShowMessageBox(FormatLimited(kMaxDiagnosticChars, pattern, args...), caption, kMbOk);
}
