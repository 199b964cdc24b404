#include "GameEngine/frame/system/ProblemReport.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include "GameEngine/frame/system/ErrorLog.h"
#include "platform/core/ErrorOutput.h"
#include "platform/core/Text.h"

namespace {

// Files named so far in this run, by their folded path.
constexpr size_t kMaxNamedFiles = 4096;

struct NamedFiles {
    std::mutex lock;
    std::unordered_set<std::u16string> paths;
    bool full = false;
};

NamedFiles& Named() {
    static NamedFiles named;
    return named;
}

std::atomic<ProblemLanguageSource> g_language{nullptr};

// Open ProblemsUnsaid scopes on this thread.
thread_local int t_unsaid = 0;

// Game paths ignore ASCII case and take either slash.
std::u16string FoldPath(std::u16string_view path) {
    std::u16string folded(path);
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c == u'\\') c = u'/';
    }
    return folded;
}

}  // namespace

void ReportProblem(std::u16string_view line) {
    if (t_unsaid) return;
    if (!line.empty() && line.back() == u'\n') line.remove_suffix(1);
    // The log keeps a line as it stands; after the program's name a leading
    // blank would only widen the gap.
    std::u16string_view shown = line;
    while (!shown.empty() && shown.front() == u' ') shown.remove_prefix(1);
    // A line the error output cannot take is in the log already, when the
    // log kept it.
    const bool logged = ErrorLogWrite(line);
    WriteErrorLine("meridalune: " + WideToUtf8(shown), logged);
}

std::u16string_view SettingsFileKind(std::u16string_view what, bool english) {
    static constexpr std::pair<std::u16string_view, std::u16string_view> kJapanese[] = {
        {u"start", u"開始"},   {u"graphics", u"グラフィック"}, {u"sound", u"サウンド"},
        {u"engine", u"エンジン"}, {u"ending list", u"エンディング一覧"},
    };
    if (!english)
        for (const auto& [word, name] : kJapanese)
            if (word == what) return name;
    return what;
}

void ReportSettingsFileProblem(std::u16string_view what, std::u16string_view path, size_t maxBytes) {
    const bool english = ProblemsInEnglish();
    const std::u16string_view kind = SettingsFileKind(what, english);
    if (path.empty())
        ReportProblemf(english ? u"the engine settings name no %s settings file"
                               : u"エンジン設定に%s設定ファイルの指定がありません。",
                       kind);
    else
        ReportProblemf(english ? u"the %s settings file %s is missing, damaged or longer than %d bytes"
                               : u"%s設定ファイル「%s」がないか、壊れているか、%dバイトを超えています。",
                       kind, path, static_cast<int>(maxBytes));
}

bool ReportFileProblem(std::u16string_view path, std::u16string_view line) {
    // A file without a name is no file to name: whatever asked for it had
    // nothing to ask for.
    if (path.empty() || t_unsaid) return false;
    NamedFiles& named = Named();
    {
        std::lock_guard<std::mutex> lock(named.lock);
        if (named.full) return false;
        if (named.paths.size() >= kMaxNamedFiles) {
            named.full = true;
            ReportProblem(ProblemsInEnglish() ? u"more files cannot be used; they are not named one by one"
                                              : u"使えないファイルが多すぎるため、これ以降は一つずつ挙げません。");
            return false;
        }
        if (!named.paths.insert(FoldPath(path)).second) return false;
    }
    ReportProblem(line);
    return true;
}

bool ReportUnopenedFile(std::u16string_view path) {
    return ReportFileProblemf(path, u" Unable to open file %s", u"ファイル「%s」を開くことができません。", path);
}

bool ReportRefusedName(std::u16string_view name) {
    return ReportFileProblemf(name,
                              u"The file name %s is refused: a name in the game's data may not start at the root "
                              u"or contain \"..\".",
                              u"ファイル名「%s」は使えません。ゲームのデータの名前はルートから始めたり「..」を"
                              u"含めたりできません。",
                              name);
}

void ForgetReportedFiles() {
    NamedFiles& named = Named();
    std::lock_guard<std::mutex> lock(named.lock);
    named.paths.clear();
    named.full = false;
}

ProblemsUnsaid::ProblemsUnsaid() { ++t_unsaid; }
ProblemsUnsaid::~ProblemsUnsaid() { --t_unsaid; }

void SetProblemLanguageSource(ProblemLanguageSource source) { g_language = source; }

bool ProblemsInEnglish() {
    ProblemLanguageSource source = g_language.load();
    return !source || source();
}
