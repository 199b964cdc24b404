// The program's entry: brings the process up in a fixed order, runs the main loop
// and takes the process down again. Every start-up step returns a boolean; the
// first that fails ends the process with exit code 1 and one line on stderr
// saying why. A normal end (window closed, quit key, termination signal) runs
// the whole shut-down and ends with exit code 0; a window that cannot show
// frames ends the run the same way, with exit code 1. The command line is not
// read.
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameEngine/film/assembly/EngineAssembly.h"
#include "GameEngine/frame/app/CpuInfo.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/app/DirectXCheck.h"
#include "GameEngine/frame/app/EngineStartup.h"
#include "GameEngine/frame/app/InstallInfo.h"
#include "GameEngine/frame/app/OsVersion.h"
#include "GameEngine/frame/app/ProcessThreads.h"
#include "GameEngine/frame/app/QuitSignals.h"
#include "GameEngine/frame/app/SoundOutput.h"
#include "GameEngine/frame/registry/Registory.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/WindowMessageBox.h"
#include "platform/core/CrashLines.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/ErrorOutput.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/StandardDescriptors.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"
#include "platform/window/WindowSystem.h"

namespace {

// The single-instance lock's name.
constexpr char kInstanceName[] = "_CorvaneScriptEngine_";

// Before every other static object of the program is made: a standard
// descriptor the launcher left closed would be taken by the first file
// opened.
__attribute__((constructor(101))) void OpenStandardDescriptorsFirst() { OpenClosedStandardDescriptors(); }

void AtExitTerminate() { TerminateEngine(); }

// Registered first, so it runs last: what is left of the error output is
// written (the thread check's line too), within a bound.
void AtExitFinishOutput() { FinishErrorOutput(kErrorOutputFinish); }

// Registered next, so it runs just before that: after the modules' static
// objects (the sound output among them) are gone. Every thread of the program
// must have ended by then, but the error output's writer.
void AtExitCheckThreads() {
    const std::string left = ThreadsLeftAtExit(ErrorOutputThreads());
    if (!left.empty()) WriteErrorLine(left);
}

// A line the error output had no room for, or that came once it was gone,
// goes into the error log when that is on, without the program's name (the
// log is the program's own, as its problem reports are there).
bool KeepInErrorLog(std::string_view line) {
    if (!IsErrorLogTakingLines()) return false;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (line.starts_with("meridalune: ")) line.remove_prefix(12);
    return ErrorLogWrite(Utf8ToWide(line));
}

}  // namespace

// The address checker of a checked build found a fault and is about to write
// its report: no line of the program's comes inside it.
extern "C" void __asan_on_error() { HoldErrorLinesForCheckerReport(); }

namespace {

class Process;
Process* g_process = nullptr;

// Everything the process brought up, taken down in order; the single-instance
// lock is released last, after the user settings were saved.
class Process {
public:
    Process() { g_process = this; }
    ~Process() {
        Close();
        g_process = nullptr;
    }

    int Fail(const char* why) {
        WriteErrorLinef("meridalune: %s", why);
        AbandonStartup();
        Close();
        return 1;
    }

    void Close() {
        if (m_closed) return;
        m_closed = true;
        // The engine's parts go once the engine and its threads are down.
        // Each step done is progress of the end (WorkProgress.h).
        FILM::RemoveEngineParts();
        install.Term();
        Registory::Instance().Term();
        NoteProgress();
        EndStepBegins();
        sound.Close();
        NoteProgress();
        EndStepBegins();
        if (m_screenSaverOff) wnd::SetScreenSaverEnabled(true);
        DestroyScriptWindow();
        NoteProgress();
        EndStepBegins();
        SetMessageBoxSink(nullptr);
        wnd::ResetWindowSystem();
        EndStepBegins();
        signals.Stop();
        lock.Release();
    }

    QuitSignalWatcher signals;
    InstanceLock lock;
    InstallInfo install;
    WindowMessageBoxSink boxes;
    SoundOutput sound;
    bool m_screenSaverOff = false;

private:
    bool m_closed = false;
};

// The display went away inside a window-system call that cannot return: the
// usual shut-down runs from there (the engine's, with the settings saved, once
// it is started; else what start-up brought up so far), then the process ends.
void ShutDownAtOnce() {
    AbandonStartup();
    if (g_process) g_process->Close();
}

}  // namespace

int main() {
    OpenClosedStandardDescriptors();
    std::atexit(&AtExitFinishOutput);
    std::atexit(&AtExitCheckThreads);
    Process p;
    wnd::SetEndAtOnce(&ShutDownAtOnce);
    // Before any other thread: they all inherit the blocked termination signals.
    if (!p.signals.Start()) return p.Fail("cannot watch for termination signals");
    // No line the program writes may hold it up, nor a reader gone end it:
    // from here on its lines are written by a thread of their own.
    SetErrorLineKeeper(&KeepInErrorLog, &IsErrorLogTakingLines);
    StartErrorOutput();
    // Nor a crash lose the lines buffered before it.
    KeepErrorLinesAtCrash();
    // The process is not tied to one processor. Pinning guarded against a
    // performance counter that reads differently on each processor; the
    // monotonic clock the program times itself with is the same on all of
    // them, and a pinned program waits whenever other work holds that
    // processor (seconds to the first frame on a busy machine).

    if (!p.lock.Acquire(kInstanceName)) return p.Fail(p.lock.Problem().c_str());
    // A window a person can see, or no window when that was asked for: before
    // anything else is done, so that a start without one leaves every file as
    // it was and ends at once rather than playing on unseen.
    if (std::string why; !wnd::OpenDefaultBackend(&why)) return p.Fail(why.c_str());

    InitCpuInfo();
    InitOsVersion();
    InitAppDirectories();

    SetMessageBoxSink(&p.boxes);
    if (!CheckDirectX()) {
        ShowMessageBox(GetStartupErrorText(), u"Basic engine module.", 0);
        return p.Fail("the drawing runtime is too old");
    }

    wnd::SetScreenSaverEnabled(false);
    p.m_screenSaverOff = true;

    if (!LoadEngineSettings(nullptr))
        return p.Fail(ProblemsInEnglish() ? "cannot load the engine settings or find the user settings file"
                                          : "エンジン設定を読み込めないか、ユーザー設定ファイルが見つかりません。");
    if (!Registory::Instance().Init()) return p.Fail("cannot open the registry");
    if (!p.install.Init()) return p.Fail("cannot read the install information");
    InstallVersion = p.install.GetVersion();
    InstallScript = p.install.GetScript();
    if (!CreateScriptWindow(nullptr, &MainWindowProc)) return p.Fail("cannot create the main window");
    p.sound.Open();
    // Every part of the script engine goes in before the modules' first reference.
    FILM::InstallEngineParts();
    if (!InitializeEngine(&p.install)) return p.Fail("cannot start the engine");

    // Any later exit() still takes the engine down (once).
    std::atexit(&AtExitTerminate);
    // The log's file is named once per run and made by the first error written;
    // its first line tells which run it is.
    const std::u16string started =
        Format(u"%s %s started", GetAppName(), GetEngineSettings().GetString(u"[Version]", u""));
    MakeErrorLogName(started);
    DebugPrintf(u"%s\n", started);

    wnd::Msg msg;
    bool quitMessage = false;
    for (;;) {
        if (!PumpMessages(GetWaitMessageMode(), &msg)) {
            quitMessage = true;
            break;
        }
        if (!TickEngine()) break;
    }

    TerminateEngine();
    p.Close();
    // The quit message carries the exit code it was posted with: 0 for every
    // end the player or the session asked for, 1 for a window that could show
    // nothing. An end of the session's own is 0.
    return quitMessage ? static_cast<int>(msg.wParam) : 0;
}
