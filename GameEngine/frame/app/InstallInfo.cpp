/*
 * Reads start-up settings once: the debug text, company and name from the engine settings, and the
 * error-log switch from the debug text. The registry Install section is opened on first demand and
 * kept; Init and Term drop it, so the next value read opens it again.
 */
#include "GameEngine/frame/app/InstallInfo.h"

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/registry/Registory.h"
#include "GameEngine/frame/system/ErrorLog.h"

namespace {
// The debug settings file is small; anything longer is not a settings file of ours.
constexpr size_t kDebugInfoMaxBytes = 1024;
}

bool InstallInfo::Init() {
    // A second Init leaves the debug text and the log switch as the first call set them.
    if (m_initialized) return true;
    const SettingsText& settings = GetEngineSettings();
    std::u16string path = settings.GetString(u"[DebugInfo]", u"");
    // With an empty "[DebugInfo]" path no file is read, so "[LogCreate]" falls to its default 0
    // and the error log stays off.
    m_debugText = path.empty() ? std::u16string() : ReadSettingsFile(path, kDebugInfoMaxBytes);
    m_company = settings.GetString(u"[Company]", u"");
    m_name = settings.GetString(u"[Name]", u"");
    SetErrorLogEnabled(TextGetBool(m_debugText, MakeSettingsPattern(u"[LogCreate]"), 0) != 0);
    m_initialized = true;
    m_install.Reset();
    return true;
}

void InstallInfo::Term() {
    if (!m_initialized) return;
    m_initialized = false;
    m_debugText.clear();
    m_install.Reset();
}

bool InstallInfo::OpenInstallSection(int flags) {
    IFaceHolder<IRegistorySection> app;
    if (!Registory::Instance().OpenAppSection(app.Address())) return false;
    IFaceHolder<IRegistorySection> install;
    if (!app->OpenSection(u"Install", flags, install.Address())) return false;
    m_install = std::move(install);
    return true;
}

std::u16string InstallInfo::GetValue(const char16_t* name) {
    // The section opens lazily with flags 0. While opening fails, each call tries again and
    // returns empty.
    if (!m_install && !OpenInstallSection(0)) return std::u16string();
    m_scratch = m_install->GetString(name, u"");
    return m_scratch;
}

std::u16string InstallInfo::GetVersion() { return GetValue(u"Version"); }
std::u16string InstallInfo::GetScript() { return GetValue(u"Script"); }
