#pragma once
// One line about something wrong with the game's files or the user's saves,
// for whoever looks: on stderr (prefixed with the program's name) and in the
// error log when that is on.
//
// A file the program could not use is named at most once in a run
// (ReportFileProblem): a picture that fails every time a screen is built, or a
// sound that a script starts again and again, gives one line, not one a frame.

#include <cstddef>
#include <string_view>

#include "platform/core/Format.h"

// (A line feed that closes the line is dropped: every line gets one.)
void ReportProblem(std::u16string_view line);

// A settings file of the game that could not be read whole: what it is for
// ("sound", "graphics", "engine"), its path (empty when the engine settings
// name none) and the largest size that is read; in the player's language.
void ReportSettingsFileProblem(std::u16string_view what, std::u16string_view path, size_t maxBytes);
// The kind of a settings file ("start", "graphics", "sound", "engine",
// "ending list") as a line in that language names it.
std::u16string_view SettingsFileKind(std::u16string_view what, bool english);

// Reports the line unless a line about the same file (path, with case and the
// kind of slash ignored) was reported before in this run, or the path is
// empty (no line names a file without a name). Returns whether the line went
// out. Past a few thousand files one last line says that further
// files are not named, and nothing more is kept.
bool ReportFileProblem(std::u16string_view path, std::u16string_view line);

// A file that the game's data names and that cannot be opened (it is in no
// pack and not on disk): " Unable to open file <path>", or its Japanese twin,
// once a run per file.
bool ReportUnopenedFile(std::u16string_view path);
// A name from the game's data that the file system refuses because it would
// lead outside the game (rooted, or with a ".." segment): once a run per name.
// A name told here is not told again as a file that cannot be opened.
bool ReportRefusedName(std::u16string_view name);

// Forgets which files were named (tests).
void ForgetReportedFiles();

// While one lives, lines reported on its thread are dropped, and a file named
// then is not taken as named: for a read made ahead only to learn something,
// whose file is told when it is read for its own sake.
class ProblemsUnsaid {
public:
    ProblemsUnsaid();
    ~ProblemsUnsaid();
    ProblemsUnsaid(const ProblemsUnsaid&) = delete;
    ProblemsUnsaid& operator=(const ProblemsUnsaid&) = delete;
};

// Where the player's language comes from: a function telling whether it is
// English ("[UseEnglish]" of the game's engine settings file: read at start-up
// once the packs are open, then asked of the engine). Until one is set, and
// with null, lines are in English. The function is called inside reports, on
// any thread and under the file system's locks: it only reads what is known.
using ProblemLanguageSource = bool (*)();
void SetProblemLanguageSource(ProblemLanguageSource source);
bool ProblemsInEnglish();

template <class... A>
void ReportProblemf(std::u16string_view pattern, const A&... args) {
    ReportProblem(FormatLimited(1024, pattern, args...));
}

// ReportFileProblem with the line in the player's language.
template <class... A>
bool ReportFileProblemf(std::u16string_view path, std::u16string_view english, std::u16string_view japanese,
                        const A&... args) {
    return ReportFileProblem(path, FormatLimited(1024, ProblemsInEnglish() ? english : japanese, args...));
}
