#include "GameEngine/film/objects/ObjectServices.h"

#include <atomic>

#include "GameEngine/frame/files/DataPath.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IEngine.h"
#include "platform/core/Diagnostics.h"

namespace FILM {
namespace {

std::atomic<EngineView*> g_view{nullptr};
std::atomic<MenuSettings*> g_menu{nullptr};

class InterfaceEngineView final : public EngineView {
public:
    explicit InterfaceEngineView(IEngine* engine) : m_engine(engine) {}
    bool GetUseEnglish() override { return m_engine->GetUseEnglish() != 0; }
    bool IsPaused() override { return m_engine->IsPaused() != 0; }
    float GetSpeed() override { return m_engine->GetSpeed(); }

private:
    IEngine* m_engine;
};

std::u16string_view WithoutLineFeed(std::u16string_view line) {
    if (!line.empty() && line.back() == u'\n') line.remove_suffix(1);
    return line;
}

}  // namespace

void SetEngineView(EngineView* view) {
    g_view = view;
    // Files that cannot be used are named in the engine's language from now on.
    SetProblemLanguageSource(view ? &EngineUsesEnglish : nullptr);
}

void SetObjectEngine(IEngine* engine) {
    // The engine lives until the process ends, and so does its one view; a
    // replaced view is kept rather than freed under a reader on another thread.
    SetEngineView(engine ? new InterfaceEngineView(engine) : nullptr);
}

void SetMenuSettings(MenuSettings* settings) { g_menu = settings; }

bool EngineUsesEnglish() {
    EngineView* v = g_view.load();
    return v && v->GetUseEnglish();
}

bool EngineIsPaused() {
    EngineView* v = g_view.load();
    return v && v->IsPaused();
}

float EngineSpeed() {
    EngineView* v = g_view.load();
    return v ? v->GetSpeed() : 1.0f;
}

int MenuMute() {
    MenuSettings* m = g_menu.load();
    return m ? m->GetMute() : 0;
}

int MenuMenVoice() {
    MenuSettings* m = g_menu.load();
    return m ? m->GetMenVoice() : 1;
}

float MenuMasterVolume(int kind) {
    MenuSettings* m = g_menu.load();
    return m ? m->GetMasterVolume(kind) : -1.0f;
}

bool IsUsableDataName(std::u16string_view name, size_t maxUnits) {
    return name.size() <= maxUnits && IsAllowedDataPath(NormaliseDataPath(name));
}

void LogLine(std::u16string_view line) { ErrorLogWrite(WithoutLineFeed(line)); }

void LogOpenFailure(std::u16string_view path) {
    // An object asked to load twice has no file to name: that goes to the log only.
    if (path.empty()) {
        LogBilingual(u" Unable to open file %s\n", u"ファイル「%s」を開くことができません。\n", path);
        return;
    }
    if (!IsAllowedDataPath(NormaliseDataPath(path)))
        ReportRefusedName(path);
    else
        ReportUnopenedFile(path);
}

void TraceLine(std::u16string_view line) { DebugOutput(WithoutLineFeed(line)); }

}  // namespace FILM
