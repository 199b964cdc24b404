/*
 * Routes trace lines and message boxes to sinks that can be swapped out, and both sink slots share
 * one mutex. An atomic flag mirrors whether a debug sink is set, so IsTraceWanted can answer
 * without taking the lock. With no box sink installed, boxes go to a stderr fallback that answers
 * at once.
 */
#include "platform/core/Diagnostics.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/ErrorOutput.h"
#include "platform/core/Text.h"

namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// Whether a sink is installed, read without the lock.
std::atomic<bool> g_hasDebugSink{false};

DebugSink& CurrentDebugSink() {
    static DebugSink sink;
    return sink;
}

IMessageBoxSink*& CurrentBoxSink() {
    static IMessageBoxSink* sink = nullptr;
    return sink;
}

void WriteStderr(std::u16string_view text) { WriteErrorLine(WideToUtf8(text)); }

// Headless message box: the caption and text on stderr; answers OK (or Yes).
class StderrBoxSink : public IMessageBoxSink {
public:
    int Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
        std::u16string line = u"[";
        line += caption;
        line += u"] ";
        line += text;
        WriteStderr(line);
        // The low four flag bits choose the buttons: kMbYesNo|kMbIconError (0x14) masks to 0x4 and
        // gets kIdYes, while kMbOkCancel (0x1) gets kIdOk.
        return (flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
    }
};

}  // namespace

bool IsTraceOutputOn() {
    // Read only on the first call; unset, empty or "0" means off.
    static const bool on = [] {
        const char* v = std::getenv("MERIDALUNE_TRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

bool IsTraceWanted() { return g_hasDebugSink || IsTraceOutputOn(); }

void DebugOutput(std::u16string_view text) {
    std::u16string_view line = TruncateWide(text, kMaxDiagnosticChars);
    std::lock_guard<std::mutex> lock(Lock());
    // The sink runs under the lock, so calls from different threads never overlap.
    if (CurrentDebugSink()) CurrentDebugSink()(line);
    else if (IsTraceOutputOn()) WriteStderr(line);
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(Lock());
    DebugSink old = std::move(CurrentDebugSink());
    CurrentDebugSink() = std::move(sink);
    // The flag is only written here, under the lock, after the sink is replaced.
    g_hasDebugSink = static_cast<bool>(CurrentDebugSink());
    return old;
}

IMessageBoxSink* SetMessageBoxSink(IMessageBoxSink* sink) {
    std::lock_guard<std::mutex> lock(Lock());
    IMessageBoxSink* old = CurrentBoxSink();
    CurrentBoxSink() = sink;
    return old;
}

int ShowMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
    static StderrBoxSink fallback;
    IMessageBoxSink* sink;
    {
        std::lock_guard<std::mutex> lock(Lock());
        sink = CurrentBoxSink();
    }
    // The box runs without the lock: a real one is modal and may take a while.
    if (!sink) sink = &fallback;
    return sink->Show(TruncateWide(text, kMaxDiagnosticChars), TruncateWide(caption, kMaxDiagnosticChars), flags);
}
